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

/** Every shown window whose title matches the pattern, as xdotool finds them now. Only the
    ids: a window that goes while xdotool looks (a web view's page process makes and drops
    some) has it print an X error among them. */
inline juce::StringArray findWindows (const juce::String& titlePattern)
{
    juce::StringArray ids;

    for (const auto& line : juce::StringArray::fromLines (runTool ({ "xdotool", "search", "--onlyvisible", "--name", titlePattern })))
        if (line.isNotEmpty() && line.containsOnly ("0123456789"))
            ids.add (line);

    return ids;
}

/** The first shown window whose title matches the pattern, as xdotool finds it; empty when
    none shows within the time. */
inline juce::String findWindow (const juce::String& titlePattern, int timeoutMilliseconds = 60000)
{
    juce::String id;
    waitFor ([&]
    {
        id = findWindows (titlePattern)[0];
        return id.isNotEmpty();
    }, timeoutMilliseconds);
    return id;
}

/** Every shown window with its title and process, and the window with the focus: what a
    failure message says about the display. */
inline juce::String describeWindows()
{
    juce::String text;

    for (const auto& id : juce::StringArray::fromLines (runTool ({ "xdotool", "search", "--onlyvisible", "--name", "." })))
        if (id.isNotEmpty())
            text << id << " [" << runTool ({ "xdotool", "getwindowname", id }) << "] pid "
                 << runTool ({ "xdotool", "getwindowpid", id }) << "\n";

    return text + "focus: " + runTool ({ "xdotool", "getwindowfocus" });
}

/** Gives the window the keyboard focus and presses the keys there, as a user would. A key
    whose effect the next one needs is pressed alone, and the test waits for that effect. */
inline void pressKeys (const juce::String& windowId, const juce::StringArray& keys)
{
    runTool ({ "xdotool", "windowfocus", "--sync", windowId });

    for (const auto& key : keys)
        runTool ({ "xdotool", "key", "--clearmodifiers", key });
}

/** Types the text into whatever has the keyboard focus, a key every `delayMilliseconds`, as
    a user would. */
inline void typeText (const juce::String& text, int delayMilliseconds = 40)
{
    runTool ({ "xdotool", "type", "--delay", juce::String (delayMilliseconds), text });
}

/** Where the window is on the screen. */
inline juce::Rectangle<int> windowArea (const juce::String& windowId)
{
    juce::StringPairArray values;

    for (const auto& line : juce::StringArray::fromLines (runTool ({ "xdotool", "getwindowgeometry", "--shell", windowId })))
        values.set (line.upToFirstOccurrenceOf ("=", false, false), line.fromFirstOccurrenceOf ("=", false, false));

    return { values["X"].getIntValue(), values["Y"].getIntValue(), values["WIDTH"].getIntValue(), values["HEIGHT"].getIntValue() };
}

/** The share of pixels that are the same in two pictures of one size; 0 for pictures of
    different sizes. */
inline double sharePixelsAlike (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds() || a.getBounds().isEmpty())
        return 0.0;

    // Pixel by pixel through the bitmaps: the waits compare whole windows many times over.
    const auto first = a.convertedToFormat (juce::Image::ARGB), second = b.convertedToFormat (juce::Image::ARGB);
    const juce::Image::BitmapData pixelsA (first, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData pixelsB (second, juce::Image::BitmapData::readOnly);
    int alike = 0;

    for (int y = 0; y < a.getHeight(); ++y)
    {
        const auto* rowA = reinterpret_cast<const juce::uint32*> (pixelsA.getLinePointer (y));
        const auto* rowB = reinterpret_cast<const juce::uint32*> (pixelsB.getLinePointer (y));

        for (int x = 0; x < a.getWidth(); ++x)
            alike += rowA[x] == rowB[x] ? 1 : 0;
    }

    return alike / (double) (a.getWidth() * a.getHeight());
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
