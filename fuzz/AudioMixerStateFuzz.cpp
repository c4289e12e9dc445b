// The saved state of the audio mixer blocks, as a show file hands it back: each size restores
// whatever text (or raw state bytes) it is given and mixes a block of audio with it. Outputs
// stay on the mixer's own buses, parameters within 0..1 and the audio finite, whatever the
// state said.
#include "app/Globals.h"
#include "internal/audio/AudioMixerProcessor.h"

#include "BlockStateInput.h"
#include "FuzzSupport.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    vux::fuzz::initialiseProcess();
    const auto state = vux::fuzz::blockStateFrom (data, size);

    for (const int variant : { vux::AudioMixerProcessor::fourChannels, vux::AudioMixerProcessor::eightChannels,
                               vux::AudioMixerProcessor::sixteenChannels })
    {
        vux::AudioMixerProcessor mixer (variant, vux::Globals::getInstance().getActionBroadcaster());
        mixer.prepareToPlay (48000.0, 64);
        mixer.setStateInformation (state.getData(), (int) state.getSize());

        juce::AudioBuffer<float> audio (mixer.getTotalNumInputChannels(), 64);
        juce::MidiBuffer midi;

        for (int block = 0; block < 4; ++block)
        {
            // Half scale in: even +6 dB keeps each channel's meters below 1.
            for (int ch = 0; ch < audio.getNumChannels(); ++ch)
                juce::FloatVectorOperations::fill (audio.getWritePointer (ch), 0.5f, 64);

            mixer.processBlock (audio, midi);
        }

        for (int ch = 0; ch < audio.getNumChannels(); ++ch)
            for (int i = 0; i < 64; ++i)
                if (! std::isfinite (audio.getSample (ch, i)))
                    __builtin_trap();

        for (int channel = 0; channel < mixer.getNumMixerChannels(); ++channel)
            if (! juce::isPositiveAndBelow (mixer.getOutputIndex (channel), mixer.getNumMixerChannels()))
                __builtin_trap();

        for (auto* parameter : mixer.getParameters())
            if (const auto value = parameter->getValue(); ! (value >= 0.0f && value <= 1.0f))
                __builtin_trap();
    }

    return 0;
}
