// The background rackspace's graph per audio block, the transport step and the metronome
// included: stopped (the reference), playing with Link off, playing with Link on and alone in
// its session, and playing with a click sounding, at 64 and 256 frames, 48 kHz.
//
// Link goes on only where the process sees no network interface but loopback: run it as
//   ip netns add vuxbench && ip -n vuxbench link set lo up
//   ip netns exec vuxbench build/bench/vux_bench --benchmark_filter=BackgroundBlock
//   ip netns del vuxbench
#include "app/Globals.h"
#include "document/RackSpaceManager.h"
#include "document/RackSpacePlayHead.h"
#include "document/BackgroundRackspace.h"
#include "document/RackSpaceGraph.h"
#include "internal/fileplayer/AudioFilePlayerAudioProcessor.h"

#include "SingleDeviceType.h"

#include <benchmark/benchmark.h>

#include <ifaddrs.h>
#include <cstring>

namespace vux
{
namespace
{
/** An open device of the chosen block size that never calls back: the benchmark's thread is
    the only one that runs the graph. */
class IdleDevice final : public juce::AudioIODevice
{
public:
    IdleDevice() : juce::AudioIODevice ("Idle", "Idle") {}

    juce::StringArray getOutputChannelNames() override       { return { "L", "R" }; }
    juce::StringArray getInputChannelNames() override        { return { "L", "R" }; }
    juce::Array<double> getAvailableSampleRates() override   { return { 48000.0 }; }
    juce::Array<int> getAvailableBufferSizes() override      { return { 64, 256 }; }
    int getDefaultBufferSize() override                      { return 256; }

    juce::String open (const juce::BigInteger&, const juce::BigInteger&, double, int bufferSize) override
    {
        blockSize = bufferSize > 0 ? bufferSize : 256;
        opened = true;
        return {};
    }

    void close() override                                    { opened = false; }
    bool isOpen() override                                   { return opened; }
    void start (juce::AudioIODeviceCallback*) override       {}
    void stop() override                                     {}
    bool isPlaying() override                                { return opened; }
    juce::String getLastError() override                     { return {}; }
    int getCurrentBufferSizeSamples() override               { return blockSize; }
    double getCurrentSampleRate() override                   { return 48000.0; }
    int getCurrentBitDepth() override                        { return 32; }
    juce::BigInteger getActiveOutputChannels() const override { return 3; }
    juce::BigInteger getActiveInputChannels() const override  { return 3; }
    int getOutputLatencyInSamples() override                 { return 0; }
    int getInputLatencyInSamples() override                  { return 0; }

private:
    bool opened = false;
    int blockSize = 256;
};

void openIdleDevice (int blockSize)
{
    static bool added = false;
    auto& devices = Globals::getInstance().getAudioDeviceManager();

    if (! std::exchange (added, true))
        devices.addAudioDeviceType (std::make_unique<bench::SingleDeviceType<IdleDevice>> ("Idle"));

    devices.setCurrentAudioDeviceType ("Idle", true);
    juce::AudioDeviceManager::AudioDeviceSetup setup;
    setup.outputDeviceName = setup.inputDeviceName = "Idle";
    setup.sampleRate = 48000.0;
    setup.bufferSize = blockSize;
    devices.setAudioDeviceSetup (setup, true);
}

/** True when the only network interface this process sees is loopback. */
bool onlyLoopback()
{
    ifaddrs* interfaces = nullptr;

    if (::getifaddrs (&interfaces) != 0)
        return false;

    bool loopbackOnly = true;

    for (auto* i = interfaces; i != nullptr; i = i->ifa_next)
        if (std::strcmp (i->ifa_name, "lo") != 0)
            loopbackOnly = false;

    ::freeifaddrs (interfaces);
    return loopbackOnly;
}

enum Case
{
    stopped = 0,
    playingLinkOff = 1,
    playingLinkOn = 2,
    clickSounding = 3
};

void BM_BackgroundBlock (benchmark::State& state)
{
    const auto frames = (int) state.range (0);
    const auto which = (Case) state.range (1);

    if (which == playingLinkOn && ! onlyLoopback())
    {
        state.SkipWithError ("Link goes on only in a network namespace with loopback alone (see the file's head)");
        return;
    }

    openIdleDevice (frames);
    auto& manager = RackSpaceManager::createInstance();
    manager.recreateBackgroundRackspace();
    auto& background = *manager.getBackgroundRackspace();
    auto& playHead = manager.getPlayHead();

    // No message loop runs here to rebuild the graph after its edits.
    background.getGraph().buildRenderingSequence();

    manager.setTempo (120.0);
    manager.setMetronomeActive (which == clickSounding);
    playHead.setLinkEnabled (which == playingLinkOn);

    if (which != stopped)
        playHead.startTransport();

    juce::AudioBuffer<float> buffer (2, frames);
    juce::MidiBuffer midi;

    for (auto _ : state)
    {
        if (which == clickSounding && ! background.getAccentPlayer().isPlaying())
            background.playMetronomeClick (true);

        background.getGraph().processBlock (buffer, midi);
        benchmark::ClobberMemory();
    }

    playHead.stopTransport();
    background.stopMetronomePlayers();
    playHead.setLinkEnabled (false);
    manager.setMetronomeActive (false);
    state.counters["blockPeriodUs"] = frames / 48000.0 * 1.0e6;
}

BENCHMARK (BM_BackgroundBlock)
    ->ArgsProduct ({ { 64, 256 }, { stopped, playingLinkOff, playingLinkOn, clickSounding } })
    ->ArgNames ({ "frames", "case" })
    ->Unit (benchmark::kMicrosecond);

} // namespace
} // namespace vux
