#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_events/juce_events.h>
#include <juce_osc/juce_osc.h>

namespace vux
{

class Globals;
class OSCServer;

/** The notifications that keep a remote control surface up to date: the current song and
    its parts, the neighbouring songs, the view on screen, the global transpose and the
    tempo. One instance listens to the program-wide notifications; the song model, the
    rackspace manager, the front panel and the song commands call the rest directly.

    Everything goes to the remote client through the OSC server, so nothing is sent while
    OSC is disabled or the server is muted (MIDI forwarded as OSC, which names a destination
    of its own, leaves through OSCSendQueue). Song, part and setlist names go out narrowed
    (OSCShowMessages::narrow()). The messages that carry one fact of the show are built by
    OSCShowMessages, which the rooms that own those facts use directly.
*/
class OSCUtils : private juce::ActionListener
{
public:
    /** Made on first use and added to the program-wide notifications. Message thread. */
    static OSCUtils& getInstance();

    ~OSCUtils() override;

    /** The parts of the current song as one bundle, "/SongPartsStart" to "/SongPartsEnd". */
    void sendSongPartList() const;

    /** "/CurrentGlobalTranspose" (int32) with the show's transpose. */
    void sendCurrentGlobalTranspose (int semitones) const;

    /** "/CurrentBPM" (float32) with the tempo. Any thread but the audio thread. */
    void sendCurrentBPM (double bpm) const;

    static void addSongPartsToBundle (juce::OSCBundle& bundle);

private:
    OSCUtils (Globals& globals, OSCServer& server);

    void actionListenerCallback (const juce::String& message) override;
    void sendSongBundles() const;
    void sendPartOverridesRackspace() const;

    /** "/NextSongName" and "/PrevSongName" as one bundle. */
    void sendNextAndPreviousSongNames() const;

    Globals& globals;
    OSCServer& server;

    JUCE_DECLARE_NON_COPYABLE (OSCUtils)
};

} // namespace vux
