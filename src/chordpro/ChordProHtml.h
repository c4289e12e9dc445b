#pragma once

#include <juce_core/juce_core.h>

#include <string>
#include <string_view>

namespace vux
{

/** The small pieces the lyrics page is built from. Output is UTF-8 in a std::string, so a
    page of any size is built in linear time.

    Text taken from a file goes through toCharacterReferences() or appendEscaped() and so
    never becomes markup; include snippets are the one place where a file's own markup is
    written as it stands.
*/
struct ChordProHtml
{
    using CodePoint = juce::juce_wchar;

    /** "<" + tag, then " class=" + className when it is not empty, then ">". Class names
        come from the program or from directive names (letters, "_" and "-"), never quoted. */
    static std::string openTag (const char* tag, const juce::String& className);

    /** Appends a span holding some HTML, with every "&#32;" in it written as "&nbsp;". */
    static void appendSpan (std::string& out, std::string_view html, const juce::String& className);

    /** The same with a div. */
    static void appendDiv (std::string& out, std::string_view html, const juce::String& className);

    /** Every code point as a decimal character reference ("&#72;"), spaces and line breaks
        included. */
    static std::string toCharacterReferences (const juce::String& text);

    /** Appends the character references of a text; with spacesAsNbsp a space is written
        as "&nbsp;" in place of "&#32;", as a span or div would show it. */
    static void appendCharacterReferences (std::string& out, const juce::String& text, bool spacesAsNbsp);

    /** Appends text so that it shows as itself: &, <, >, " and ' become character
        references (the result may stand between tags or inside a quoted attribute), and
        with spacesAsNbsp every space becomes "&nbsp;". */
    static void appendEscaped (std::string& out, const juce::String& text, bool spacesAsNbsp);
    static void appendEscaped (std::string& out, const CodePoint* begin, const CodePoint* end, bool spacesAsNbsp);

    /** Appends one code point as UTF-8. */
    static void appendUTF8 (std::string& out, CodePoint c);

    ChordProHtml() = delete;
};

} // namespace vux
