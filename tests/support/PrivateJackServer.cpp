#include "support/PrivateJackServer.h"

#include "support/JackPorts.h"
#include "support/TiedServerProcess.h"

#include <csignal>
#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>

namespace vux::test
{

namespace
{
/** One name per checkout: JACK tests take turns (a CTest resource lock), and a name that
    comes back takes over its own place in JACK's small table of servers, even one left by
    a server that was killed. Checkouts built side by side still get names of their own.
*/
juce::String makeServerName()
{
    return "vuxtest-" + juce::String::toHexString (juce::String (VUX_TEST_SOURCE_DIR).hashCode());
}
} // namespace

PrivateJackServer::PrivateJackServer (int captureChannels, int playbackChannels)
    : name (makeServerName()),
      numCapture (captureChannels),
      numPlayback (playbackChannels),
      defaultServer ("JACK_DEFAULT_SERVER", name),
      noAudioReservation ("JACK_NO_AUDIO_RESERVATION", "1"),
      logFile (juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile (name + ".log"))
{
}

PrivateJackServer::~PrivateJackServer()
{
    stop();
    logFile.deleteFile();

    // Clients cut off by the stop leave their semaphores behind.
    for (const auto& file : juce::File ("/dev/shm").findChildFiles (juce::File::findFiles, false, "jack_sem.*_" + name + "_*"))
        file.deleteFile();
}

bool PrivateJackServer::start()
{
    // JACK keeps a small table of running servers; when other tests fill it, wait for a place.
    for (int attempt = 0; attempt < 60; ++attempt)
    {
        if (startOnce())
            return true;

        if (! startFailure.contains ("Too many servers"))
            return false;

        juce::Thread::sleep (1000);
    }

    return false;
}

bool PrivateJackServer::startOnce()
{
    stop();
    const std::string logPath = logFile.getFullPathName().toStdString();
    const std::string serverName = name.toStdString();
    const auto capture = std::to_string (numCapture), playback = std::to_string (numPlayback);
    pid = startTiedServerProcess ({ "jackd", "-n", serverName, "--no-realtime", "-t", "10000", "-d", "dummy",
                                    "-r", "48000", "-p", "256", "-C", capture, "-P", playback }, { logPath });

    if (pid < 0)
    {
        startFailure = "fork failed";
        return false;
    }

    for (int attempt = 0; attempt < 150; ++attempt)
    {
        if (listPorts().contains ("system:playback_1"))
            return true;

        if (! isRunning())
        {
            startFailure = logFile.loadFileAsString().getLastCharacters (2000);
            return false;
        }

        juce::Thread::sleep (100);
    }

    startFailure = "jackd did not answer within 15 s";
    stop();
    return false;
}

bool PrivateJackServer::isRunning()
{
    if (pid <= 0)
        return false;

    int status = 0;

    if (::waitpid (pid, &status, WNOHANG) == pid)
    {
        pid = -1;
        return false;
    }

    return true;
}

void PrivateJackServer::pause()
{
    if (isRunning())
        ::kill (pid, SIGSTOP);
}

void PrivateJackServer::resume()
{
    if (pid > 0)
        ::kill (pid, SIGCONT);
}

void PrivateJackServer::stop()
{
    if (! isRunning())
        return;

    ::kill (pid, SIGTERM);
    ::kill (pid, SIGCONT); // a frozen server must wake to end
    int status = 0;

    for (int attempt = 0; attempt < 200; ++attempt)
    {
        if (::waitpid (pid, &status, WNOHANG) == pid)
        {
            pid = -1;
            return;
        }

        juce::Thread::sleep (50);
    }

    // A server that ignores the request after ten seconds is stuck; it cannot be left behind.
    ::kill (pid, SIGKILL);
    ::waitpid (pid, &status, 0);
    pid = -1;
}

juce::StringArray PrivateJackServer::runLister (const juce::String& option) const
{
    juce::StringArray command { "jack_lsp", "-s", name };

    if (option.isNotEmpty())
        command.add (option);

    return runJackLister (command);
}

juce::StringArray PrivateJackServer::listPorts() const
{
    return runLister ({});
}

juce::StringArray PrivateJackServer::listConnections() const
{
    return connectionsIn (runLister ("-c"));
}

} // namespace vux::test
