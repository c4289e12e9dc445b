// Hostile and damaged files through the reader, the page and the colouring, as the
// viewer reads them. None may crash or hang; each reads what it can.
#include "chordpro/ChordProPageBuilder.h"
#include "chordpro/VXChordProTokenizer.h"
#include "ChordProTestSupport.h"

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <functional>

namespace vux
{
namespace
{
using test::ScopedFolder;

// The fixed seed gives the same bytes on each run, so a failure can be repeated. The size must be
// at least 1, since both fixed positions are written without a check.
juce::MemoryBlock randomBytes (int size)
{
    juce::Random random (24);
    juce::MemoryBlock block ((size_t) size);

    for (size_t i = 0; i < block.getSize(); ++i)
        block[i] = (char) random.nextInt (256);

    // A NUL ends the text as the program reads it: one late, after plenty to read, and
    // none at the start.
    block[block.getSize() * 3 / 4] = 0;
    // Written after the NUL, so it wins even where both land on index 0. The text then opens as a
    // chord.
    block[0] = '[';

    return block;
}

juce::MemoryBlock pngBytes()
{
    juce::Image image (juce::Image::ARGB, 64, 64, true);
    juce::Graphics g (image);
    g.setGradientFill (juce::ColourGradient (juce::Colours::red, 0, 0, juce::Colours::blue, 64, 64, false));
    g.fillAll();

    juce::MemoryOutputStream stream;
    juce::PNGImageFormat().writeImageToStream (image, stream);
    return stream.getMemoryBlock();
}

juce::MemoryBlock textBytes (const std::string& text)
{
    return juce::MemoryBlock (text.data(), text.size());
}

// Counts the tokens the colouring makes of the text by comparing the position before and after
// each call. The loop ends only because the tokenizer stands still at the end of the text.
int tokenCount (const juce::String& text)
{
    juce::CodeDocument document;
    document.replaceAllContent (text);
    VXChordProTokenizer tokenizer;
    juce::CodeDocument::Iterator source (document);
    auto count = 0;

    // As the code editor does: tokens until one consumes nothing.
    for (;;)
    {
        const auto start = source.getPosition();
        tokenizer.readNextToken (source);

        if (source.getPosition() <= start)
            break;

        ++count;
    }

    return count;
}

struct HostileCase
{
    const char* name;
    // Called inside the loop, so a multi-megabyte input exists only while its own case runs.
    std::function<juce::MemoryBlock()> bytes;
    int transpose;
    const char* parseError; // nullptr: whatever the text gives
};

TEST (ChordProHostileInput, ReadWhatTheyCanAndNeverCrash)
{
    // Messages name characters by code: 125 is the closing brace the parser wants, 123 the opening
    // brace it met, 0 the end of the text. With 100,000 braces the first opens a directive and the
    // second already ends the parse.
    const HostileCase cases[] = {
        { "directive open at the end", [] { return textBytes ("[C]la\n{comment: never closed"); }, 0,
          "Expected '125' but saw '0'\n" },
        { "100,000 braces", [] { return textBytes (std::string (100000, '{')); }, 0, "Expected '125' but saw '123'\n" },
        { "5 MB chord", [] { return textBytes ("[G" + std::string (5 << 20, 'x') + "]la"); }, 3, "" },
        { "5 MB chord never closed", [] { return textBytes ("[G" + std::string (5 << 20, ' ')); }, 3, "Unterminated chord" },
        { "20 MB line", [] {
              // Each round adds 26 characters and no line feed, so the result is one line of
              // 20,971,520 characters or slightly more.
              std::string line;
              while (line.size() < (20u << 20))
                  line += "Swing low [D]sweet {c: x} ";
              return textBytes (line); }, 0, "" },
        { "random bytes", [] { return randomBytes (1 << 20); }, 5, nullptr },
        { "PNG named .cho", [] { return pngBytes(); }, 0, nullptr },
    };

    ScopedFolder folder;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = folder / "song.cho";
        const auto bytes = c.bytes();
        ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));

        ChordProAST document;
        ASSERT_TRUE (document.setFile (file.getFullPathName()));
        // Must come before parse, because chords are transposed while they are read.
        document.transpose = c.transpose;

        ::testing::internal::CaptureStdout();
        document.parse();
        const auto output = ::testing::internal::GetCapturedStdout();

        if (c.parseError != nullptr)
        {
            EXPECT_EQ (document.getParseError(), juce::String (c.parseError));
        }

        // Something is printed exactly when an error is kept. This also holds the two cases
        // without a pinned message to a rule.
        EXPECT_EQ (output.empty(), document.getParseError().isEmpty());

        // Both run after a failed parse too: the page is built from whatever the document holds by
        // then, while the colouring needs only the source.
        ChordProPageBuilder::buildBody (document);
        EXPECT_GT (tokenCount (document.source), 0);
    }
}

TEST (ChordProHostileInput, LongInputsKeepTheirContent)
{
    ChordProAST document;
    document.source = "[G" + juce::String::repeatedString ("x", 5 << 20) + "]la";
    document.transpose = 3;
    document.parse();

    ASSERT_EQ (document.lines.size(), 1);
    const auto chord = document.lines[0]->items[0]->getText();
    // G raised by 3 semitones is A#, and the unknown rest of the name is carried along unchanged.
    EXPECT_TRUE (chord.startsWith ("A#xxx"));
    EXPECT_EQ (chord.length(), 3 + (5 << 20)); // A#, the x's and a space

    const auto body = ChordProPageBuilder::makeBody (document);
    EXPECT_NE (body.find ("<span class=lyrics>&#108;&#97;</span>"), std::string::npos);

    // The colouring takes the whole chord as one token.
    juce::CodeDocument code;
    code.replaceAllContent (document.source);
    VXChordProTokenizer tokenizer;
    juce::CodeDocument::Iterator source (code);
    EXPECT_EQ (tokenizer.readNextToken (source), VXChordProTokenizer::tokenType_bracket);
    // The token covers both brackets, the G and 5,242,880 x's.
    EXPECT_EQ (source.getPosition(), 3 + (5 << 20));

    // Only G changes, to A#, so the text grows by one character.
    EXPECT_EQ (ChordProPageBuilder::transposeChordText (document.source, 3, true).length(), document.source.length() + 1);
}

} // namespace
} // namespace vux
