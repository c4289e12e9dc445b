#pragma once

#include <juce_core/juce_core.h>

#include <string>
#include <string_view>

namespace vux
{

/** Writing the lyrics viewer's files: UTF-8 without a byte-order mark, with CR LF line
    ends, either replacing a song file in one step or creating a page file that did not
    exist before.
*/
struct ChordProTextFile
{
    /** Every LF not already after a CR written as CR LF; lone CRs and CR LF pairs stay. */
    static std::string withWindowsLineEnds (std::string_view utf8);

    /** The same, appended to some text (a CR at its end counts for a LF at the start). */
    static void appendWithWindowsLineEnds (std::string& out, std::string_view utf8);

    /** Replaces a file's contents with the text (CR LF line ends): the text goes into a
        temporary file beside the target, which is then renamed over it, so a failure never
        leaves half a file. A file without any write permission, or one the program may not
        write, is left alone. A link is followed and the file it names is replaced. */
    static juce::Result replaceContents (const juce::File& target, const juce::String& text);

    /** Writes the text to a file that may not exist yet. An existing one is replaced as by
        replaceContents; a new one is made only in a folder that has write permission (looked
        at as there), and is removed again when the text could not be written to it. */
    static juce::Result writeTo (const juce::File& target, const juce::String& text);

    /** Creates a file that must not exist yet (nor be a link) and writes the bytes to it,
        readable by the user alone. Fails with errorCode EEXIST when the name is taken. */
    static juce::Result createExclusively (const juce::File& file, std::string_view bytes, int* errorCode = nullptr);

    ChordProTextFile() = delete;
};

} // namespace vux
