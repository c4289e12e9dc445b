#pragma once

#include <juce_osc/juce_osc.h>

namespace vux
{

class OSCServer;

/** The show's facts as the remote client hears them, built from what the caller hands in:
    the selected song part, the tempo and the global transpose. The rooms that own those facts
    send through here without knowing who listens; what needs the whole setlist (the song
    bundles) is put together above, from the same pieces.

    Everything goes through the server given, so nothing is sent while OSC is off or the
    server is muted. Any thread but the audio thread.
*/
class OSCShowMessages
{
public:
    /** "/SelectSongPart" with the index, when OSC is on. */
    static void sendSelectSongPart (OSCServer& server, int partIndex);

    /** "/CurrentGlobalTranspose" (int32). */
    static void sendCurrentGlobalTranspose (OSCServer& server, int semitones);

    /** "/CurrentBPM" (float32). */
    static void sendCurrentBPM (OSCServer& server, double bpm);

    static juce::OSCMessage makeSelectSongPartMessage (int partIndex);

    /** A name as OSC carries it here: at most its first 255 characters, each beyond Latin-1
        replaced by "?". */
    static juce::String narrow (const juce::String& name);

private:
    OSCShowMessages() = delete;
};

} // namespace vux
