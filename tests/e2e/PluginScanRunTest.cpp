// The real program's start-up scan: it finds the scanner program beside itself, examines
// the plug-in folders out of process and stores what it found in the user's settings.
#include "plugins/HostedPluginSupport.h"
#include "support/AppProcess.h"
#include "support/ScopedEnvironmentVariable.h"
#include "support/SettingsFileReader.h"

#include <gtest/gtest.h>

namespace vux
{
namespace
{

TEST (PluginScanRun, StartUpScanStoresTheMdaSetAndTheTestVst3AndLeavesNoTemporaryFiles)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "needs an X display (scripts/test starts Xvfb)";

    if (! juce::File ("/usr/lib/lv2/mda.lv2").isDirectory())
        GTEST_SKIP() << "mda-lv2 is not installed";

    test::ScopedTempFolder home, vst3, vst, temporary;
    test::getTestVst3Bundle().copyDirectoryTo (vst3.get().getChildFile ("VuxTestTone.vst3"));

    // The program and its scanner runs get a temporary folder of their own.
    const test::ScopedEnvironmentVariable tmpdir ("TMPDIR", temporary.get().getFullPathName());

    // Only the folders the test names, so the scan stays short.
    const auto settingsFile = home.get().getChildFile (".config/Vuxstage/Vuxstage.settings");
    ASSERT_TRUE (test::writeStoredValues (settingsFile, { { "lastPluginScanPath_LV2", "/usr/lib/lv2" },
                                                          { "lastPluginScanPath_VST", vst.get().getFullPathName() },
                                                          { "lastPluginScanPath_VST3", vst3.get().getFullPathName() } }));

    test::AppProcess app ({}, home.get());
    auto knownList = [&] { return test::readStoredValue (settingsFile, "pluginList").value_or (juce::String()); };

    ASSERT_TRUE (test::waitFor ([&] { return knownList().contains ("MDA ePiano") && knownList().contains ("VuxTestTone"); }, 120000))
        << knownList() << "\n" << app.getOutput();

    EXPECT_TRUE (knownList().contains ("<KNOWNPLUGINS"));

    ASSERT_TRUE (app.waitUntilItHandlesTermination()) << app.getOutput();
    app.sendTerminationRequest();
    EXPECT_EQ (app.waitForExit(), std::optional<int> (0)) << app.getOutput();

    const auto pedal = settingsFile.getSiblingFile ("RecentlyCrashedPluginsList");
    EXPECT_TRUE (! pedal.exists() || pedal.loadFileAsString().trim().isEmpty()) << "no scan was left unfinished";

    juce::StringArray left;

    for (const auto& entry : juce::RangedDirectoryIterator (temporary.get(), false, "*", juce::File::findFilesAndDirectories))
        left.add (entry.getFile().getFileName());

    EXPECT_TRUE (left.isEmpty()) << "left in the temporary folder: " << left.joinIntoString (", ");
}

} // namespace
} // namespace vux
