#pragma once

#include <juce_core/juce_core.h>

#include <complex>
#include <memory>
#include <vector>

namespace juce::dsp
{
class FFT;
}

namespace vux
{

/** The normalised autocorrelation of a window of samples over a range of lags: for each lag,
    the sum of x[j]·x[j + lag] over the part where the window and its shifted copy overlap,
    divided by the square root of the product of the two parts' energies (0 where either
    part is silent).

    compute() finds every lag at once from one forward and one inverse FFT, in float, each a
    complex transform of half the padded window's length (lags whose overlapping parts hold
    almost none of the window's energy are summed directly, as the transform's rounding would
    swamp them); exactAt() sums a single lag directly in double, for the few values whose last
    digits decide a result. The transform and the buffers are kept between calls, so once
    they fit the longest window seen, a call allocates nothing of its own.
*/
class NormalisedAutocorrelation
{
public:
    NormalisedAutocorrelation();
    ~NormalisedAutocorrelation();

    /** The values of lags first..last of a window of `length` samples, indexed by lag (those
        below `first` are 0); 1 <= first <= last < length. Valid until the next call. */
    const std::vector<double>& compute (const float* window, int length, int first, int last);

    /** One lag of the window last given to compute() (the same samples), summed directly. */
    double exactAt (const float* window, int lag) const;

private:
    /** Below this share of the window's energy a lag's denominator gets a direct sum. */
    static constexpr double directBelow = 1.0e-2;

    using Complex = std::complex<float>;

    void prepare (int length, int last);
    void transformToCorrelation (const float* window);
    double directSum (const float* window, int lag) const;
    double denominator (int lag) const;

    std::unique_ptr<juce::dsp::FFT> fft;
    std::vector<Complex> packed, spectrum, twiddles;
    std::vector<float> power;
    std::vector<double> values;
    std::vector<double> head, tail;   // the energy of the samples before an index, and from it on
    int length = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NormalisedAutocorrelation)
};

} // namespace vux
