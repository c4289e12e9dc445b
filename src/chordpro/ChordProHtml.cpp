/*
 * Turns text into HTML by appending to a string the caller owns. Text is converted one code point
 * at a time, either to numeric references or with just the markup characters replaced, while
 * appendSpan() and appendDiv() wrap HTML that is already prepared. The two steps meet in the
 * space: text converted with plain "&#32;" references gets them widened to "&nbsp;" once it is
 * wrapped.
 */
#include "chordpro/ChordProHtml.h"

namespace vux
{

namespace
{
// The html view must not point into out: appending may move out's buffer and leave the view
// dangling.
void appendElement (std::string& out, const char* tag, std::string_view html, const juce::String& className)
{
    out += ChordProHtml::openTag (tag, className);

    static constexpr std::string_view space ("&#32;");

    for (;;)
    {
        const auto found = html.find (space);

        if (found == std::string_view::npos)
            break;

        out.append (html.substr (0, found));
        out += "&nbsp;";
        html.remove_prefix (found + space.size());
    }

    out.append (html);
    out += "</";
    out += tag;
    out += ">";
}

void appendEscapedCharacter (std::string& out, ChordProHtml::CodePoint c, bool spacesAsNbsp)
{
    switch (c)
    {
        case '&':  out += "&amp;";  break;
        case '<':  out += "&lt;";   break;
        case '>':  out += "&gt;";   break;
        case '"':  out += "&quot;"; break;
        case '\'': out += "&#39;";  break;
        case ' ':  out += spacesAsNbsp ? "&nbsp;" : " "; break;
        default:   ChordProHtml::appendUTF8 (out, c); break;
    }
}
} // namespace

std::string ChordProHtml::openTag (const char* tag, const juce::String& className)
{
    std::string tagText ("<");
    tagText += tag;

    if (className.isNotEmpty())
    {
        tagText += " class=";
        tagText += className.toRawUTF8();
    }

    return tagText + ">";
}

void ChordProHtml::appendSpan (std::string& out, std::string_view html, const juce::String& className)
{
    appendElement (out, "span", html, className);
}

void ChordProHtml::appendDiv (std::string& out, std::string_view html, const juce::String& className)
{
    appendElement (out, "div", html, className);
}

std::string ChordProHtml::toCharacterReferences (const juce::String& text)
{
    std::string references;
    appendCharacterReferences (references, text, false);
    return references;
}

void ChordProHtml::appendCharacterReferences (std::string& out, const juce::String& text, bool spacesAsNbsp)
{
    // Six bytes for each input byte are enough, so the loop does not regrow the string: an ASCII
    // code takes at most "&#127;", and longer UTF-8 sequences need less per byte.
    out.reserve (out.size() + text.getNumBytesAsUTF8() * 6);

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = (juce::uint32) p.getAndAdvance();

        if (c == ' ' && spacesAsNbsp)
        {
            out += "&nbsp;";
            continue;
        }

        // "&#" + decimal + ";", written backwards into a small buffer.
        char reference[16];
        auto* const end = reference + sizeof (reference);
        auto* start = end;
        *--start = ';';

        // Division yields the lowest digit first, hence the backwards fill: 72 stores ';', '2',
        // '7', and then '#' and '&' go in front. The first condition forces one digit even for 0.
        // Ten digits of a 32-bit value and three signs fit the 16 bytes.
        for (auto value = c; start == end - 1 || value != 0; value /= 10)
            *--start = (char) ('0' + value % 10);

        *--start = '#';
        *--start = '&';
        out.append (start, (size_t) (end - start));
    }
}

void ChordProHtml::appendEscaped (std::string& out, const juce::String& text, bool spacesAsNbsp)
{
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
        appendEscapedCharacter (out, p.getAndAdvance(), spacesAsNbsp);
}

void ChordProHtml::appendEscaped (std::string& out, const CodePoint* begin, const CodePoint* end, bool spacesAsNbsp)
{
    for (auto* p = begin; p != end; ++p)
        appendEscapedCharacter (out, *p, spacesAsNbsp);
}

void ChordProHtml::appendUTF8 (std::string& out, CodePoint c)
{
    // A code point takes at most four bytes, and the length comes from how far the writer moved,
    // so no terminator is needed.
    char bytes[8];
    juce::CharPointer_UTF8 writer (bytes);
    writer.write (c);
    out.append (bytes, (size_t) (writer.getAddress() - bytes));
}

} // namespace vux
