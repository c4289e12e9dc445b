/*
 * Builds one-argument OSC messages for the song part, transpose and tempo and hands them to the
 * server passed in, holding no state of its own.
 */
#include "osc/OSCShowMessages.h"

#include "osc/OSCServer.h"

namespace vux
{

void OSCShowMessages::sendSelectSongPart (OSCServer& server, int partIndex)
{
    // Only this sender asks the settings itself, and it does so before the message is built.
    if (server.isEnabledInSettings())
        server.sendMessage (makeSelectSongPartMessage (partIndex));
}

void OSCShowMessages::sendCurrentGlobalTranspose (OSCServer& server, int semitones)
{
    server.sendMessage (juce::OSCMessage (juce::OSCAddressPattern ("/CurrentGlobalTranspose"), (juce::int32) semitones));
}

void OSCShowMessages::sendCurrentBPM (OSCServer& server, double bpm)
{
    server.sendMessage (juce::OSCMessage (juce::OSCAddressPattern ("/CurrentBPM"), (float) bpm));
}

juce::OSCMessage OSCShowMessages::makeSelectSongPartMessage (int partIndex)
{
    return juce::OSCMessage (juce::OSCAddressPattern ("/SelectSongPart"), (juce::int32) partIndex);
}

juce::String OSCShowMessages::narrow (const juce::String& name)
{
    juce::String result;
    result.preallocateBytes (256);
    int count = 0;

    for (auto c : name)
    {
        // The 256th character ends the loop before it is appended, so a name of 300 characters
        // keeps 255.
        if (++count > 255)
            break;

        result += c <= 0xff ? c : (juce::juce_wchar) '?';
    }

    return result;
}

} // namespace vux
