// The show document at the size of a long evening: load and save of 100 rackspaces of ten
// built-in blocks each carrying 1 MB of plug-in state in all, the opening of a show of 200
// small rackspaces with the program's own settle time after each, and the time from a
// switch request to the first block the new rackspace renders.
#include "app/Globals.h"
#include "app/AppSettings.h"
#include "control/OSCUtils.h"
#include "control/RackSpaceOSCCommands.h"
#include "control/ShowCommandServices.h"
#include "document/RackSpaceManager.h"
#include "document/RackSpace.h"
#include "document/RackSpaceGraph.h"
#include "internal/audio/GainControlAudioProcessor.h"
#include "osc/OSCServer.h"
#include "setlist/SetlistManager.h"

#include "PacedDevice.h"

#include "FirstBlockProbe.h"

#include <benchmark/benchmark.h>

#include <thread>

namespace vux
{
namespace
{
constexpr int numRackSpaces = 100, blocksPerRackSpace = 10;
constexpr size_t totalStateBytes = 1024 * 1024;

/** A gain block whose state carries a payload, so the show holds real plug-in state. */
class PayloadBlock final : public GainControlAudioProcessor
{
public:
    PayloadBlock() : GainControlAudioProcessor (GainControlAudioProcessor::stereo, Globals::getInstance().getActionBroadcaster())
    {
        juce::Random random (42);
        payload.setSize (totalStateBytes / (numRackSpaces * blocksPerRackSpace));

        for (size_t i = 0; i < payload.getSize(); ++i)
            static_cast<char*> (payload.getData())[i] = (char) random.nextInt (256);
    }

    void getStateInformation (juce::MemoryBlock& destination) override
    {
        GainControlAudioProcessor::getStateInformation (destination);
        destination.append (payload.getData(), payload.getSize());
    }

    juce::MemoryBlock payload;
};

using bench::FirstBlockProbe;

RackSpaceManager& quietManager()
{
    // As start-up builds it: its rackspaces serve the OSC commands, and it keeps setlists.
    RackSpaceOSCCommands::install ({ Globals::getInstance(), AppSettings::getInstance(), OSCServer::getInstance(), &OSCUtils::getInstance,
                                     &RackSpaceManager::getInstance, &SetlistManager::getInstance });
    SetlistManager::createInstance();
    auto& manager = RackSpaceManager::createInstance();
    manager.prompts.showWarning = [] (const juce::String&, const juce::String&) {};
    manager.prompts.askYesNo = [] (const juce::String&, const juce::String&) { return false; };
    manager.prompts.showProgressWindow = false;
    manager.settleMillisecondsPerRackSpace = 0;  // the load itself; BM_OpenShowOf200RackSpaces settles as the program does
    return manager;
}

void buildShow (RackSpaceManager& manager)
{
    manager.removeAllRackSpaces (true);

    for (int r = 0; r < numRackSpaces; ++r)
    {
        auto& rackSpace = *manager.getRackSpace (manager.createNewRackSpace (true));
        auto previous = rackSpace.getAudioInputNodeId();

        for (int b = 0; b < blocksPerRackSpace; ++b)
        {
            const auto id = rackSpace.addNode (std::make_unique<PayloadBlock>())->nodeId;

            for (int ch = 0; ch < 2; ++ch)
                rackSpace.getGraph().addConnection (previous, ch, id, ch);

            previous = id;
        }
    }
}

juce::File showFile()
{
    static const juce::TemporaryFile file (".vux");
    return file.getFile();
}

void BM_SaveShow (benchmark::State& state)
{
    auto& manager = quietManager();
    buildShow (manager);

    for (auto _ : state)
        if (manager.saveDocument (showFile()).failed())
            state.SkipWithError ("save failed");

    state.counters["fileMB"] = (double) showFile().getSize() / (1024.0 * 1024.0);
}

void BM_LoadShow (benchmark::State& state)
{
    auto& manager = quietManager();
    buildShow (manager);
    manager.saveDocument (showFile());

    for (auto _ : state)
        if (manager.loadDocument (showFile()).failed())
            state.SkipWithError ("load failed");

    state.counters["rackspaces"] = manager.getNumRackSpaces();
}

/** A show of 200 rackspaces of one gain block each, opened with the settle time the program
    gives each rackspace: what a musician waits for, with the CPU otherwise idle. */
void BM_OpenShowOf200RackSpaces (benchmark::State& state)
{
    auto& manager = quietManager();
    manager.removeAllRackSpaces (true);

    for (int r = 0; r < 200; ++r)
    {
        auto& rackSpace = *manager.getRackSpace (manager.createNewRackSpace (true));
        const auto id = rackSpace.addNode (std::make_unique<GainControlAudioProcessor> (GainControlAudioProcessor::stereo, Globals::getInstance().getActionBroadcaster()))->nodeId;
        rackSpace.getGraph().addConnection (rackSpace.getAudioInputNodeId(), 0, id, 0);
    }

    const juce::TemporaryFile file (".vux");
    manager.saveDocument (file.getFile());
    manager.settleMillisecondsPerRackSpace = RackSpaceManager::defaultSettleMilliseconds;

    for (auto _ : state)
        if (manager.loadDocument (file.getFile()).failed())
            state.SkipWithError ("load failed");

    manager.settleMillisecondsPerRackSpace = 0;
    state.counters["rackspaces"] = manager.getNumRackSpaces();
}

void BM_SwitchToFirstRenderedBlock (benchmark::State& state)
{
    auto& manager = quietManager();
    bench::openPacedDevice();

    if (Globals::getInstance().getAudioDeviceManager().getCurrentAudioDevice() == nullptr)
    {
        state.SkipWithError ("no device");
        return;
    }

    manager.removeAllRackSpaces (true);

    juce::Array<FirstBlockProbe*> probes;

    for (int r = 0; r < 8; ++r)
    {
        auto& rackSpace = *manager.getRackSpace (manager.createNewRackSpace (true));
        rackSpace.deactivationMode = 0;
        auto probe = std::make_unique<FirstBlockProbe>();
        probes.add (probe.get());
        const auto id = rackSpace.addNode (std::move (probe))->nodeId;
        rackSpace.getGraph().addConnection (rackSpace.getAudioInputNodeId(), 0, id, 0);
        rackSpace.getGraph().addConnection (id, 0, rackSpace.getAudioOutputNodeId(), 0);
    }

    // Rendering sequences are built on the message thread after the graphs change.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (300);
    int next = 0;

    for (auto _ : state)
    {
        next = (next + 1) % probes.size();
        probes[next]->firstBlockTime = 0.0;
        const auto start = juce::Time::getMillisecondCounterHiRes();

        if (! manager.switchToRackSpace (next, -1, true))
        {
            state.SkipWithError ("switch refused");
            break;
        }

        while (probes[next]->firstBlockTime.load() == 0.0 && juce::Time::getMillisecondCounterHiRes() - start < 2000.0)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);

        if (probes[next]->firstBlockTime.load() == 0.0)
        {
            state.SkipWithError ("the new rackspace rendered nothing");
            break;
        }

        state.SetIterationTime ((probes[next]->firstBlockTime.load() - start) / 1000.0);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }
}

} // namespace
} // namespace vux

BENCHMARK (vux::BM_SaveShow)->Unit (benchmark::kMillisecond)->Iterations (5);
BENCHMARK (vux::BM_LoadShow)->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK (vux::BM_OpenShowOf200RackSpaces)->Unit (benchmark::kMillisecond)->Iterations (2);
BENCHMARK (vux::BM_SwitchToFirstRenderedBlock)->Unit (benchmark::kMillisecond)->UseManualTime()->Iterations (50);
