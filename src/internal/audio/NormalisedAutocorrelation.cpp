#include "internal/audio/NormalisedAutocorrelation.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>
#include <complex>

namespace vux
{

NormalisedAutocorrelation::NormalisedAutocorrelation() = default;
NormalisedAutocorrelation::~NormalisedAutocorrelation() = default;

void NormalisedAutocorrelation::prepare (int windowLength, int last)
{
    // The transform's correlation is circular: zeros past the window keep the samples that
    // wrap around from reaching any lag up to `last`. The real window of N samples travels
    // as N / 2 complex ones (even samples real, odd ones imaginary), half the work.
    const auto order = juce::jmax (1, (int) std::ceil (std::log2 ((double) (windowLength + last))) - 1);

    if (fft == nullptr || fft->getSize() != (1 << order))
    {
        fft = std::make_unique<juce::dsp::FFT> (order);
        const auto half = (size_t) fft->getSize();
        packed.assign (half, {});
        spectrum.assign (half, {});
        power.assign (half + 1, 0.0f);
        twiddles.resize (half);

        for (size_t k = 0; k < half; ++k)
            twiddles[k] = std::polar (1.0f, (float) (-juce::MathConstants<double>::pi * (double) k / (double) half));
    }

    if ((int) values.size() < last + 1)
        values.resize ((size_t) last + 1);

    if ((int) head.size() < windowLength + 1)
    {
        head.resize ((size_t) windowLength + 1);
        tail.resize ((size_t) windowLength + 1);
    }

    length = windowLength;
}

void NormalisedAutocorrelation::transformToCorrelation (const float* window)
{
    const auto half = fft->getSize();
    const auto sample = [&] (int i) { return i < length ? window[i] : 0.0f; };

    for (int m = 0; m < half; ++m)
        packed[(size_t) m] = { sample (2 * m), sample (2 * m + 1) };

    fft->perform (packed.data(), spectrum.data(), false);

    // The window's own spectrum from the packed one, then its power.
    for (int k = 0; k < half; ++k)
    {
        const auto z = spectrum[(size_t) k], mirrored = std::conj (spectrum[(size_t) ((half - k) % half)]);
        const auto even = 0.5f * (z + mirrored), odd = Complex (0.0f, -0.5f) * (z - mirrored);
        power[(size_t) k] = std::norm (even + twiddles[(size_t) k] * odd);
    }

    const auto nyquist = spectrum[0].real() - spectrum[0].imag();
    power[(size_t) half] = nyquist * nyquist;

    // The correlation is the inverse transform of the power, packed the same way: its even
    // lags come out as the real parts, its odd lags as the imaginary ones.
    for (int k = 0; k < half; ++k)
    {
        const auto upper = power[(size_t) (half - k)];
        const auto even = 0.5f * (power[(size_t) k] + upper);
        const auto odd = 0.5f * (power[(size_t) k] - upper) * std::conj (twiddles[(size_t) k]);
        packed[(size_t) k] = even + Complex (0.0f, 1.0f) * odd;
    }

    fft->perform (packed.data(), spectrum.data(), true);
}

const std::vector<double>& NormalisedAutocorrelation::compute (const float* window, int windowLength, int first, int last)
{
    jassert (1 <= first && first <= last && last < windowLength);
    prepare (windowLength, last);

    // The energy of the samples before an index, and from it to the end: each summed from its
    // own end, so a quiet stretch at either end keeps its digits beside a loud middle.
    head[0] = tail[(size_t) length] = 0.0;

    for (int j = 0; j < length; ++j)
        head[(size_t) j + 1] = head[(size_t) j] + (double) window[j] * (double) window[j];

    for (int j = length; --j >= 0;)
        tail[(size_t) j] = tail[(size_t) j + 1] + (double) window[j] * (double) window[j];

    transformToCorrelation (window);
    std::fill (values.begin(), values.begin() + first, 0.0);

    // The transform's rounding is a tiny part of the whole window's energy, but it would
    // swamp the value of a lag whose overlapping parts hold almost none of it (a sound that
    // fades out within the window): those lags are summed directly.
    const auto roundingLimit = directBelow * head[(size_t) length];

    for (int lag = first; lag <= last; ++lag)
    {
        const auto scale = denominator (lag);
        const auto& pair = spectrum[(size_t) (lag / 2)];
        const auto sum = scale < roundingLimit ? directSum (window, lag) : (double) (lag % 2 == 0 ? pair.real() : pair.imag());
        values[(size_t) lag] = scale > 0.0 ? sum / scale : 0.0;
    }

    return values;
}

double NormalisedAutocorrelation::exactAt (const float* window, int lag) const
{
    jassert (0 < lag && lag < length);
    const auto scale = denominator (lag);
    return scale > 0.0 ? directSum (window, lag) / scale : 0.0;
}

double NormalisedAutocorrelation::directSum (const float* window, int lag) const
{
    const auto n = length - lag;
    const auto* shifted = window + lag;

    // Four independent sums keep the multiply-adds from waiting on each other.
    double sums[4] = {};
    int j = 0;

    for (; j + 4 <= n; j += 4)
        for (int k = 0; k < 4; ++k)
            sums[k] += (double) window[j + k] * (double) shifted[j + k];

    for (; j < n; ++j)
        sums[0] += (double) window[j] * (double) shifted[j];

    return (sums[0] + sums[1]) + (sums[2] + sums[3]);
}

double NormalisedAutocorrelation::denominator (int lag) const
{
    return std::sqrt (head[(size_t) (length - lag)] * tail[(size_t) lag]);
}

} // namespace vux
