#include "platform/TerminationSignalWatcher.h"

#include <juce_events/juce_events.h>

#include <csignal>
#include <iterator>
#include <fcntl.h>
#include <unistd.h>

namespace vux
{

namespace
{
volatile std::sig_atomic_t writeEnd = -1;

// SIGINT is Ctrl+C in the terminal the program was started from. Left to the class library,
// it ends the message loop and tears everything down while the audio, MIDI and script
// threads still run, which crashes.
constexpr int quitRequestSignals[] { SIGTERM, SIGINT };
struct sigaction previousQuitSignalActions[std::size (quitRequestSignals)] {};

extern "C" void onTerminationSignal (int)
{
    // Only async-signal-safe work here: wake the message thread through the pipe.
    if (writeEnd >= 0)
    {
        const char byte = 1;
        [[maybe_unused]] const auto written = ::write (writeEnd, &byte, 1);
    }
}
} // namespace

TerminationSignalWatcher::TerminationSignalWatcher (std::function<void()> onTerminationRequest)
    : callback (std::move (onTerminationRequest))
{
    if (::pipe2 (pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;

    writeEnd = pipeEnds[1];

    juce::LinuxEventLoop::registerFdCallback (pipeEnds[0], [this] (int fd)
    {
        char buffer[16];

        while (::read (fd, buffer, sizeof (buffer)) > 0) {}

        if (callback)
            callback();
    });

    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    sigemptyset (&action.sa_mask);
    action.sa_flags = SA_RESTART;

    for (size_t i = 0; i < std::size (quitRequestSignals); ++i)
        ::sigaction (quitRequestSignals[i], &action, &previousQuitSignalActions[i]);
}

TerminationSignalWatcher::~TerminationSignalWatcher()
{
    if (pipeEnds[0] < 0)
        return;

    for (size_t i = 0; i < std::size (quitRequestSignals); ++i)
        ::sigaction (quitRequestSignals[i], &previousQuitSignalActions[i], nullptr);

    writeEnd = -1;
    juce::LinuxEventLoop::unregisterFdCallback (pipeEnds[0]);
    ::close (pipeEnds[0]);
    ::close (pipeEnds[1]);
}

} // namespace vux
