// The saved state of the audio file player, as a show file hands it back: whatever text (or
// raw state bytes) it is given, the player restores what is valid, names only files it may
// read, and plays a few blocks. Output choices stay among the 13, volumes and parameters
// within 0..1 and the audio finite.
#include "internal/fileplayer/AudioFilePlayerAudioProcessor.h"

#include "BlockStateInput.h"
#include "FuzzSupport.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    vux::fuzz::initialiseProcess();
    const auto state = vux::fuzz::blockStateFrom (data, size);

    vux::AudioFilePlayerAudioProcessor player (true);
    player.prepareToPlay (48000.0, 64);
    player.setStateInformation (state.getData(), (int) state.getSize());
    player.startPlayback();

    juce::AudioBuffer<float> audio (vux::AudioFilePlayerAudioProcessor::numOutputs, 64);
    juce::MidiBuffer midi;

    for (int block = 0; block < 4; ++block)
        player.processBlock (audio, midi);

    for (int ch = 0; ch < audio.getNumChannels(); ++ch)
        for (int i = 0; i < 64; ++i)
            if (! std::isfinite (audio.getSample (ch, i)))
                __builtin_trap();

    for (int lane = 0; lane < vux::AudioFilePlayerAudioProcessor::numLanes; ++lane)
        if (! juce::isPositiveAndBelow (player.getLaneOutput (lane), vux::SamplerLaneSet::numOutputChoices))
            __builtin_trap();

    for (auto* parameter : player.getParameters())
        if (const auto value = parameter->getValue(); ! (value >= 0.0f && value <= 1.0f))
            __builtin_trap();

    return 0;
}
