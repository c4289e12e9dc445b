/*
 * Synthesises two clicks as WAV images in memory, from a shape that gives length, pitch, decay,
 * level and noise seed. Each getter builds its image on the first call, in a function-local
 * static, and then hands out a reference to that same block. The builder writes the headers before
 * the samples, so every size is worked out from the frame count in advance.
 */
#include "engine/MetronomeClickSounds.h"

#include <cmath>

namespace vux
{

namespace
{
/** A pitched tick with a noisy attack that dies away within its length. */
struct ClickShape
{
    int frames;
    double pitchHz;
    double decaySeconds;
    float peak;
    juce::int64 seed;
};

void writeChunkHeader (juce::MemoryOutputStream& out, const char* id, int size)
{
    out.write (id, 4);
    out.writeInt (size);
}

juce::MemoryBlock makeWavImage (const ClickShape& shape)
{
    constexpr int channels = 2, bytesPerSample = 2;
    const auto dataBytes = shape.frames * channels * bytesPerSample;
    // The samples start at byte 12 + 24 + 4052 + 8 = 4096. The accent adds 6605 * 4 = 26420 bytes,
    // which makes 30516. The RIFF size field leaves out its own 8-byte header.
    const auto fileBytes = 12 + (8 + 16) + (8 + MetronomeClickSounds::paddingBytes) + (8 + dataBytes);

    juce::MemoryOutputStream out ((size_t) fileBytes);
    writeChunkHeader (out, "RIFF", fileBytes - 8);
    out.write ("WAVE", 4);

    writeChunkHeader (out, "fmt ", 16);
    out.writeShort (1); // PCM
    out.writeShort ((short) channels);
    out.writeInt (MetronomeClickSounds::sampleRate);
    out.writeInt (MetronomeClickSounds::sampleRate * channels * bytesPerSample);
    out.writeShort ((short) (channels * bytesPerSample));
    out.writeShort (16);

    writeChunkHeader (out, "JUNK", MetronomeClickSounds::paddingBytes);
    out.writeRepeatedByte (0, (size_t) MetronomeClickSounds::paddingBytes);

    writeChunkHeader (out, "data", dataBytes);
    // The fixed seed makes the attack noise the same in every run.
    juce::Random noise (shape.seed);
    const auto twoPi = juce::MathConstants<double>::twoPi;
    const auto fadeFrames = shape.frames / 10;

    for (int i = 0; i < shape.frames; ++i)
    {
        const auto t = i / (double) MetronomeClickSounds::sampleRate;
        const auto body = std::sin (twoPi * shape.pitchHz * t) + 0.35 * std::sin (twoPi * shape.pitchHz * 2.01 * t);
        const auto attack = i < 96 ? (noise.nextDouble() * 2.0 - 1.0) * (1.0 - i / 96.0) : 0.0;
        auto level = std::exp (-t / shape.decaySeconds);

        // The last tenth fades to silence, so the click never ends on a step.
        if (i > shape.frames - fadeFrames)
            level *= (shape.frames - i) / (double) fadeFrames;

        // Dividing by 1.35, the summed amplitudes of both sines, holds the body within 0.8. The
        // attack can add up to 0.4, so a peak of 1.0 needs the limit before the conversion to
        // short.
        const auto value = juce::jlimit (-1.0, 1.0, shape.peak * level * (0.8 * body / 1.35 + 0.4 * attack));
        const auto sample = (short) juce::roundToInt (value * 32767.0);

        for (int ch = 0; ch < channels; ++ch)
            out.writeShort (sample);
    }

    jassert ((int) out.getDataSize() == fileBytes);
    return out.getMemoryBlock();
}
} // namespace

const juce::MemoryBlock& MetronomeClickSounds::getAccentWav()
{
    static const juce::MemoryBlock image = makeWavImage ({ accentFrames, 1568.0, 0.030, 1.0f, 0x5ac1 });
    return image;
}

const juce::MemoryBlock& MetronomeClickSounds::getBeatWav()
{
    static const juce::MemoryBlock image = makeWavImage ({ beatFrames, 1046.5, 0.018, 0.45f, 0xbea7 });
    return image;
}

} // namespace vux
