// The MIDI message text reader: SysEx written as hex digits (controller set-ups, scripts),
// and the descriptions of whatever message it gives, the input's first bytes make, or the
// whole input makes as a meta event; and a learned assignment's text, as a show file holds
// it, read back into its device and message key.
#include "FuzzSupport.h"

#include "app/MidiMessageText.h"
#include "app/Utf8Text.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    vux::fuzz::initialiseProcess();

    if (const auto sysex = vux::createSysexFromHex (vux::Utf8Text::fromData (data, size)))
    {
        vux::midiMessageToText (*sysex);
        vux::describeMidiMessage ("In", *sysex);
    }

    {
        juce::String device;
        juce::uint32 key = 0;
        vux::parseMidiMessageText (vux::Utf8Text::fromData (data, size), device, key);
    }

    if (size >= 2 && data[0] == 0xff)
    {
        // A meta event as a MIDI file holds it, texts of any bytes included.
        const juce::MidiMessage meta (data, (int) size);
        vux::getMidiMessageDescription (meta);
        vux::describeMidiMessage ("In", meta);
    }

    if (size >= 3)
    {
        // A status byte first, as a device sends it; running status is resolved before here.
        const juce::MidiMessage message (data[0] | 0x80, data[1] & 0x7f, data[2] & 0x7f);
        vux::getMidiMessageDescription (message);
        vux::describeMidiMessage ("In", message);
    }

    return 0;
}
