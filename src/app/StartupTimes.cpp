/*
 * Keeps the milestones already printed in a static list and reads the environment variable on the
 * first call only, so setting it later changes nothing.
 */
#include "app/StartupTimes.h"

#include <juce_core/juce_core.h>

#include <cstdio>

namespace vux
{

void reportStartupMilestone (const char* what)
{
    static const bool wanted = juce::SystemStats::getEnvironmentVariable ("VUX_REPORT_STARTUP", {}).isNotEmpty();
    static juce::StringArray reported;

    if (! wanted || reported.contains (what))
        return;

    reported.add (what);
    std::fprintf (stderr, "startup: %s %lld\n", what, (long long) juce::Time::currentTimeMillis());
    std::fflush (stderr);
}

} // namespace vux
