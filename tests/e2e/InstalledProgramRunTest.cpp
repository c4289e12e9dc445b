// The program as `cmake --install` lays it out under a staging folder: every file where the
// desktop looks for it, the desktop's own tools content with them, and the installed program,
// started by name through PATH, finding its installed scanner and resources.
#include "plugins/PluginTestSupport.h"
#include "support/ProgramRun.h"
#include "support/ScopedEnvironmentVariable.h"

#include <gtest/gtest.h>

#include <juce_graphics/juce_graphics.h>

#include <unistd.h>

namespace vux
{
namespace
{
using test::AppProcess;

// The outcome of one command. The exit code stays 255 unless the process started and ended in
// time, so a check for 0 also fails for a tool that is not installed or that hangs after closing
// its output.
struct ToolRun
{
    juce::String output;
    juce::uint32 exitCode = 255;
};

// Runs the command to its end and returns its output with its exit code. It makes no assertion
// itself: callers compare the exit code and print the output as the explanation.
ToolRun runInstallTool (const juce::StringArray& command, int timeoutMilliseconds = 120000)
{
    juce::ChildProcess process;
    ToolRun run;

    // Both streams go into one text, so a tool's warnings and errors reach the failure messages
    // and the check for empty output below.
    if (! process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
    {
        run.output = "could not start " + command[0];
        return run;
    }

    // Read before the wait: a tool that fills the pipe would otherwise block on writing and never
    // finish.
    run.output = process.readAllProcessOutput();

    if (process.waitForProcessToFinish (timeoutMilliseconds))
        run.exitCode = process.getExitCode();

    return run;
}

// Installs the build afresh for each test, into a staging folder inside that test's own home.
class InstalledProgramRun : public test::ProgramRun
{
protected:
    void SetUp() override
    {
        ProgramRun::SetUp();

        // A skip or fatal failure in the base's set-up only returns from that function, so it has
        // to be asked for here before going on.
        if (IsSkipped() || HasFatalFailure())
            return;

        // DESTDIR is put in front of the prefix, so what belongs in /usr/bin lands in
        // stage/usr/bin. Going through env sets it for this one command and leaves the test
        // process's environment alone.
        const auto install = runInstallTool ({ "env", "DESTDIR=" + stage.getFullPathName(), VUX_CMAKE_COMMAND,
                                        "--install", VUX_BUILD_DIR, "--prefix", "/usr" });
        ASSERT_EQ (install.exitCode, 0u) << install.output;
    }

    // Initialised in the order declared: usr is derived from stage, so stage must stay first.
    juce::File stage = home.getChildFile ("stage");
    juce::File usr = stage.getChildFile ("usr");
};

TEST_F (InstalledProgramRun, EveryFileLiesWhereTheDesktopLooksAndItsToolsAcceptThem)
{
    for (const auto* path : { "bin/Vuxstage", "lib/vuxstage/vrplscn" })
    {
        EXPECT_TRUE (usr.getChildFile (path).existsAsFile()) << path;
        EXPECT_EQ (::access (usr.getChildFile (path).getFullPathName().toRawUTF8(), X_OK), 0) << path;
    }

    // Equal sizes tie the installed programs to this build's; an install step that stripped them
    // would show here.
    EXPECT_EQ (usr.getChildFile ("bin/Vuxstage").getSize(), juce::File (VUX_APP_EXECUTABLE).getSize());
    EXPECT_EQ (usr.getChildFile ("lib/vuxstage/vrplscn").getSize(), juce::File (VUX_SCANNER_EXECUTABLE).getSize());

    // Walks the Resources folder beside the built program, so a newly added resource is checked
    // without a change here.
    for (const auto& shipped : juce::File (VUX_APP_EXECUTABLE).getSiblingFile ("Resources").findChildFiles (juce::File::findFiles, true))
    {
        const auto relative = shipped.getRelativePathFrom (juce::File (VUX_APP_EXECUTABLE).getSiblingFile ("Resources"));
        EXPECT_TRUE (usr.getChildFile ("share/vuxstage/Resources").getChildFile (relative).existsAsFile()) << relative;
    }

    // The icon in every size of the theme, drawn at that size.
    for (const auto size : { 16, 22, 24, 32, 48, 64, 128, 256, 512 })
    {
        // For 48 this gives "48x48". A missing or unreadable icon loads as a null image of width
        // and height 0, which fails both checks.
        const auto name = juce::String (size) + "x" + juce::String (size);
        const auto icon = juce::ImageFileFormat::loadFrom (usr.getChildFile ("share/icons/hicolor/" + name + "/apps/vuxstage.png"));
        EXPECT_EQ (icon.getWidth(), size) << name;
        EXPECT_EQ (icon.getHeight(), size) << name;
    }

    const auto desktopEntry = usr.getChildFile ("share/applications/org.vuxstage.Vuxstage.desktop");
    // Split into lines because each entry must match a whole line, not just part of one.
    const auto entry = juce::StringArray::fromLines (desktopEntry.loadFileAsString());

    for (const auto* line : { "Exec=Vuxstage %f", "Icon=vuxstage", "MimeType=application/x-vuxstage-show;",
                              "StartupWMClass=Vuxstage", "Type=Application" })
        EXPECT_TRUE (entry.contains (line)) << line;

    const auto desktopCheck = runInstallTool ({ "desktop-file-validate", desktopEntry.getFullPathName() });
    EXPECT_EQ (desktopCheck.exitCode, 0u) << desktopCheck.output;
    EXPECT_EQ (desktopCheck.output.trim(), "") << "no warning either";

    const auto metainfo = usr.getChildFile ("share/metainfo/org.vuxstage.Vuxstage.metainfo.xml");
    // The version macro is joined into the searched text at compile time, so a new program version
    // needs its own release entry in the metainfo.
    EXPECT_TRUE (metainfo.loadFileAsString().contains ("<release version=\"" VUX_VERSION_STRING "\""));
    // Without network access the result does not depend on whether linked pages can be reached.
    const auto appstreamCheck = runInstallTool ({ "appstreamcli", "validate", "--no-net", metainfo.getFullPathName() });
    EXPECT_EQ (appstreamCheck.exitCode, 0u) << appstreamCheck.output;

    // The file type of shows, compiled into a database as the desktop does it: by name and
    // by the root element of the show's XML.
    const auto database = home.getChildFile ("mime");
    // Copied first, because update-mime-database writes its results into the folder it is given.
    ASSERT_TRUE (usr.getChildFile ("share/mime").copyDirectoryTo (database));
    const auto mimeCheck = runInstallTool ({ "update-mime-database", database.getFullPathName() });
    ASSERT_EQ (mimeCheck.exitCode, 0u) << mimeCheck.output;
    // Lines in globs2 start with a weight, as in "50:type:*.vux"; the text searched for leaves it
    // out.
    EXPECT_TRUE (database.getChildFile ("globs2").loadFileAsString().contains ("application/x-vuxstage-show:*.vux"));
    EXPECT_TRUE (database.getChildFile ("XMLnamespaces").loadFileAsString().contains (" VUXRACK application/x-vuxstage-show"));
    EXPECT_TRUE (database.getChildFile ("application/x-vuxstage-show.xml").existsAsFile());
}

TEST_F (InstalledProgramRun, StartedByNameItScansWithItsInstalledScannerAndNamesItsInstalledResources)
{
    // The empty folder serves the LV2 and VST paths, which keeps the system's own plug-ins out of
    // the scan.
    test::ScopedTempFolder vst3, empty;
    juce::File (VUX_TEST_VST3_BUNDLE).copyDirectoryTo (vst3.get().getChildFile ("VuxTestTone.vst3"));
    writeSettings ({ { "lastPluginScanPath_LV2", empty.get().getFullPathName() },
                     { "lastPluginScanPath_VST", empty.get().getFullPathName() },
                     { "lastPluginScanPath_VST3", vst3.get().getFullPathName() } });

    // Through PATH, as the desktop entry starts it: the program's first argument is then a
    // bare name, which says nothing about where the program is.
    const test::ScopedEnvironmentVariable path ("PATH", usr.getChildFile ("bin").getFullPathName() + ":"
                                                        + juce::SystemStats::getEnvironmentVariable ("PATH", "/usr/bin:/bin"));
    // The staged bin folder comes first in PATH, so it wins over any other Vuxstage on the system.
    AppProcess app ("Vuxstage", { "-nosave" }, home);
    ASSERT_TRUE (app.isStarted());

    const auto knownList = [this] { return stored ("pluginList"); };
    // The log is read only after this wait, once the scan has left its result in the settings.
    ASSERT_TRUE (test::waitForFile (settingsFile(), [&] (const juce::File&) { return knownList().contains ("VuxTestTone"); },
                                    "holding VuxTestTone among the known plug-ins", 120000)) << app.getOutput();

    const auto log = home.getChildFile (".local/state/Vuxstage/Vuxstage.log").loadFileAsString();
    // The line break at the end makes the whole path count: a longer path that merely starts the
    // same does not match.
    EXPECT_TRUE (log.contains ("Program: " + usr.getChildFile ("bin/Vuxstage").getFullPathName() + "\n")) << log;
    EXPECT_TRUE (log.contains ("Scanner: " + usr.getChildFile ("lib/vuxstage/vrplscn").getFullPathName() + "\n")) << log;
    EXPECT_TRUE (log.contains ("Resources: " + usr.getChildFile ("share/vuxstage/Resources").getFullPathName() + "\n")) << log;
    EXPECT_FALSE (app.getOutput().contains ("scanner program is missing")) << app.getOutput();
    quit (app);
}

} // namespace
} // namespace vux
