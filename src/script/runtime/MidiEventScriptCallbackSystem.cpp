#include "script/runtime/MidiEventScriptCallbackSystem.h"

#include "script/runtime/VXMidiEventHandler.h"

namespace vux
{

MidiEventScriptCallbackSystem::~MidiEventScriptCallbackSystem()
{
    blockSwitches = nullptr;
}

bool MidiEventScriptCallbackSystem::ProcessMidiMessage (const juce::MidiMessage& message) const noexcept
{
    return ProcessMidiMessage (message.getRawData(), message.getRawDataSize());
}

bool MidiEventScriptCallbackSystem::ProcessMidiMessage (const juce::uint8* data, int size) const noexcept
{
    if (blockSwitches == nullptr || data == nullptr || size < 1)
        return false;

    const auto& switches = *blockSwitches;
    const auto kind = data[0] & 0xf0;
    const auto data1 = size > 1 ? (int) data[1] : 0;
    const auto data2 = size > 2 ? (int) data[2] : 0;

    switch (kind)
    {
        case 0x90: return data2 > 0 ? switches.blockNoteOn.load() : switches.blockNoteOff.load();
        case 0x80: return switches.blockNoteOff.load();
        case 0xe0: return switches.blockPitchbend.load();
        case 0xd0: return switches.blockAftertouch.load();
        case 0xa0: return switches.blockPolytouch.load();

        case 0xb0:
            switch (data1)
            {
                case 64: return switches.blockSustain.load();
                case 7:  return switches.blockVolume.load();
                case 1:  return switches.blockModWheel.load();
                default: return switches.blockControllers.load();
            }

        default:
            return false;
    }
}

void MidiEventScriptCallbackSystem::RegisterCallbacks (const juce::String&, int)
{
    // The callback tables come with binding scripts to the show.
}

} // namespace vux
