#pragma once

#include <juce_core/juce_core.h>

#include <sched.h>
#include <unistd.h>

namespace vux::bench
{

/** The time the machine under this one took from the CPUs the process may run on (the
    "steal" of /proc/stat), in milliseconds since boot: while it does, nothing here runs,
    whatever its priority. The difference over a run says how much of a late block was the
    host's. */
inline double stolenMilliseconds()
{
    cpu_set_t allowed;
    CPU_ZERO (&allowed);
    sched_getaffinity (0, sizeof (allowed), &allowed);
    juce::StringArray lines;
    lines.addLines (juce::File ("/proc/stat").loadFileAsString());
    double ticks = 0.0;

    for (const auto& line : lines)
    {
        const auto fields = juce::StringArray::fromTokens (line, false);

        if (fields[0].startsWith ("cpu") && fields[0].length() > 3 && CPU_ISSET (fields[0].substring (3).getIntValue(), &allowed))
            ticks += fields[8].getDoubleValue();
    }

    return ticks * 1000.0 / (double) sysconf (_SC_CLK_TCK);
}

} // namespace vux::bench
