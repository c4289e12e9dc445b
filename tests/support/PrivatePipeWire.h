#pragma once

#include "support/ScopedEnvironmentVariable.h"

#include <juce_core/juce_core.h>

#include <sys/types.h>

namespace vux::test
{

/** A headless PipeWire desktop audio server of the test's own (scripts/lib/private-pipewire:
    PipeWire, WirePlumber and a session bus in a runtime folder of their own, quantum 1024 at
    48 kHz, a null sink "Null Output" and a virtual source "Virtual Source"; with a capture
    device, also "Microphone", fed by what plays into "Microphone Feed").

    While it exists, the JACK programs the test process starts (jack_lsp, jack_rec) reach it
    through PipeWire's JACK library, as `pw-jack` starts them, and so does the program when
    started with launcher(). The server ends with the test process whatever happens.
*/
class PrivatePipeWire
{
public:
    explicit PrivatePipeWire (bool withCaptureDevice);
    ~PrivatePipeWire();

    /** Starts the server and waits until JACK clients see its devices; false when PipeWire
        is missing or did not come up (getStartFailure() says why). */
    bool start();

    const juce::String& getStartFailure() const noexcept { return startFailure; }

    /** What runs the program on this server: `pw-jack`. */
    static juce::StringArray launcher() { return { "pw-jack" }; }

    /** The server's ports as jack_lsp lists them, and its connections as "port -> port",
        each listed from both ends. */
    juce::StringArray listPorts() const;
    juce::StringArray listConnections() const;

    /** Plays the sound file into the node of that name (a sink) with PipeWire's own player,
        and waits until it has been played. */
    bool play (const juce::File& sound, const juce::String& nodeName) const;

    /** Makes or breaks the link between two ports, named by node and port, with PipeWire's
        own `pw-link`, as the desktop's patchbays link through PipeWire rather than JACK;
        false when pw-link refused. */
    bool relink (const juce::String& source, const juce::String& destination, bool make) const;

private:
    const bool capture;
    const juce::File folder;
    ScopedEnvironmentVariable runtime, pipewireRuntime, jackLibrary;
    pid_t pid = -1;
    juce::String startFailure;

    JUCE_DECLARE_NON_COPYABLE (PrivatePipeWire)
};

} // namespace vux::test
