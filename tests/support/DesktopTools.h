#pragma once

#include "support/AppProcess.h"

#include <juce_graphics/juce_graphics.h>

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

/** The first shown window whose title matches the pattern, as xdotool finds it; empty when
    none shows within the time. */
inline juce::String findWindow (const juce::String& titlePattern, int timeoutMilliseconds = 60000)
{
    juce::String id;
    waitFor ([&]
    {
        id = runTool ({ "xdotool", "search", "--onlyvisible", "--name", titlePattern }).upToFirstOccurrenceOf ("\n", false, false);
        return id.isNotEmpty();
    }, timeoutMilliseconds);
    return id;
}

/** Where the window is on the screen. */
inline juce::Rectangle<int> windowArea (const juce::String& windowId)
{
    juce::StringPairArray values;

    for (const auto& line : juce::StringArray::fromLines (runTool ({ "xdotool", "getwindowgeometry", "--shell", windowId })))
        values.set (line.upToFirstOccurrenceOf ("=", false, false), line.fromFirstOccurrenceOf ("=", false, false));

    return { values["X"].getIntValue(), values["Y"].getIntValue(), values["WIDTH"].getIntValue(), values["HEIGHT"].getIntValue() };
}

/** The window as a screenshot of the whole screen shows it. The root window always exists,
    so the screenshot never waits for someone to pick a window. */
inline juce::Image screenshot (const juce::String& windowId, const juce::File& file)
{
    const auto area = windowArea (windowId);
    runTool ({ "import", "-silent", "-window", "root", file.getFullPathName() });
    const auto screen = juce::ImageFileFormat::loadFrom (file);

    if (! screen.isValid() || area.isEmpty() || ! screen.getBounds().contains (area))
        return {};

    return screen.getClippedImage (area).createCopy();
}

} // namespace vux::test
