/*
 * Starts a script that sets up PipeWire in a temporary folder, and works with that server through
 * command-line tools. The constructor makes the folder and sets the environment that the script
 * and the tools inherit; start() then runs the script and waits for a file named "ready" to appear
 * in the folder. The logs lie there too, so the destructor deletes the folder only after asking
 * the script to stop and waiting for it.
 */
#include "support/PrivatePipeWire.h"

#include "support/JackPorts.h"
#include "support/TiedServerProcess.h"

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace vux::test
{

namespace
{
juce::File makeFolder()
{
    auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("vux-pipewire", {}, false);
    folder.createDirectory();
    return folder;
}

/** Where pw-jack finds PipeWire's JACK library. */
juce::String pipewireJackLibraryPath()
{
    const auto existing = juce::SystemStats::getEnvironmentVariable ("LD_LIBRARY_PATH", {});
    const juce::String path = "/usr/lib/x86_64-linux-gnu/pipewire-0.3/jack";
    // The loader takes the first match, so PipeWire's folder goes in front. An empty old value is
    // not appended, since the loader reads an empty entry as the current folder.
    return existing.isEmpty() ? path : path + ":" + existing;
}
} // namespace

// The folder is declared ahead of the variables, so its path is known when they are initialised
// from it.
PrivatePipeWire::PrivatePipeWire (bool withCaptureDevice)
    : capture (withCaptureDevice),
      folder (makeFolder()),
      runtime ("XDG_RUNTIME_DIR", folder.getChildFile ("runtime").getFullPathName()),
      pipewireRuntime ("PIPEWIRE_RUNTIME_DIR", folder.getChildFile ("runtime").getFullPathName()),
      jackLibrary ("LD_LIBRARY_PATH", pipewireJackLibraryPath())
{
}

PrivatePipeWire::~PrivatePipeWire()
{
    if (pid > 0)
    {
        // The script stops everything it started when asked.
        ::kill (pid, SIGTERM);
        int status = 0;

        // Up to 300 looks 50 ms apart give the script about 15 seconds to end.
        for (int attempt = 0; attempt < 300 && ::waitpid (pid, &status, WNOHANG) != pid; ++attempt)
            juce::Thread::sleep (50);
    }

    folder.deleteRecursively();
}

bool PrivatePipeWire::start()
{
    if (! juce::File ("/usr/bin/pipewire").existsAsFile() || ! juce::File ("/usr/bin/wireplumber").existsAsFile()
        || ! juce::File ("/usr/bin/pw-jack").existsAsFile())
    {
        startFailure = "PipeWire (pipewire, wireplumber, pipewire-jack) is not installed; scripts/setup installs it";
        return false;
    }

    // A source directory /src/vux/tests leads to /src/vux/scripts/lib/private-pipewire.
    const std::string script = juce::String (VUX_TEST_SOURCE_DIR).upToLastOccurrenceOf ("/tests", false, false).toStdString()
                             + "/scripts/lib/private-pipewire";
    const std::string place = folder.getFullPathName().toStdString();
    const std::string log = folder.getChildFile ("script.log").getFullPathName().toStdString();
    std::vector<std::string> arguments { script, place };

    if (capture)
        arguments.push_back ("--capture");

    pid = startTiedServerProcess (arguments, { log });

    if (pid < 0)
    {
        startFailure = "fork failed";
        return false;
    }

    for (int attempt = 0; attempt < 300; ++attempt)
    {
        if (folder.getChildFile ("ready").exists())
            return true;

        int status = 0;

        // A script that has ended will not become ready any more. Its number is forgotten so that
        // the destructor does not signal a process that got it later.
        if (::waitpid (pid, &status, WNOHANG) == pid)
        {
            pid = -1;
            break;
        }

        juce::Thread::sleep (100);
    }

    // This is also reached after about 30 seconds without the ready file; pid is then still set,
    // and the destructor stops the script.
    startFailure = "PipeWire did not come up: " + folder.getChildFile ("script.log").loadFileAsString()
                 + folder.getChildFile ("pipewire.log").loadFileAsString().getLastCharacters (1000)
                 + folder.getChildFile ("wireplumber.log").loadFileAsString().getLastCharacters (1000);
    return false;
}

juce::StringArray PrivatePipeWire::listPorts() const
{
    return runJackLister ({ "jack_lsp" });
}

juce::StringArray PrivatePipeWire::listConnections() const
{
    return connectionsIn (runJackLister ({ "jack_lsp", "-c" }));
}

bool PrivatePipeWire::play (const juce::File& sound, const juce::String& nodeName) const
{
    juce::ChildProcess player;
    return player.start (juce::StringArray { "pw-play", "--target", nodeName, sound.getFullPathName() }, 0)
        && player.waitForProcessToFinish (30000) && player.getExitCode() == 0;
}

bool PrivatePipeWire::relink (const juce::String& source, const juce::String& destination, bool make) const
{
    juce::StringArray command { "pw-link" };

    if (! make)
        command.add ("-d");

    // Breaking a link from a:out to b:in runs pw-link -d a:out b:in.
    command.addArray ({ source, destination });
    juce::ChildProcess linker;
    return linker.start (command, 0) && linker.waitForProcessToFinish (10000) && linker.getExitCode() == 0;
}

} // namespace vux::test
