// Text bytes from outside become strings without ever being read past their end: UTF-8 as
// it stands, byte-order marks honoured; other bytes as Latin-1 one by one, or a whole text
// file as Windows-1252 as the class library reads any text file.
#include "app/GuardedXmlReader.h"
#include "app/MidiMessageText.h"
#include "app/Utf8Text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vux
{
namespace
{
juce::String utf8 (const char* text) { return juce::String (juce::CharPointer_UTF8 (text)); }

TEST (Utf8Text, BytesBecomeTheTextTheyMean)
{
    struct Case
    {
        const char* what;
        std::string bytes;
        const char* expected;
    };

    const Case cases[] = {
        { "empty", "", "" },
        { "ASCII", "F0 41 F7", "F0 41 F7" },
        { "UTF-8", "Gr\xc3\xbc\xc3\x9f" "e", "Gr\xc3\xbc\xc3\x9f" "e" },
        { "byte-order mark and UTF-8", "\xef\xbb\xbf" "\xc3\xa9t\xc3\xa9", "\xc3\xa9t\xc3\xa9" },
        { "byte-order mark alone", "\xef\xbb\xbf", "" },
        { "two byte-order marks alone", "\xef\xbb\xbf\xef\xbb\xbf", "" },
        { "two byte-order marks and text", "\xef\xbb\xbf\xef\xbb\xbfx", "x" },
        { "Windows-1252", "caf\xe9", "caf\xc3\xa9" },
        { "cut short at the end", "ab\xe2\x82", "ab\xc3\xa2\xe2\x80\x9a" },
        { "four-byte lead alone", "\xf0", "\xc3\xb0" },
        { "lone continuation", "\x80x", "\xe2\x82\xacx" },
        { "UTF-16 little-endian", std::string ("\xff\xfe" "A\0B\0", 6), "AB" },
        { "UTF-16 big-endian", std::string ("\xfe\xff\0A\0B", 6), "AB" },
        { "UTF-16 after a UTF-8 mark", std::string ("\xef\xbb\xbf\xfe\xff\0A\0B", 9), "AB" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (Utf8Text::fromData (c.bytes.data(), c.bytes.size()), utf8 (c.expected)) << c.what;

    // Texts inside a larger whole (a MIDI event, a string constant): byte by byte.
    EXPECT_EQ (Utf8Text::toString ("ab\xe2\x82", 4), utf8 ("ab\xc3\xa2\xc2\x82"));
    EXPECT_EQ (Utf8Text::toString ("\x80\xc3\xa9", 3), utf8 ("\xc2\x80\xc3\xa9"));

    EXPECT_TRUE (Utf8Text::isWellFormed ("Gr\xc3\xbc\xc3\x9f" "e", 7));
    EXPECT_FALSE (Utf8Text::isWellFormed ("ab\xe2\x82", 4));
    EXPECT_FALSE (Utf8Text::isWellFormed ("\xc0\x80", 2)) << "an overlong zero";
}

TEST (Utf8Text, TextMadeFromUtf8BytesOneCharacterEachIsReadAgainAsUtf8)
{
    /** What the class library's 8-bit constructor makes of the bytes. */
    const auto byteByByte = [] (const char* bytes) { return juce::String (juce::CharPointer_ASCII (bytes)); };

    struct Case { const char* what; juce::String text; juce::String expected; };
    const Case cases[] {
        { "a two-byte letter", byteByByte ("\xce\xbc-Law Compressor"), utf8 ("\xce\xbc-Law Compressor") },
        { "three- and four-byte sequences", byteByByte ("\xe2\x82\xac \xf0\x9f\x8e\xb9"), utf8 ("\xe2\x82\xac \xf0\x9f\x8e\xb9") },
        { "plain ASCII", "Fast Lookahead limiter", "Fast Lookahead limiter" },
        { "already right", utf8 ("\xce\xbc-Law Compressor"), utf8 ("\xce\xbc-Law Compressor") },
        { "a real Latin-1 name", byteByByte ("Caf\xe9"), utf8 ("Caf\xc3\xa9") },
        { "a sequence cut short", byteByByte ("ab\xe2\x82"), byteByByte ("ab\xe2\x82") },
        { "empty", {}, {} },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (Utf8Text::fromMisreadBytes (c.text), c.expected) << c.what;
        EXPECT_EQ (Utf8Text::fromMisreadBytes (Utf8Text::fromMisreadBytes (c.text)), c.expected) << c.what << ", twice";
    }
}

TEST (Utf8Text, AFileThatIsOnlyAByteOrderMarkIsEmptyText)
{
    // Found by fuzzing: the class library's own reading looked a byte past these three bytes.
    const juce::File fixture (VUX_TEST_SOURCE_DIR "/fixtures/fuzz/text-byte-order-mark-only.txt");
    juce::MemoryBlock bytes;
    ASSERT_TRUE (fixture.loadFileAsData (bytes));
    ASSERT_EQ (bytes.getSize(), 3u);

    // Copied to a block of its own size, so a read past the end is caught by the sanitizers.
    const auto* begin = static_cast<const char*> (bytes.getData());
    const std::vector<char> exact (begin, begin + bytes.getSize());
    const auto text = Utf8Text::fromData (exact.data(), exact.size());
    EXPECT_TRUE (text.isEmpty());
    EXPECT_FALSE (createSysexFromHex (text).has_value());

    juce::String problem;
    EXPECT_EQ (GuardedXmlReader::parseFile (fixture, &problem), nullptr);
    EXPECT_TRUE (problem.isNotEmpty());
}

} // namespace
} // namespace vux
