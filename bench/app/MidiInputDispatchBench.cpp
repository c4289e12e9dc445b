// The cost of one MIDI message through the device manager's entry point: the real-time
// message filter, the program-change filter and the callbacks, as the MIDI input thread
// pays it for every message a controller sends.
//
// A controller through the same entry point with the MIDI control listener in front, as a
// show plays it: the active rackspace holds one MDA ePiano and a knob bound to one of its
// parameters for every learned control, each on a control of its own. Each message moves
// one knob, which sets its parameter on the MIDI input thread; the keyboard's MIDI IN block,
// which asks whether the message is claimed, is part of the cost. Both count the
// allocations per message (all threads, the message thread's paused display work left out).
#include "script/AllocationCounter.h"

#include "app/Globals.h"
#include "app/MidiMessageText.h"
#include "app/VuxAudioDeviceManager.h"
#include "midi/MIDIControlListener.h"
#include "document/RackSpaceManager.h"
#include "document/RackSpace.h"
#include "document/RackSpaceGraph.h"
#include "document/RackSpacePanel.h"
#include "internal/midi/MIDIMessageReceiver.h"
#include "plugins/PluginDescription.h"
#include "widgets/VuxRackWidget.h"
#include "widgets/WidgetFactory.h"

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

namespace vux
{
namespace
{
constexpr const char* ePianoUri = "http://drobilla.net/plugins/mda/EPiano";

/** Controller numbers that are not bank select, so that every one can carry a knob. */
juce::MidiMessage assignableController (int index, int value)
{
    constexpr int perChannel = 126;
    auto number = 1 + index % perChannel;
    number += number >= 32 ? 1 : 0;
    return juce::MidiMessage::controllerEvent (1 + index / perChannel, number, value);
}

class ControlledShow
{
public:
    ControlledShow()
        : manager (RackSpaceManager::createInstance())
    {
        manager.prompts.showWarning = [] (const juce::String&, const juce::String&) {};
        manager.prompts.askYesNo = [] (const juce::String&, const juce::String&) { return false; };
        manager.prompts.showProgressWindow = false;
        manager.settleMillisecondsPerRackSpace = 0;
    }

    /** An active rackspace with the ePiano and `count` knobs bound to it; false without
        the plug-in. */
    bool build (int count)
    {
        manager.newDocument();
        auto& rackSpace = *manager.getRackSpace (0);
        manager.switchToRackSpace (0, -1, false);

        juce::LV2PluginFormat format;
        juce::OwnedArray<juce::PluginDescription> found;
        format.findAllTypesForFile (found, ePianoUri);

        if (found.isEmpty())
            return false;

        const PluginDescription description (*found[0]);
        const auto piano = rackSpace.addPluginFromDescription (&description, 0);
        auto* node = rackSpace.getGraph().getNodeForId (piano);

        if (node == nullptr)
            return false;

        const auto numParameters = node->getProcessor()->getParameters().size();

        // The MIDI IN block of the keyboard asks whether each message is claimed.
        Globals::getInstance().getMidiDevices().addVirtualInput ("Keys");
        Globals::getInstance().includeMidiDevice ("Keys", true);
        auto* midiIn = new MIDIMessageReceiver ("Keys", Globals::getInstance());
        rackSpace.addNode (std::unique_ptr<juce::AudioProcessor> (midiIn));
        midiIn->connectMidiInput();

        for (int i = 0; i < count; ++i)
        {
            auto& knob = rackSpace.getPanel().addWidget (createWidget (&rackSpace, VuxRackWidget::knobType, 0, false,
                                                                            rackSpace.getPanel().getWidgetServices()));
            knob.setNodeId ((int) piano);
            knob.setParamIndex (i % numParameters);

            const auto control = assignableController (i, 0);
            knob.setMIDIAssignment (describeMidiMessage ("Keys", control), "Keys", getMidiMessageCode (control), 0, false,
                                    &rackSpace.getMidiAssignments(), &rackSpace.getMidiCodeSets(), false);
        }

        return true;
    }

    RackSpaceManager& manager;
};

void BM_ControllerThroughControlListener (benchmark::State& state)
{
    const auto numAssignments = (int) state.range (0);
    auto& globals = Globals::getInstance();
    auto& deviceManager = globals.getAudioDeviceManager();
    auto& listener = globals.getMidiControlListener();

    ControlledShow show;

    if (! show.build (numAssignments))
    {
        state.SkipWithError ("the MDA ePiano is not installed");
        return;
    }

    deviceManager.addMidiInputCallback ({}, &listener);

    // Every message moves one knob: the controls in turn, each to a new value.
    const juce::String device ("Keys");
    std::vector<juce::MidiMessage> messages;

    for (int i = 0; i < std::max (1, numAssignments); ++i)
        for (const auto value : { 20, 100 })
            messages.push_back (assignableController (i, value));

    size_t next = 0;
    int sinceDisplay = 0;
    uint64_t whilePaused = 0;
    const auto allocationsBefore = bench::getAllocationCount();

    for (auto _ : state)
    {
        const auto& message = messages[next];
        deviceManager.handleIncomingMidiMessage (device, message);
        next = (next + 1) % messages.size();

        // The knobs' displays follow on the message thread, outside the measured time.
        if (++sinceDisplay == 4096)
        {
            state.PauseTiming();
            sinceDisplay = 0;
            const auto pausedFrom = bench::getAllocationCount();
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
            whilePaused += bench::getAllocationCount() - pausedFrom;
            state.ResumeTiming();
        }
    }

    const auto allocations = bench::getAllocationCount() - allocationsBefore - whilePaused;
    deviceManager.removeMidiInputCallback ({}, &listener);
    show.manager.removeAllRackSpaces (true);
    state.counters["allocs_per_message"] = (double) allocations / (double) state.iterations();
    state.SetItemsProcessed (state.iterations());
}
/** The same controllers through the entry point with no callback at all: the floor. */
void BM_ControllerThroughEntryPointAlone (benchmark::State& state)
{
    auto& deviceManager = Globals::getInstance().getAudioDeviceManager();
    const juce::String device ("Keys");
    const juce::MidiMessage messages[] { assignableController (0, 20), assignableController (0, 100) };
    size_t next = 0;
    const auto allocationsBefore = bench::getAllocationCount();

    for (auto _ : state)
    {
        deviceManager.handleIncomingMidiMessage (device, messages[next]);
        next ^= 1;
    }

    const auto allocations = bench::getAllocationCount() - allocationsBefore;
    state.counters["allocs_per_message"] = (double) allocations / (double) state.iterations();
    state.SetItemsProcessed (state.iterations());
}
BENCHMARK (BM_ControllerThroughEntryPointAlone);
BENCHMARK (BM_ControllerThroughControlListener)->ArgName ("assignments")->Arg (0)->Arg (1)->Arg (500);

} // namespace
} // namespace vux
