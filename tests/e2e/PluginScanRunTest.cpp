// The real program's start-up scan: it finds the scanner program beside itself, examines
// the plug-in folders out of process and stores what it found in the user's settings.
#include "plugins/HostedPluginSupport.h"
#include "support/ProgramRun.h"
#include "support/ScopedEnvironmentVariable.h"
#include "support/SettingsFileReader.h"

#include <gtest/gtest.h>

namespace vux
{
namespace
{

using PluginScanRun = test::ProgramRun;

TEST_F (PluginScanRun, StartUpScanStoresTheMdaSetAndTheTestVst3AndLeavesNoTemporaryFiles)
{
    if (! juce::File ("/usr/lib/lv2/mda.lv2").isDirectory())
        GTEST_SKIP() << "mda-lv2 is not installed";

    test::ScopedTempFolder vst3, vst, temporary;
    test::getTestVst3Bundle().copyDirectoryTo (vst3.get().getChildFile ("VuxTestTone.vst3"));

    // The program and its scanner runs get a temporary folder of their own.
    const test::ScopedEnvironmentVariable tmpdir ("TMPDIR", temporary.get().getFullPathName());

    // Only the folders the test names, so the scan stays short.
    writeSettings ({ { "lastPluginScanPath_LV2", "/usr/lib/lv2" },
                     { "lastPluginScanPath_VST", vst.get().getFullPathName() },
                     { "lastPluginScanPath_VST3", vst3.get().getFullPathName() } });

    test::AppProcess app ({}, home);
    const auto knownList = [this] { return stored ("pluginList"); };

    ASSERT_TRUE (test::waitForFile (settingsFile(), [&] (const juce::File&)
    {
        return knownList().contains ("MDA ePiano") && knownList().contains ("VuxTestTone");
    }, "holding MDA ePiano and VuxTestTone among the known plug-ins", 120000)) << app.getOutput();

    EXPECT_TRUE (knownList().contains ("<KNOWNPLUGINS"));
    quit (app);

    const auto pedal = settingsFile().getSiblingFile ("RecentlyCrashedPluginsList");
    EXPECT_TRUE (! pedal.exists() || pedal.loadFileAsString().trim().isEmpty()) << "no scan was left unfinished";

    juce::StringArray left;

    for (const auto& entry : juce::RangedDirectoryIterator (temporary.get(), false, "*", juce::File::findFilesAndDirectories))
        left.add (entry.getFile().getFileName());

    EXPECT_TRUE (left.isEmpty()) << "left in the temporary folder: " << left.joinIntoString (", ");
}

} // namespace
} // namespace vux
