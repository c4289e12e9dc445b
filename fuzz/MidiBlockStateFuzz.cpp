// The saved states of the MIDI blocks, as a show file hands them back: MIDI IN, MIDI OUT and
// the MIDI filter each restore whatever text (or raw state bytes) they are given, route a block
// of mixed MIDI with it, and save a state that they restore again. Parameters stay within
// 0..1 whatever the state said.
#include "app/Globals.h"
#include "internal/midi/MIDIMessageReceiver.h"
#include "internal/midi/MIDIMessageSender.h"
#include "internal/midi/MidiFilterProcessor.h"

#include "BlockStateInput.h"
#include "FuzzSupport.h"

#include <cstddef>
#include <cstdint>

namespace
{
void route (juce::AudioProcessor& block)
{
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    midi.addEvent (juce::MidiMessage::controllerEvent (3, 7, 100), 1);
    midi.addEvent (juce::MidiMessage::pitchWheel (2, 8192), 2);
    midi.addEvent (juce::MidiMessage::programChange (16, 5), 3);
    midi.addEvent (juce::MidiMessage::noteOff (1, 60), 4);

    juce::AudioBuffer<float> audio (0, 64);
    block.processBlock (audio, midi);
}

void restoreRouteAndSave (juce::AudioProcessor& block, const juce::MemoryBlock& state)
{
    block.prepareToPlay (48000.0, 64);
    block.setStateInformation (state.getData(), (int) state.getSize());
    route (block);

    for (auto* parameter : block.getParameters())
        if (const auto value = parameter->getValue(); ! (value >= 0.0f && value <= 1.0f))
            __builtin_trap();

    juce::MemoryBlock saved;
    block.getStateInformation (saved);
    block.setStateInformation (saved.getData(), (int) saved.getSize());
    block.releaseResources();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    vux::fuzz::initialiseProcess();
    const auto state = vux::fuzz::blockStateFrom (data, size);

    vux::MIDIMessageReceiver midiIn ("OSC", vux::Globals::getInstance());
    restoreRouteAndSave (midiIn, state);

    vux::MIDIMessageSender midiOut ("", vux::Globals::getInstance());
    restoreRouteAndSave (midiOut, state);

    vux::MidiFilterProcessor filter;
    restoreRouteAndSave (filter, state);

    // What the blocks posted (notifications, display updates) is delivered now and then.
    static int runs = 0;

    if (++runs % 64 == 0)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);

    return 0;
}
