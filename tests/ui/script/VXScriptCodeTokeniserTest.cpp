// How script text is split into coloured tokens.
#include "ui/script/VXScriptCodeTokeniser.h"

#include <gtest/gtest.h>

namespace vux
{
namespace
{
using T = VXScriptCodeTokeniser;

/** Every token of the text as "type:text", space separated. */
std::string tokensOf (const juce::String& text)
{
    // Each token's text is what lies between the iterator's positions before and after one
    // readNextToken call, so the result shows both the chosen type and how far the tokeniser read.
    juce::CodeDocument document;
    document.replaceAllContent (text);
    VXScriptCodeTokeniser tokeniser;
    juce::CodeDocument::Iterator source (document);
    juce::StringArray tokens;

    // The bound ends the loop even if the tokeniser stops advancing, so such a failure shows as a
    // wrong string and not as a hang.
    for (int guard = 0; guard < 1000; ++guard)
    {
        // Skipped before the start is taken, so blanks between tokens are not part of the text,
        // and blanks at the end produce no extra token.
        source.skipWhitespace();

        if (source.isEOF())
            break;

        const auto start = source.getPosition();
        const int type = tokeniser.readNextToken (source);
        tokens.add (juce::String (type) + ":" + document.getTextBetween ({ document, start }, { document, source.getPosition() }));
    }

    return tokens.joinIntoString (" ").toStdString();
}

TEST (VXScriptCodeTokeniser, SplitsTextIntoTokensOfTheRightKind)
{
    // The numbers are the token types, in the order of the colour scheme tested below. In "x.y .5"
    // the first dot is punctuation (9), but the second has a digit after it and starts a float
    // (6). A minus joins the digits after it even behind a name, so "a-3" gives 4:a and 5:-3. A
    // number that breaks off, as in "5a" or "1e", gives its digit as an error (0) and the letter
    // as an identifier.
    const struct { const char* text; const char* tokens; } cases[] = {
        { "if If IF Iffy", "2:if 2:If 2:IF 4:Iffy" },
        { "PlayHead externalapplicationcontrolchangemessage and Print", "2:PlayHead 2:externalapplicationcontrolchangemessage 4:and 4:Print" },
        { "C#3 #x", "4:C#3 0:# 4:x" },
        { "x.y .5", "4:x 9:. 4:y 6:.5" },
        { "5a 5u 5L 5f", "0:5 4:a 5:5u 5:5L 6:5f" },
        { "0x1F 0x 010", "5:0x1F 0:0 4:x 5:010" },
        { "-3 a-3 -- -= - x", "5:-3 4:a 5:-3 3:-- 3:-= 3:- 4:x" },
        { "a>>=b <>", "4:a 3:>>= 4:b 3:< 3:>" },
        { "f(a, b[1]); x : y", "4:f 8:( 4:a 9:, 4:b 8:[ 5:1 8:] 8:) 9:; 4:x 9:: 4:y" },
        { "1.5e3 1e 2E-2f", "6:1.5e3 0:1 4:e 6:2E-2f" },
        { "\"a \\\" b\" 'c'", "7:\"a \\\" b\" 7:'c'" },
        { "x // note\ny", "4:x 1:// note 4:y" },
        { "/* a */ b", "1:/* a */ 4:b" },
        { "/*/ still open", "1:/*/ still open" },
        { "\"runs on", "7:\"runs on" },
        { "+= ++ != == % ? ~ && || ^^ $", "3:+= 3:++ 3:!= 3:== 3:% 3:? 3:~ 3:&& 3:|| 3:^^ 0:$" },
        { "_x @y z_1@#", "4:_x 4:@y 4:z_1@#" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (tokensOf (c.text), c.tokens) << c.text;
}

TEST (VXScriptCodeTokeniser, AtTheEndOfTheTextReadsNothing)
{
    juce::CodeDocument document;
    document.replaceAllContent ("   ");
    juce::CodeDocument::Iterator source (document);
    VXScriptCodeTokeniser tokeniser;
    // With only blanks left there is no token to return, so the error type comes back and the
    // iterator ends at the end of the text. A further call there gives the same result.
    EXPECT_EQ (tokeniser.readNextToken (source), T::tokenType_error);
    EXPECT_TRUE (source.isEOF());
    EXPECT_EQ (tokeniser.readNextToken (source), T::tokenType_error);
}

TEST (VXScriptCodeTokeniser, TheColourSchemeHasElevenEntriesInTypeOrder)
{
    VXScriptCodeTokeniser tokeniser;
    const auto scheme = tokeniser.getDefaultColourScheme();

    const struct { const char* name; juce::uint32 colour; } expected[] = {
        { "Error", 0xffcc0000 }, { "Comment", 0xff00aa00 }, { "Keyword", 0xff0000cc }, { "Operator", 0xff225500 },
        { "Identifier", 0xff000000 }, { "Integer", 0xff880000 }, { "Float", 0xff885500 }, { "String", 0xff990099 },
        { "Bracket", 0xff000055 }, { "Punctuation", 0xff004400 }, { "Preprocessor Text", 0xff660000 },
    };

    // Stops the test on a wrong count, before the loop compares by index. The index is the token
    // type, so a swapped pair of entries would colour the wrong tokens.
    ASSERT_EQ (scheme.types.size(), 11);

    for (int i = 0; i < 11; ++i)
    {
        EXPECT_EQ (scheme.types[i].name, expected[i].name);
        EXPECT_EQ (scheme.types[i].colour.getARGB(), expected[i].colour) << expected[i].name;
    }
}

} // namespace
} // namespace vux
