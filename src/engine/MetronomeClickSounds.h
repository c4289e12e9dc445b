#pragma once

#include <juce_core/juce_core.h>

namespace vux
{

/** The metronome's two built-in clicks, made by the program itself: complete WAV file images
    (PCM, 2 channels, 44100 Hz, 16 bits, with a 4044-byte padding chunk before the samples),
    the accent click audibly stronger and longer than the beat click.

    Made once, on first use, and kept until the process ends, so a stream may read them in
    place.
*/
struct MetronomeClickSounds
{
    static constexpr int sampleRate = 44100;
    static constexpr int accentFrames = 6605;   // 0.150 s; a 30516-byte image
    static constexpr int beatFrames = 4277;     // 0.097 s; a 21204-byte image
    static constexpr int paddingBytes = 4044;

    static const juce::MemoryBlock& getAccentWav();
    static const juce::MemoryBlock& getBeatWav();
};

} // namespace vux
