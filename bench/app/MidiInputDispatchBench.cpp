// The cost of one MIDI message through the device manager's entry point: the real-time
// message filter, the program-change filter and the callbacks, as the MIDI input thread
// pays it for every message a controller sends.
#include "app/VuxAudioDeviceManager.h"

#include <benchmark/benchmark.h>

namespace
{
class CountingCallback final : public vux::MidiInputCallback
{
public:
    void handleIncomingMidiMessage (const juce::String&, const juce::MidiMessage& message) override
    {
        count += message.getRawDataSize();
    }

    int count = 0;
};

void BM_MidiInputDispatch (benchmark::State& state)
{
    vux::MidiDevices devices;
    vux::VuxAudioDeviceManager manager (devices);
    manager.setAcceptAnyProgramChange (false);

    for (int i = 0; i < (int) state.range (0); ++i)
        manager.addAllowedProgramChangeDevice ("Controller " + juce::String (i));

    CountingCallback all, one, other;
    manager.addMidiInputCallback ({}, &all);
    manager.addMidiInputCallback ("Keys", &one);
    manager.addMidiInputCallback ("Pads", &other);

    const juce::String device ("Keys");
    const juce::MidiMessage messages[] { juce::MidiMessage::noteOn (1, 60, 0.5f),
                                         juce::MidiMessage::controllerEvent (1, 7, 100),
                                         juce::MidiMessage::programChange (1, 3),
                                         juce::MidiMessage::midiClock() };
    size_t next = 0;

    for (auto _ : state)
    {
        manager.handleIncomingMidiMessage (device, messages[next]);
        next = (next + 1) % std::size (messages);
    }

    benchmark::DoNotOptimize (all.count + one.count + other.count);
    state.SetItemsProcessed (state.iterations());
}
BENCHMARK (BM_MidiInputDispatch)->Arg (0)->Arg (8)->Arg (64);
} // namespace
