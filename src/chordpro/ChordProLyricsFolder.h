#pragma once

#include <juce_core/juce_core.h>

namespace vux
{

/** Where the lyrics files of songs may lie: the lyrics folder and its sub-folders.

    A song names its file by a path relative to the folder ("/Ballads/Night.pro"), and that
    text comes from a show file, so it is resolved to a real path (links and ".." taken
    apart) and only used when the result still lies inside the folder. The folder's own
    real path is compared whole, component by component, so that a sibling folder whose
    name merely begins with the same characters never counts as inside.
*/
struct ChordProLyricsFolder
{
    /** The path with links, "." and ".." resolved; for a path that does not exist yet, its
        nearest existing parent is resolved and the rest appended. */
    static juce::String getCanonicalPath (const juce::File& file);

    /** True when the file (existing or not) lies inside the folder or one of its
        sub-folders, comparing real paths. */
    static bool contains (const juce::File& folder, const juce::File& file);

    /** The existing file that a song's reference names inside the folder; none when the
        reference is empty, names nothing, a folder, or a place outside the folder. */
    static juce::File resolveReference (const juce::File& folder, const juce::String& reference);

    /** What a song stores for a file inside the folder: its path after the folder's path,
        beginning with "/". */
    static juce::String makeReference (const juce::File& folder, const juce::File& file);

    ChordProLyricsFolder() = delete;
};

} // namespace vux
