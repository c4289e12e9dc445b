#pragma once

#include <juce_core/juce_core.h>

namespace vux
{

/** Replaces a document on disk (a show, a rackspace, a song file) in one step.

    The new contents go into one temporary file beside the target, which is then renamed
    over it: a crash, a kill or a full disk leaves the old file whole. The temporary file's
    name is the target's own with a dot before and ".saving" after it (".Gig.vux.saving"):
    hidden, and never taken for a document by a file chooser or a folder listing. A program
    killed while writing leaves at most that one file, which the next save of the document,
    or the next load of it, removes.

    A target without any write permission (chmod a-w) is refused even where the system
    would let the program replace it (a folder it may write to, or the superuser), as the
    lyrics editor refuses one: the user made it read-only. A link is followed, and the
    file it names is replaced; the new file keeps the old one's permissions.
*/
struct FileReplacement
{
    /** Where a replacement of `target` writes first. */
    static juce::File temporaryFor (const juce::File& target);

    /** Writes the element to `target` through the temporary file. Fails, leaving the target
        as it was, when it is read-only or the file cannot be written or renamed. */
    static juce::Result replaceWithXml (const juce::File& target, const juce::XmlElement& element,
                                        const juce::XmlElement::TextFormat& format);

    /** True when `target` exists and has no write permission, or the program may not
        write it. */
    static bool isReadOnly (const juce::File& target);

    /** Removes what a replacement of `target` that was cut short left beside it. */
    static void removeLeftoverOf (const juce::File& target);

    /** The message of a refused read-only target, the lyrics editor's words. */
    static juce::String describeReadOnly (const juce::File& target);

    FileReplacement() = delete;
};

} // namespace vux
