#pragma once

namespace vux
{

/** A tempo and time signature as songs carry them, with the checks that keep a value the
    play head cannot use (a tempo of 0, a beat unit of 3) from ever reaching it.
*/
struct SongTime
{
    float bpm = 120.0f;
    int sigNum = 4;
    int sigDen = 4;

    static constexpr float minimumBpm = 20.0f;
    static constexpr float maximumBpm = 999.0f;

    static bool isValidBpm (float value) noexcept         { return value >= minimumBpm && value <= maximumBpm; }
    static bool isValidNumerator (int value) noexcept     { return value >= 1 && value <= 128; }
    static bool isValidDenominator (int value) noexcept   { return value >= 1 && value <= 128 && (value & (value - 1)) == 0; }

    /** Each value that fails its check replaced by the fallback's value. */
    SongTime orElse (const SongTime& fallback) const noexcept
    {
        return { isValidBpm (bpm) ? bpm : fallback.bpm,
                 isValidNumerator (sigNum) ? sigNum : fallback.sigNum,
                 isValidDenominator (sigDen) ? sigDen : fallback.sigDen };
    }
};

} // namespace vux
