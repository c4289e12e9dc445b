/*
 * Checks how the chord sheet tokenizer cuts text into coloured runs. The helper tokenise() drives
 * it over a code document and collects each token's text and type, which a table of cases
 * compares. The other tests call the tokenizer directly, for an empty document and for its colour
 * scheme. The type numbers in the table are positions in that scheme: 1 identifier, 2 curly brace,
 * 3 bracket.
 */
#include "chordpro/VXChordProTokenizer.h"

#include <gtest/gtest.h>

namespace vux
{
namespace
{
using Token = std::pair<std::string, int>;

/** Splits a document into its tokens as the code editor does, each with its text. */
std::vector<Token> tokenise (const juce::String& text)
{
    juce::CodeDocument document;
    document.replaceAllContent (text);

    VXChordProTokenizer tokenizer;
    juce::CodeDocument::Iterator source (document);
    std::vector<Token> tokens;

    // As the code editor does: tokens until one consumes nothing. Each token is shown
    // without the white space skipped before it.
    for (;;)
    {
        // A copy, so skipping white space here does not move the real iterator.
        auto tokenStart = source;
        tokenStart.skipWhitespace();
        const auto start = source.getPosition();
        const auto type = tokenizer.readNextToken (source);

        // The tokenizer returns a type even at the end of the text, so only a position that stands
        // still can end the loop.
        if (source.getPosition() <= start)
            break;

        tokens.emplace_back (text.substring (tokenStart.getPosition(), source.getPosition()).toStdString(), type);
    }

    return tokens;
}

TEST (ChordProTokenizer, BracketsAndBracesColourTheirRuns)
{
    // The opening character sets the type, and the run ends after the first "]", "}", CR or LF,
    // whichever comes. So "[Am}" is one bracket run, and "{c: see [G]" stops at the "]", leaving
    // "}" as a token of its own.
    const std::pair<const char*, std::vector<Token>> cases[] = {
        { "[C]la", { { "[C]", 3 }, { "l", 1 }, { "a", 1 } } },
        { "{soc}", { { "{soc}", 2 } } },
        { "{c: see [G]}", { { "{c: see [G]", 2 }, { "}", 2 } } },
        { "[G\nla", { { "[G\n", 3 }, { "l", 1 }, { "a", 1 } } },
        { "{title: x\r\n]", { { "{title: x\r", 2 }, { "]", 3 } } },
        { "[Am}x]", { { "[Am}", 3 }, { "x", 1 }, { "]", 3 } } },
        { "  [", { { "[", 3 } } },
    };

    for (const auto& [text, tokens] : cases)
        EXPECT_EQ (tokenise (text), tokens) << text;
}

TEST (ChordProTokenizer, EmptyDocumentGivesAnIdentifierConsumingNothing)
{
    juce::CodeDocument document;
    VXChordProTokenizer tokenizer;
    juce::CodeDocument::Iterator source (document);

    EXPECT_EQ (tokenizer.readNextToken (source), VXChordProTokenizer::tokenType_identifier);
    EXPECT_EQ (source.getPosition(), 0);
    EXPECT_TRUE (source.isEOF());
}

TEST (ChordProTokenizer, ColourSchemeNamesTheFourTypes)
{
    VXChordProTokenizer tokenizer;
    const auto scheme = tokenizer.getDefaultColourScheme();

    ASSERT_EQ (scheme.types.size(), 4);
    const std::pair<const char*, juce::uint32> expected[] = {
        { "Error", 0xffcc0000 }, { "Identifier", 0xff000000 }, { "Curly Brace", 0xff00008b }, { "Bracket", 0xff8b0000 }
    };

    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (scheme.types.getReference (i).name, expected[i].first);
        EXPECT_EQ (scheme.types.getReference (i).colour.getARGB(), expected[i].second);
    }
}

} // namespace
} // namespace vux
