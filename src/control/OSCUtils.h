#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace vux
{

/** Outgoing OSC, as far as songs, the play head and the MIDI IN block need it so far.

    Stand-in until the OSC server is built: there is no remote client yet, so nothing is
    sent anywhere.
*/
struct OSCUtils
{
    /** Tells the remote client which song part became current. */
    static void sendSelectSongPart (int partIndex);

    /** Tells the remote client the tempo ("/CurrentBPM"). Any thread but the audio thread. */
    static void sendCurrentBPM (double bpm);

    /** Sends the message's bytes as the int32 arguments of one OSC message to ip:port (the
        MIDI IN block's patchbay). May be called on the audio thread. */
    static void sendMidiMessageAsOSC (const juce::MidiMessage& message, const juce::String& address,
                                      const juce::String& ip, int port);
};

} // namespace vux
