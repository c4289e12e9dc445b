// Runs the real Vuxstage executable with the switches that only print something, as from a
// terminal without a display: they must answer at once and leave the account untouched.
#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

namespace vux
{
namespace
{
struct PrintedRun
{
    juce::String output;
    bool finished = false;
    juce::uint32 exitCode = 255;
};

/** The program run with that argument, without a display, in a fresh home folder whose
    settings, state and cache folders all lie inside it. */
PrintedRun runWithoutDisplay (const juce::String& argument, const juce::File& home)
{
    juce::ChildProcess process;
    PrintedRun run;
    const juce::StringArray command { "env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY",
                                      "HOME=" + home.getFullPathName(),
                                      "XDG_CONFIG_HOME=" + home.getChildFile (".config").getFullPathName(),
                                      "XDG_STATE_HOME=" + home.getChildFile (".local/state").getFullPathName(),
                                      "XDG_CACHE_HOME=" + home.getChildFile (".cache").getFullPathName(),
                                      VUX_APP_EXECUTABLE, argument };

    if (! process.start (command, juce::ChildProcess::wantStdOut))
        return run;

    // A guard against a program that starts up in earnest; it answers in a small fraction.
    run.output = process.readAllProcessOutput();
    run.finished = process.waitForProcessToFinish (5000);

    if (run.finished)
        run.exitCode = process.getExitCode();
    else
        process.kill();

    return run;
}

TEST (CommandLineRun, HelpAndVersionPrintAndEndWithoutADisplayOrTouchingTheAccount)
{
    const struct { const char* argument; juce::StringArray expected; } cases[] {
        { "--help",    { "Usage: Vuxstage", "-in=NAME", "-firstTime", "-nosave", "SHOW.vux", "--version" } },
        { "-h",        { "Usage: Vuxstage", "-in=NAME" } },
        { "--version", { "Vuxstage " VUX_VERSION_STRING "\n" } },
        { "-v",        { "Vuxstage " VUX_VERSION_STRING "\n" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.argument);
        const juce::TemporaryFile home;
        ASSERT_TRUE (home.getFile().createDirectory());

        const auto run = runWithoutDisplay (c.argument, home.getFile());
        ASSERT_TRUE (run.finished) << run.output;
        EXPECT_EQ (run.exitCode, 0u) << run.output;

        for (const auto& text : c.expected)
            EXPECT_TRUE (run.output.contains (text)) << "missing \"" << text << "\" in:\n" << run.output;

        if (juce::String (c.argument).contains ("v"))
            EXPECT_EQ (run.output, juce::String ("Vuxstage ") + VUX_VERSION_STRING + "\n");

        // No settings, log or cache file, no folder for them.
        EXPECT_TRUE (home.getFile().findChildFiles (juce::File::findFilesAndDirectories, true, "*", juce::File::FollowSymlinks::no).isEmpty())
            << home.getFile().findChildFiles (juce::File::findFilesAndDirectories, true).getFirst().getFullPathName();
    }
}

TEST (CommandLineRun, HelpAmongOtherSwitchesStillOnlyPrints)
{
    const juce::TemporaryFile home;
    ASSERT_TRUE (home.getFile().createDirectory());
    juce::ChildProcess process;
    ASSERT_TRUE (process.start (juce::StringArray { "env", "-u", "DISPLAY", "HOME=" + home.getFile().getFullPathName(),
                                                    "XDG_CONFIG_HOME=" + home.getFile().getChildFile (".config").getFullPathName(),
                                                    "XDG_STATE_HOME=" + home.getFile().getChildFile (".state").getFullPathName(),
                                                    VUX_APP_EXECUTABLE, "-in=studio", "-firstTime", "--help" },
                                juce::ChildProcess::wantStdOut));
    const auto output = process.readAllProcessOutput();
    ASSERT_TRUE (process.waitForProcessToFinish (5000));
    EXPECT_EQ (process.getExitCode(), 0u);
    EXPECT_TRUE (output.startsWith ("Usage: Vuxstage")) << output;
    EXPECT_FALSE (home.getFile().getChildFile (".config").exists()) << "the named instance was not created";
}

} // namespace
} // namespace vux
