#include "support/TestProcess.h"

#include "platform/SharedImageSegments.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <sys/prctl.h>
#include <sys/stat.h>

namespace vux::test
{

namespace
{
std::string makeFreshHome()
{
    char pattern[] = "/tmp/vux-test-XXXXXX";
    const char* dir = ::mkdtemp (pattern);
    return dir != nullptr ? std::string (dir) : std::string ("/tmp");
}
} // namespace

int runTestProcess (int argc, char** argv, void (*registerSeams)())
{
    // A web view in a test window starts this program again as its page process: that
    // start goes to the class library's page process, never into the tests.
    if (argc >= 2 && std::string (argv[1]) == "--juce-gtkwebkitfork-child")
    {
        ::prctl (PR_SET_PDEATHSIG, SIGTERM);
        return juce::JUCEApplicationBase::main (argc, const_cast<const char**> (argv));
    }

    const auto home = makeFreshHome();
    const auto config = home + "/.config";
    ::setenv ("HOME", home.c_str(), 1);
    ::setenv ("XDG_CONFIG_HOME", config.c_str(), 1);
    ::setenv ("XDG_STATE_HOME", (home + "/.local/state").c_str(), 1);

    // A temporary folder of its own too: tests that run at once would otherwise pick the
    // same "unused" name in /tmp and make, fill and delete each other's folders.
    const auto temp = home + "/tmp";
    ::mkdir (temp.c_str(), 0700);
    ::setenv ("TMPDIR", temp.c_str(), 1);

    ::testing::InitGoogleTest (&argc, argv);

    // Windows that tests open get the application's X set-up (thread support and JUCE's
    // error handler, which logs the X errors a desktop without a window manager causes
    // instead of letting Xlib end the process).
    juce::JUCEApplicationBase::createInstance = [] { return static_cast<juce::JUCEApplicationBase*> (nullptr); };

    if (registerSeams != nullptr)
        registerSeams();

    int result = 0;
    {
        const juce::ScopedJuceInitialiser_GUI juceInitialiser;

        // The class library ends its timer thread among its other shutdown objects, the
        // last made first: made before them all, as the program makes it with its first
        // timers, it outlives the windows they still hold (a modal alert a test left up),
        // whose native windows stop their timers as they go.
        struct FirstTimer : juce::Timer { void timerCallback() override {} } firstTimer;
        firstTimer.startTimer (60000);
        firstTimer.stopTimer();

        result = RUN_ALL_TESTS();
    }

    // A window that a test's services keep until the process ends shares its image with the
    // display in a segment that would outlast the process; the program releases its own the
    // same way when it quits.
    SharedImageSegments::releaseAllOfThisProcess();

    juce::File (home).deleteRecursively();
    return result;
}

} // namespace vux::test
