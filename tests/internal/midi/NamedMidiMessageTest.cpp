// The text form of named MIDI messages that song parts send: items, names, the three message
// forms, and the errors, including the items that would give damaged messages.
#include "MidiBlockTestSupport.h"

#include "internal/midi/NamedMidiMessage.h"

namespace vux
{
namespace
{
/** "name=bytes; name=bytes" for a list, or "error" followed by the error text. */
juce::String parse (const juce::String& text)
{
    juce::String error;
    juce::Array<NamedMidiMessage> messages;
    parseMidiMessageList (error, text, messages, ",;");

    juce::StringArray read;

    for (const auto& named : messages)
        read.add (named.name + "=" + test::hexOf (named.message));

    return read.joinIntoString ("; ") + (error.isNotEmpty() ? "|error " + error : juce::String());
}

TEST (NamedMidiMessageText, ReadsTheFormsAndReportsTheFirstBadItem)
{
    const std::pair<const char*, const char*> cases[] = {
        { "Synth: 0x90 60 100", "Synth=90 3C 64" },
        { "Synth: 0x90 60 100, 0x80 60 0", "Synth=90 3C 64; Synth=80 3C 00" },
        { "144 60 100", "|error Error: no Midi Block defined before 144 60 100" },
        { "A: 0xC0 5 9", "A=C0 05" },
        { "A: 0x90 60", "A=90 3C 00" },
        { "A: 90 60 100", "|error Error in A: 90 60 100" },
        { "A: x90 200 1", "|error Error in A: x90 200 1" },
        { "A: 400 60 100", "|error Error in A: 400 60 100" },
        { "A: xF0 x41 16 xF7", "A=F0 41 10 F7" },
        { "A: xF0 xF7", "A=F0 F7" },
        { "A: xF8", "A=F8" },
        { "A: xF2 1 2 3", "|error Error in A: xF2 1 2 3" },
        { "A: 0X90 60 100", "|error Invalid message: A: 0X90 60 100" },
        { "A: xF8;", "A=F8|error Invalid message: " },
        { "", "" },
        { "My Synth (2): xB0 7 127", "My Synth (2)=B0 07 7F" },
        { "A: xB0 7 1, B: xC0 2, xC0 3", "A=B0 07 01; B=C0 02; B=C0 03" },
        { "A: xB0 7 1, B: xC0 2; x: xF7", "A=B0 07 01; B=C0 02|error Invalid message: x: xF7" },
        { "A: 0xE0 0 64, 0xD0 99", "A=E0 00 40; A=D0 63" },
    };

    for (const auto& [text, expected] : cases)
        EXPECT_EQ (parse (text), juce::String (expected)) << text;
}

TEST (NamedMidiMessageText, ItemsThatWouldMakeDamagedMessagesAreErrors)
{
    const std::pair<juce::String, const char*> cases[] = {
        // Data bytes of a system exclusive message stay below 0x80, in hex or in decimal.
        { "A: xF0 x80 xF7", "|error Error in A: xF0 x80 xF7" },
        { "A: xF0 x41 200 xF7", "|error Error in A: xF0 x41 200 xF7" },
        // A system message has no more bytes than its status takes.
        { "A: xF8 1", "|error Error in A: xF8 1" },
        { "A: xF1 1 2", "|error Error in A: xF1 1 2" },
        { "A: xF2 1 2", "A=F2 01 02" },
        { "A: xF3 200", "|error Error in A: xF3 200" },
        // A number too long for any byte never wraps round into range.
        { "A: 4294967440 60 100", "|error Error in A: 4294967440 60 100" },
        // Spaces between bytes are only separators.
        { "A: xF0  x41   x42 xF7", "A=F0 41 42 F7" },
    };

    for (const auto& [text, expected] : cases)
        EXPECT_EQ (parse (text), juce::String (expected)) << text;

    // An item longer than 1000 characters is refused before any pattern looks at it; the
    // messages before it are kept.
    const auto longItem = "A: xF0" + juce::String::repeatedString (" x01", 300) + " xF7";
    EXPECT_EQ (parse ("B: xF8, " + longItem), "B=F8|error Error in " + longItem);

    const auto justFits = "A: xF0" + juce::String::repeatedString (" x01", 247) + " xF7";
    ASSERT_LE (justFits.length(), maxMidiMessageItemLength);
    EXPECT_TRUE (parse (justFits).startsWith ("A=F0 01 01")) << "a long but allowed item reads whole";
}

TEST (NamedMidiMessageText, DamagedTextGivesAnErrorAndNothingElse)
{
    // Bytes that are no UTF-8 (a damaged file): once they crashed the class library's
    // splitting of the text.
    const char damaged[] = { '\x0c', '\xf0', '\xd0', '\x0c', 'F', '7', ';', '\xac' };
    const auto text = juce::String::fromUTF8 (damaged, (int) sizeof (damaged));
    EXPECT_TRUE (parse (text).startsWith ("|error Invalid message: ")) << parse (text);

    // Any white space the patterns accept separates bytes; once a form feed glued two
    // numbers into a status byte below 0x80.
    EXPECT_EQ (parse ("A: xF2\x0c\x0c" "1"), "A=F2 01");
    EXPECT_EQ (parse ("A: xF0\x0bx41\x0c" "16 xF7"), "A=F0 41 10 F7");
}

} // namespace
} // namespace vux
