/*
 * Brings up an Xvfb server and, if wanted, openbox on it, and sets DISPLAY for the test process
 * only once they answer. The server comes first because it reports its display number through a
 * pipe, and that number names the display for the window manager and the probing tools. A step
 * that fails records its reason, and start() then stops whatever is running. A process id of -1
 * stands for no child, and the helpers reset it once a child has been collected.
 */
#include "support/PrivateDisplay.h"

#include "support/TiedServerProcess.h"

#include "support/AppProcess.h"

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace vux::test
{

namespace
{
/** Starts a program whose standard output and error go nowhere, with the environment given,
    keeping the one file descriptor it is meant to inherit; it ends when the test does. */
pid_t startDisplayProgram (std::vector<std::string> arguments, std::vector<std::string> environment, int inheritedDescriptor = -1)
{
    TiedProcessOptions options;
    options.environment = &environment;
    options.closeOtherDescriptors = true;
    options.inheritedDescriptor = inheritedDescriptor;
    return startTiedServerProcess (std::move (arguments), options);
}

std::vector<std::string> environmentForDisplay (const juce::String& display)
{
    std::vector<std::string> entries;

    // Only entries that begin with DISPLAY= are dropped, so WAYLAND_DISPLAY=, for one, is kept.
    // Leaving the old entry in would give the child two values for one name.
    for (char** e = environ; *e != nullptr; ++e)
        if (std::string (*e).rfind ("DISPLAY=", 0) != 0)
            entries.emplace_back (*e);

    entries.push_back ("DISPLAY=" + display.toStdString());
    return entries;
}

std::string findDisplayProgram (const char* program)
{
    // The first folder of PATH that has the file wins. An empty result means that none has it,
    // which the callers report as not installed.
    for (const auto& folder : juce::StringArray::fromTokens (juce::SystemStats::getEnvironmentVariable ("PATH", "/usr/bin"), ":", ""))
        if (const auto file = juce::File (folder).getChildFile (program); file.existsAsFile())
            return file.getFullPathName().toStdString();

    return {};
}

/** Reads a line the child writes to the pipe, waiting at most that long. */
juce::String readDisplayNumber (int fd, int timeoutMilliseconds)
{
    juce::String line;
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMilliseconds;

    while (juce::Time::getMillisecondCounter() < end)
    {
        pollfd request { fd, POLLIN, 0 };

        // The short poll brings the loop back to its deadline about every 100 ms even when the
        // child writes nothing.
        if (::poll (&request, 1, 100) <= 0)
            continue;

        char c = 0;

        // No byte means that the write end is closed, so no complete number can follow.
        if (::read (fd, &c, 1) != 1)
            break;

        if (c == '\n')
            return line;

        line += c;
    }

    return {};
}

bool isDisplayProgramRunning (pid_t& pid)
{
    if (pid <= 0)
        return false;

    // A child that has ended is collected here. Its number may then go to another process, so it
    // is forgotten at once and cannot be signalled by mistake.
    if (::waitpid (pid, nullptr, WNOHANG) == pid)
    {
        pid = -1;
        return false;
    }

    return true;
}

void stopDisplayProgram (pid_t& pid)
{
    if (! isDisplayProgramRunning (pid))
        return;

    ::kill (pid, SIGTERM);

    // Each check also collects the child, so a child that ends in time leaves pid at -1. After
    // five seconds it is killed, and the blocking wait collects it.
    if (! waitFor ([&pid] { return ! isDisplayProgramRunning (pid); }, 5000))
    {
        ::kill (pid, SIGKILL);
        ::waitpid (pid, nullptr, 0);
        pid = -1;
    }
}

juce::String runOnPrivateDisplay (const juce::String& display, juce::StringArray command)
{
    // The options go right behind the tool's name: xprop -root becomes xprop -display :5 -root.
    command.insert (1, "-display");
    command.insert (2, display);
    juce::ChildProcess process;

    if (! process.start (command))
        return {};

    // Read as it comes: a long answer would otherwise fill the pipe and stall the tool.
    const auto output = process.readAllProcessOutput();
    // A failed tool gives an empty text even if it printed something, so callers can take empty as
    // no answer.
    return process.waitForProcessToFinish (10000) && process.getExitCode() == 0 ? output : juce::String();
}
} // namespace

PrivateDisplay::PrivateDisplay (bool withWindowManager, ImageTransfer transfer)
    : windowManagerWanted (withWindowManager), imageTransfer (transfer)
{
}

PrivateDisplay::~PrivateDisplay()
{
    stop();
}

bool PrivateDisplay::start()
{
    stop();

    if (! startServer() || (windowManagerWanted && ! startWindowManager()))
    {
        stop();
        return false;
    }

    displayVariable = std::make_unique<ScopedEnvironmentVariable> ("DISPLAY", name);
    return true;
}

bool PrivateDisplay::startServer()
{
    const auto program = findDisplayProgram ("Xvfb");

    if (program.empty())
    {
        startFailure = "Xvfb is not installed (scripts/setup installs it)";
        return false;
    }

    int ends[2] = { -1, -1 };

    if (::pipe (ends) != 0)
    {
        startFailure = "no pipe for Xvfb's display number";
        return false;
    }

    // The server takes the first free display and says which.
    const auto size = juce::String (width) + "x" + juce::String (height) + "x24";
    std::vector<std::string> arguments { program, "-displayfd", std::to_string (ends[1]), "-screen", "0", size.toStdString(),
                                         "-nolisten", "tcp" };

    if (imageTransfer == ImageTransfer::copied)
        arguments.insert (arguments.end(), { "-extension", "MIT-SHM" });

    // The arguments name the descriptor by its number, so the child has to inherit it under that
    // same number.
    server = startDisplayProgram (arguments, environmentForDisplay ({}), ends[1]);
    ::close (ends[1]);
    // The test's own copy of the write end is closed before this read. Were it open, a server that
    // died early would not show as end of file, and the whole 15 seconds would pass.
    const auto number = readDisplayNumber (ends[0], 15000).trim();
    ::close (ends[0]);

    if (server <= 0 || number.isEmpty() || ! number.containsOnly ("0123456789"))
    {
        startFailure = "Xvfb did not report a display";
        return false;
    }

    name = ":" + number;

    if (! waitFor ([this] { return runOnPrivateDisplay (name, { "xdpyinfo" }).isNotEmpty(); }, 15000))
    {
        startFailure = "Xvfb on " + name + " did not answer";
        return false;
    }

    return true;
}

bool PrivateDisplay::startWindowManager()
{
    const auto program = findDisplayProgram ("openbox");

    if (program.empty())
    {
        startFailure = "openbox is not installed (scripts/setup installs it)";
        return false;
    }

    windowManager = startDisplayProgram ({ program, "--sm-disable" }, environmentForDisplay (name));

    // A window manager that has taken over names itself on the root window.
    const auto managed = waitFor ([this]
    {
        return runOnPrivateDisplay (name, { "xprop", "-root", "_NET_SUPPORTING_WM_CHECK" }).contains ("window id")
               || ! isDisplayProgramRunning (windowManager);
    }, 15000);

    // The wait also ends when openbox has died, and managed is true then too, so the process is
    // checked once more.
    if (! managed || ! isDisplayProgramRunning (windowManager))
    {
        startFailure = "openbox did not take over " + name;
        return false;
    }

    return true;
}

void PrivateDisplay::stop()
{
    displayVariable.reset();
    // The window manager is a client of the server, so it is ended while the server still runs.
    stopDisplayProgram (windowManager);
    stopDisplayProgram (server);
}

} // namespace vux::test
