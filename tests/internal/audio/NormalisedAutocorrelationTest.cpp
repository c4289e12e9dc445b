// The normalised autocorrelation against the plain sum written out lag by lag, on windows
// that probe the transform: the tuner's own window, noise up to the last lag (where a
// transform too short would wrap around), a tone fading far below the rounding, a half-silent
// window and a tiny one, one after another through the same object.
#include "internal/audio/NormalisedAutocorrelation.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace vux
{
namespace
{
/** Sum, energies and quotient for one lag, as the definition says. */
double plainValue (const std::vector<float>& x, int lag)
{
    double sum = 0.0, head = 0.0, tail = 0.0;

    for (size_t j = 0; j + (size_t) lag < x.size(); ++j)
    {
        sum += (double) x[j] * x[j + (size_t) lag];
        head += (double) x[j] * x[j];
        tail += (double) x[j + (size_t) lag] * x[j + (size_t) lag];
    }

    return head > 0.0 && tail > 0.0 ? sum / std::sqrt (head * tail) : 0.0;
}

std::vector<float> makeWindow (int length, const std::function<float (int)>& sample)
{
    std::vector<float> x ((size_t) length);

    for (int i = 0; i < length; ++i)
        x[(size_t) i] = sample (i);

    return x;
}

float sine (double frequency, double rate, int i)
{
    return 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * frequency * i / rate);
}

TEST (NormalisedAutocorrelation, EveryLagMatchesThePlainSum)
{
    juce::Random random (42);

    const struct
    {
        const char* name;
        std::vector<float> window;
        int first, last;
    } cases[] = {
        { "the tuner's window at 48 kHz", makeWindow (3492, [] (int i) { return sine (82.41, 48000.0, i); }), 44, 1747 },
        { "noise up to the last lag", makeWindow (1000, [&] (int) { return random.nextFloat() - 0.5f; }), 1, 999 },
        { "a tone fading to -140 dB", makeWindow (2048, [] (int i) { return sine (440.0, 48000.0, i) * (float) std::pow (10.0, -7.0 * i / 2048.0); }), 1, 2000 },
        { "a tiny window", makeWindow (4, [] (int i) { return (float) (i + 1); }), 1, 3 },
        { "silent in its second half", makeWindow (1200, [] (int i) { return i < 600 ? sine (220.0, 44100.0, i) : 0.0f; }), 2, 1100 },
        { "the tuner's window at 44.1 kHz", makeWindow (3208, [] (int i) { return sine (1046.5, 44100.0, i); }), 41, 1605 },
    };

    NormalisedAutocorrelation correlation;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto length = (int) c.window.size();
        const auto& values = correlation.compute (c.window.data(), length, c.first, c.last);
        ASSERT_GE ((int) values.size(), c.last + 1);

        for (int lag = 1; lag < c.first; ++lag)
            EXPECT_EQ (values[(size_t) lag], 0.0) << "lag " << lag << " lies below the range";

        for (int lag = c.first; lag <= c.last; ++lag)
        {
            const auto expected = plainValue (c.window, lag);
            ASSERT_NEAR (values[(size_t) lag], expected, 1.0e-5) << "lag " << lag;
            ASSERT_NEAR (correlation.exactAt (c.window.data(), lag), expected, 1.0e-12) << "lag " << lag;
        }
    }
}

} // namespace
} // namespace vux
