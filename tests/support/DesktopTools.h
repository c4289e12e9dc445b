#pragma once

#include "support/AppProcess.h"

#include <juce_core/juce_core.h>

namespace vux::test
{

/** Runs a tool to its end, for 30 s at the most; its standard output. */
inline juce::String runTool (const juce::StringArray& command)
{
    juce::ChildProcess process;

    if (! process.start (command))
        return {};

    if (! process.waitForProcessToFinish (30000))
    {
        process.kill();
        return {};
    }

    return process.readAllProcessOutput().trim();
}

/** The first shown window whose title holds the text and that is at least that wide, as
    xdotool finds it; empty when none appears within a minute. */
inline juce::String findShownWindow (const juce::String& title, int minimumWidth = 0)
{
    juce::String found;

    waitFor ([&]
    {
        for (const auto& id : juce::StringArray::fromLines (runTool ({ "xdotool", "search", "--onlyvisible", "--name", title })))
        {
            const auto geometry = runTool ({ "xdotool", "getwindowgeometry", "--shell", id });

            if (id.isNotEmpty() && geometry.fromFirstOccurrenceOf ("WIDTH=", false, false).getIntValue() >= minimumWidth)
            {
                found = id;
                return true;
            }
        }

        return false;
    }, 60000);

    return found;
}

} // namespace vux::test
