#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vux
{

/** Texts that name things the way this platform does: keys as its menus name them, and
    sizes in its units. Every user-visible text that names a key or a size goes through here,
    so none of them can name another system's keys. */
struct PlatformText
{
    /** A key with its modifiers, as the menus show it but compact: "Ctrl+P",
        "Ctrl+Shift+Space". The command modifier reads as this platform's key for it. */
    static juce::String describeKeyPress (const juce::KeyPress& key);

    /** The name of one modifier key: "Ctrl" (which stands for the command key here), "Shift"
        or "Alt". */
    static juce::String describeModifierKey (juce::ModifierKeys::Flags modifier);

    /** A size in decimal units, to the nearest tenth without trailing zeros: "0 MB",
        "11.5 MB", "24.9 GB". Below a megabyte it still reads in megabytes, since the sizes
        shown are those of recordings and disks. */
    static juce::String describeSize (double bytes);

    /** Whole gigabytes, rounded down: "12 GB". */
    static juce::String describeWholeGigabytes (juce::int64 bytes);
};

} // namespace vux
