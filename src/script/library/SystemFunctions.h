#pragma once

#include "script/library/SystemFunctionInfo.h"

#include <juce_core/juce_core.h>

namespace vux
{

/** The built-in functions of the application around the script: modifier keys, printing to
    the script log, panic, tempo, play head, recording, transpose, metronome, notifications
    and the window title, shell commands, tap tempo, the log and script editor windows, and
    the clocks. */
class SystemFunctions
{
public:
    static const SystemFunctionTable& getTable();

    /** The monotonic clock in milliseconds since the computer started, as TimeNow and
        TimeSinceStartup read it; null restores the system's. Tests set their own. */
    using Clock = double (*)();
    static void setMonotonicClock (Clock clock) noexcept;

    /** A time in milliseconds of the monotonic clock as the 32-bit TimeNow gives it: to the
        nearest millisecond, wrapping past 2^31. */
    static int toTimeNow (double milliseconds) noexcept;

    /** A wall-clock time in milliseconds formatted in local time with strftime's conversions;
        the time 0 for one that is not a number or lies beyond any date. */
    static juce::String formatTime (double milliseconds, const juce::String& format);

    /** The most ShellEx keeps of a command's output; the rest is not read. */
    static constexpr int maxShellOutputBytes = 1 << 20;

    /** Bytes as UTF-8 text, a malformed sequence becoming U+FFFD. */
    static juce::String decodeUTF8 (const char* data, size_t size);
};

} // namespace vux
