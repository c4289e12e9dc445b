/*
 * Gives each whole-program test a throwaway home folder and the steps to start up and quit in it.
 * SetUp skips the test or makes the folder, the settings helpers write and read XML files below
 * it, and waitForStartUp and quit drive an AppProcess that the test itself supplies. Settings have
 * to be written before the program that reads them starts.
 */
#include "support/ProgramRun.h"

#include "support/SettingsFileReader.h"

namespace vux::test
{

void ProgramRun::SetUp()
{
    // GTEST_SKIP returns from SetUp at once, so the folder is not made; TearDown still runs.
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "needs an X display (scripts/test starts Xvfb)";

    ASSERT_TRUE (home.createDirectory()) << home.getFullPathName();
}

void ProgramRun::TearDown()
{
    // Write permission comes back first, recursively, because entries in a read-only folder cannot
    // be deleted.
    home.setReadOnly (false, true);
    home.deleteRecursively();
}

juce::File ProgramRun::settingsFile (const juce::String& instance) const
{
    return home.getChildFile (".config/Vuxstage/Vuxstage." + instance);
}

void ProgramRun::writeSettings (const std::vector<std::pair<juce::String, juce::String>>& values, const juce::String& instance) const
{
    ASSERT_TRUE (writeStoredValues (settingsFile (instance), values)) << settingsFile (instance).getFullPathName();
}

void ProgramRun::writeSettingsWithoutPluginScan (const std::vector<std::pair<juce::String, juce::String>>& values) const
{
    auto all = values;
    all.insert (all.begin(), { "scanPluginsOnStart", "0" });
    writeSettings (all);
}

juce::String ProgramRun::stored (const juce::String& key, const juce::String& instance) const
{
    return readStoredValue (settingsFile (instance), key).value_or ("<absent>");
}

juce::String ProgramRun::waitForStartUp (AppProcess& app, const juce::String& mainWindowTitle)
{
    if (! app.waitUntilItHandlesTermination())
    {
        ADD_FAILURE() << "the program never came to handle a quit request; it wrote:\n" << app.getOutput();
        return {};
    }

    // The minimum width of 600 keeps a narrower window with a matching title from being taken.
    const auto mainWindow = waitForWindow ({ mainWindowTitle, &app, 600 });

    if (mainWindow.isEmpty() || ! waitForWindowToGo ({ "^Vuxstage$", &app }))
        return {};

    return mainWindow;
}

void ProgramRun::quit (AppProcess& app)
{
    ASSERT_TRUE (app.waitUntilItHandlesTermination()) << app.getOutput();
    app.sendTerminationRequest();
    EXPECT_EQ (app.waitForExit(), std::optional<int> (0)) << app.getOutput();
}

void ProgramRunWithoutPluginScan::SetUp()
{
    ProgramRun::SetUp();

    // A skip or failed assertion leaves only the base SetUp, so it has to be asked about here.
    if (! IsSkipped() && ! HasFatalFailure())
        writeSettingsWithoutPluginScan();
}

} // namespace vux::test
