// The 16-channel mixer (eight stereo channels) per block of 64 frames: all channels sounding
// with their gains and balances moving, and all settled.
#include "app/Globals.h"
#include "internal/audio/AudioMixerProcessor.h"

#include <benchmark/benchmark.h>

namespace vux
{
namespace
{
// With argument 0 no parameter changes once the loop runs; with 1 volumes and balances jump
// between two settings, and the setter calls count in the time.
void BM_AudioMixer16Channels (benchmark::State& state)
{
    constexpr int frames = 64;
    AudioMixerProcessor mixer (AudioMixerProcessor::sixteenChannels, Globals::getInstance().getActionBroadcaster());
    mixer.prepareToPlay (48000.0, frames);
    const auto moving = state.range (0) != 0;

    // The mixer works in place, so the noise is kept apart in input and stays the same for each
    // block.
    juce::AudioBuffer<float> input (16, frames), buffer (16, frames);
    juce::Random random (7);

    for (int ch = 0; ch < 16; ++ch)
        for (int i = 0; i < frames; ++i)
            input.setSample (ch, i, random.nextFloat() * 2.0f - 1.0f);

    // Spreads the eight channels over four output values: channels 1 and 5 both get 1/7.
    for (int channel = 0; channel < 8; ++channel)
        mixer.setParameterValue (channel * AudioMixerProcessor::parametersPerChannel + AudioMixerProcessor::outputParameter,
                                 (float) (channel % 4) / 7.0f);

    juce::MidiBuffer midi;
    int block = 0;

    for (auto _ : state)
    {
        // New targets come every 16 blocks, or 1,024 frames. The counter has already stepped on
        // when it is read below: block 1 gives 1 / 16 = 0 and the low pair, block 17 gives 1 and
        // the high pair.
        if (moving && block++ % 16 == 0)
            for (int channel = 0; channel < 8; ++channel)
            {
                const auto first = channel * AudioMixerProcessor::parametersPerChannel;
                mixer.setParameterValue (first + AudioMixerProcessor::volumeParameter, (block / 16) % 2 == 0 ? 0.3f : 0.9f);
                mixer.setParameterValue (first + AudioMixerProcessor::balanceParameter, (block / 16) % 2 == 0 ? 0.2f : 0.8f);
            }

        // Without a fresh copy the mixer would be fed its own last output. Both cases pay for the
        // copy.
        buffer.makeCopyOf (input, true);
        mixer.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    state.SetItemsProcessed (state.iterations() * frames);
}
BENCHMARK (BM_AudioMixer16Channels)->Arg (0)->Arg (1)->ArgName ("moving");

} // namespace
} // namespace vux
