/*
 * Cuts the text into tokens for the editor to colour, one per call, by looking at the first
 * character after any whitespace. A bracket or brace takes its contents along, and other
 * characters go one at a time.
 */
#include "chordpro/VXChordProTokenizer.h"

namespace vux
{

int VXChordProTokenizer::readNextToken (juce::CodeDocument::Iterator& source)
{
    source.skipWhitespace();

    switch (source.peekNextChar())
    {
        case 0:
            return tokenType_identifier;

        case '[':
            source.skip();
            readUntilClosed (source, ']', '}');
            return tokenType_bracket;

        case ']':
            source.skip();
            return tokenType_bracket;

        case '{':
            source.skip();
            readUntilClosed (source, '}', ']');
            return tokenType_curlyBrace;

        case '}':
            source.skip();
            return tokenType_curlyBrace;

        default:
            source.skip();
            return tokenType_identifier;
    }
}

void VXChordProTokenizer::readUntilClosed (juce::CodeDocument::Iterator& source, juce::juce_wchar closing, juce::juce_wchar otherClosing)
{
    for (;;)
    {
        const auto c = source.nextChar();

        // A line break ends the token too, so an unclosed "[Am" colours only its own line. Zero is
        // the end of the document.
        if (c == 0 || c == closing || c == otherClosing || c == '\n' || c == '\r')
            return;
    }
}

juce::CodeEditorComponent::ColourScheme VXChordProTokenizer::getDefaultColourScheme()
{
    juce::CodeEditorComponent::ColourScheme scheme;
    // The editor uses the token type as an index into this list, so the entries must keep the
    // order of TokenType.
    scheme.set ("Error",       juce::Colour (0xffcc0000));
    scheme.set ("Identifier",  juce::Colour (0xff000000));
    scheme.set ("Curly Brace", juce::Colour (0xff00008b));
    scheme.set ("Bracket",     juce::Colour (0xff8b0000));
    return scheme;
}

} // namespace vux
