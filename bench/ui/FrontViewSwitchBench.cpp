// Switching rackspaces while the front view shows them, on the real JACK server (scripts/test and
// CI start `jackd -d dummy`, 48 kHz, 256 frames; bench/stage-timing --period sets another): ten rackspaces, each an MDA piano and delay with
// a panel of 100 widgets bound to their parameters, switched 1000 times. Reported: the time from a
// switch request to the first block the new rackspace renders (median, p99 and maximum), the xruns
// the JACK device counted meanwhile (its count before and after), and beside them the switch
// call's own time, the wait for the device's next block after it, the switches whose first block
// was not the first to start after the call returned (or after the request), the longest of
// the switches that made the block after the request, and the largest gap between two audio
// callbacks. A switch cannot be heard before the block after it is done, so the total is
// bounded below by that wait: up to one period (5.33 ms at 256 frames) when the request comes
// just after a block started, and a period more when it comes too late for the next one. The JACK server is the one JACK_DEFAULT_SERVER names (bench/stage-timing starts one
// with real-time priority). Needs a display (Xvfb) and mda-lv2; skipped without them.
#include "app/Globals.h"
#include "tests/support/ProgramServicesForTests.h"
#include "document/RackSpaceManager.h"
#include "document/RackSpace.h"
#include "document/RackSpacePanel.h"
#include "document/RackSpaceGraph.h"
#include "internal/audio/GainControlAudioProcessor.h"
#include "plugins/PluginDescription.h"
#include "ui/panel/FrontView.h"
#include "ui/window/RightPane.h"
#include "ui/panel/RackUnit.h"
#include "ui/panel/RackView.h"
#include "widgets/DefaultLookAndFeel.h"
#include "widgets/VuxRackWidget.h"
#include "widgets/WidgetFactory.h"

#include "CallbackGapMeter.h"
#include "FirstBlockProbe.h"
#include "StolenTime.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <iostream>

namespace vux
{
namespace
{
constexpr int numRackSpaces = 10, widgetsPerPanel = 100, numSwitches = 1000;

using bench::CallbackGapMeter;
using bench::FirstBlockProbe;

juce::uint32 addLv2 (RackSpace& rackSpace, const char* uri)
{
    juce::LV2PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, uri);

    if (found.isEmpty())
        return 0;

    const PluginDescription description (*found[0]);
    const auto id = rackSpace.addPluginFromDescription (&description, 0);
    return id != RackSpace::invalidNodeId ? id : 0;
}

/** Skips the run, saying why on the error stream as well: with repetitions, a run that stopped
    early can end the library's summary before any reason is printed. */
void skipSwitchRun (benchmark::State& state, const juce::String& why)
{
    std::cerr << "BM_SwitchWithTheFrontViewShowing: " << why << std::endl;
    state.SkipWithError (why.toRawUTF8());
}

juce::String openJack()
{
    auto& devices = Globals::getInstance().getAudioDeviceManager();
    devices.getAvailableDeviceTypes();
    devices.setCurrentAudioDeviceType ("JACK", true);
    auto* type = devices.getCurrentDeviceTypeObject();

    if (type == nullptr || type->getTypeName() != "JACK")
        return "no JACK device type";

    type->scanForDevices();
    auto setup = devices.getAudioDeviceSetup();
    setup.outputDeviceName = setup.inputDeviceName = type->getDeviceNames (false)[0];
    setup.useDefaultInputChannels = setup.useDefaultOutputChannels = false;
    setup.inputChannels.setRange (0, 2, true);
    setup.outputChannels.setRange (0, 2, true);
    setup.sampleRate = 48000.0;
    setup.bufferSize = 256;

    if (auto error = devices.setAudioDeviceSetup (setup, true); error.isNotEmpty())
        return error;

    return devices.getCurrentAudioDevice() != nullptr ? juce::String() : juce::String ("no JACK server");
}

/** One rackspace: piano into delay into a probe, and 100 knobs bound round the two plug-ins'
    parameters on its panel. */
FirstBlockProbe* buildRackSpace (RackSpace& rackSpace)
{
    const auto piano = addLv2 (rackSpace, "http://drobilla.net/plugins/mda/EPiano");
    const auto delay = addLv2 (rackSpace, "http://drobilla.net/plugins/mda/Delay");

    if (piano == 0 || delay == 0)
        return nullptr;

    auto probeOwner = std::make_unique<FirstBlockProbe>();
    auto* probe = probeOwner.get();
    const auto probeId = rackSpace.addNode (std::move (probeOwner))->nodeId;
    auto& graph = rackSpace.getGraph();

    for (int ch = 0; ch < 2; ++ch)
    {
        graph.addConnection (piano, ch, delay, ch);
        graph.addConnection (delay, ch, probeId, ch);
        graph.addConnection (probeId, ch, rackSpace.getAudioOutputNodeId(), ch);
    }

    auto& unit = *dynamic_cast<RackView&> (rackSpace.getPanel()).getRackUnit (0);

    for (int i = 0; i < widgetsPerPanel; ++i)
    {
        auto& knob = unit.addWidget (createWidget (&rackSpace, VuxRackWidget::knobType, i % 10, false, rackSpace.getPanel().getWidgetServices()));
        knob.setBounds (45 + (i % 20) * 55, 10 + (i / 20) * 65, 50, 60);
        knob.recordRelativeGeometry();
        const auto block = i % 2 == 0 ? piano : delay;
        auto* processor = graph.getNodeForId (block)->getProcessor();
        knob.setNodeId ((int) block);
        knob.setParamIndex (i % juce::jmax (1, processor->getParameters().size()));
    }

    return probe;
}

void BM_SwitchWithTheFrontViewShowing (benchmark::State& state)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
    {
        skipSwitchRun (state, "needs a display");
        return;
    }

    static DefaultLookAndFeel lookAndFeel;
    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);

    if (const auto error = openJack(); error.isNotEmpty())
    {
        skipSwitchRun (state, error);
        return;
    }

    auto& manager = RackSpaceManager::createInstance();
    manager.prompts.showWarning = [] (const juce::String&, const juce::String&) {};
    manager.prompts.askYesNo = [] (const juce::String&, const juce::String&) { return false; };
    manager.prompts.showProgressWindow = false;
    manager.settleMillisecondsPerRackSpace = 0;
    manager.removeAllRackSpaces (true);

    juce::Array<FirstBlockProbe*> probes;

    for (int r = 0; r < numRackSpaces; ++r)
    {
        auto* probe = buildRackSpace (*manager.getRackSpace (manager.createNewRackSpace (true)));

        if (probe == nullptr)
        {
            skipSwitchRun (state, "mda-lv2 is not installed");
            return;
        }

        probes.add (probe);
    }

    manager.switchToRackSpace (0, -1, true);

    juce::Component window;
    RightPane pane { test::programServices() };
    window.setSize (1280, 800);
    window.addAndMakeVisible (pane);
    pane.setBounds (300, 0, 980, 800);
    window.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    window.setVisible (true);

    auto* loop = juce::MessageManager::getInstance();
    loop->runDispatchLoopUntil (500);

    auto* device = Globals::getInstance().getAudioDeviceManager().getCurrentAudioDevice();

    // Beside the total: the switch call's own time on the message thread, and the gaps
    // between two audio callbacks, which together say where a long switch went. A block
    // counts as late when it starts more than half a period after it was due; the time the
    // host took from these CPUs meanwhile says how much of that was the machine's.
    CallbackGapMeter gapMeter;
    const auto periodMs = 1000.0 * device->getCurrentBufferSizeSamples() / device->getCurrentSampleRate();
    gapMeter.setLateAfterMs (1.5 * periodMs);
    auto& devices = Globals::getInstance().getAudioDeviceManager();
    devices.addAudioCallback (&gapMeter);
    loop->runDispatchLoopUntil (100);

    // The machine's own share: xruns and late blocks over ten seconds of the same show
    // playing unswitched.
    gapMeter.clear();
    const auto idleBefore = device->getXRunCount();
    const auto idleStolenBefore = bench::stolenMilliseconds();
    loop->runDispatchLoopUntil (10000);
    state.counters["idle_xruns_10s"] = device->getXRunCount() - idleBefore;
    state.counters["idle_late_blocks_10s"] = gapMeter.getNumLateCalls();
    state.counters["idle_stolen_ms_10s"] = bench::stolenMilliseconds() - idleStolenBefore;
    gapMeter.clear();

    const auto xrunsBefore = device->getXRunCount();
    const auto stolenBefore = bench::stolenMilliseconds();
    const auto switchingStart = juce::Time::getMillisecondCounterHiRes();
    std::vector<double> times;
    double longestCall = 0.0, callOfTheLongestSwitch = 0.0, longestAfterCall = 0.0;
    int shownByFrontView = 0, missedNextBlock = 0, missedBlockAfterRequest = 0;
    double longestInBlockAfterRequest = 0.0;
    const auto halfAPeriod = periodMs / 2.0;

    for (auto _ : state)
    {
        for (int i = 0; i < numSwitches; ++i)
        {
            const auto next = (i + 1) % numRackSpaces;
            probes[next]->firstBlockTime = 0.0;
            const auto start = juce::Time::getMillisecondCounterHiRes();

            if (! manager.switchToRackSpace (next, -1, true))
            {
                devices.removeAudioCallback (&gapMeter);
                skipSwitchRun (state, "switch refused");
                return;
            }

            const auto call = juce::Time::getMillisecondCounterHiRes() - start;
            longestCall = std::max (longestCall, call);

            while (probes[next]->firstBlockTime.load() == 0.0 && juce::Time::getMillisecondCounterHiRes() - start < 2000.0)
                loop->runDispatchLoopUntil (1);

            if (probes[next]->firstBlockTime.load() == 0.0)
            {
                devices.removeAudioCallback (&gapMeter);
                skipSwitchRun (state, "the new rackspace rendered nothing");
                return;
            }

            const auto total = probes[next]->firstBlockTime.load() - start;

            // What the switch cannot shorten: waiting for the device's next block once it is done.
            longestAfterCall = std::max (longestAfterCall, total - call);

            // The first block to start after the switch returned should be the new rackspace's.
            if (const auto nextBlock = gapMeter.getFirstCallAfter (start + call);
                nextBlock > 0.0 && probes[next]->firstBlockTime.load() - nextBlock > halfAPeriod)
                ++missedNextBlock;

            // A request that comes after the moment the next block can still take it waits a
            // whole period more: what bounds the maximum from below.
            if (const auto blockAfterRequest = gapMeter.getFirstCallAfter (start); blockAfterRequest > 0.0)
            {
                if (probes[next]->firstBlockTime.load() - blockAfterRequest > halfAPeriod)
                    ++missedBlockAfterRequest;
                else
                    longestInBlockAfterRequest = std::max (longestInBlockAfterRequest, total);
            }

            if (times.empty() || total > *std::max_element (times.begin(), times.end()))
                callOfTheLongestSwitch = call;

            times.push_back (total);

            // The front view follows and paints the new panel before the next switch.
            loop->runDispatchLoopUntil (10);

            if (pane.getFrontView().getShownRackView() == &manager.getRackSpace (next)->getPanel())
                ++shownByFrontView;
        }
    }

    const auto xrunsAfter = device->getXRunCount();
    state.counters["stolen_ms"] = bench::stolenMilliseconds() - stolenBefore;
    state.counters["late_blocks"] = gapMeter.getNumLateCalls();
    std::sort (times.begin(), times.end());
    state.counters["median_ms"] = times[times.size() / 2];
    state.counters["p99_ms"] = times[(times.size() * 99) / 100];
    state.counters["max_ms"] = times.back();
    state.counters["xruns_before"] = xrunsBefore;
    state.counters["xruns_after"] = xrunsAfter;
    state.counters["xruns"] = xrunsAfter - xrunsBefore;
    state.counters["max_after_call_ms"] = longestAfterCall;
    state.counters["missed_next_block"] = missedNextBlock;
    state.counters["missed_block_after_request"] = missedBlockAfterRequest;
    state.counters["max_in_block_after_request_ms"] = longestInBlockAfterRequest;
    state.counters["max_call_ms"] = longestCall;
    state.counters["call_of_max_ms"] = callOfTheLongestSwitch;
    state.counters["max_callback_gap_ms"] = gapMeter.getLargestGapMs();
    state.counters["over_one_block"] = (double) std::count_if (times.begin(), times.end(), [periodMs] (double t)
    {
        return t > periodMs;
    });
    state.counters["switching_s"] = (juce::Time::getMillisecondCounterHiRes() - switchingStart) / 1000.0;
    state.counters["switches"] = (double) times.size();
    state.counters["shown"] = shownByFrontView;
    state.counters["buffer"] = device->getCurrentBufferSizeSamples();
    state.counters["rate"] = device->getCurrentSampleRate();

    devices.removeAudioCallback (&gapMeter);
    window.removeFromDesktop();
    manager.removeAllRackSpaces (true);
    Globals::getInstance().getAudioDeviceManager().closeAudioDevice();
}

} // namespace
} // namespace vux

BENCHMARK (vux::BM_SwitchWithTheFrontViewShowing)->Unit (benchmark::kMillisecond)->Iterations (1);
