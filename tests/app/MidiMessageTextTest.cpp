/*
 * Checks the texts and numbers made from MIDI messages: a long description for reading, a short
 * one that names a learned control, a 16-bit style code, and a key that stands for the short text.
 * Messages are written as hex strings and built by one helper, so every table row shows the exact
 * bytes. The short text is also read back into device name and key, and both directions must
 * agree. Damaged events, foreign encodings and hand-typed SysEx are covered too.
 */
#include "app/MidiMessageText.h"

#include <gtest/gtest.h>

#include <map>

namespace vux
{
namespace
{
juce::MidiMessage fromHex (const juce::String& hex)
{
    juce::MemoryBlock bytes;
    // Spaces between the bytes are skipped when the hex is read. The message copies the bytes, so
    // the block may go out of scope afterwards.
    bytes.loadFromHexString (hex);
    return juce::MidiMessage (bytes.getData(), (int) bytes.getSize());
}

struct TextCase
{
    const char* bytes;
    const char* longText;
    const char* shortText;
};

TEST (MidiMessageText, LongAndShortDescriptions)
{
    // Some rows worked out: pitch wheel 00 40 is 0 + 64 * 128 = 8192. Tempo 07 A1 20 is 500000
    // microseconds per quarter note, and 60000000 / 500000 = 120 BPM. Time signature 06 03 is 6
    // over 2 to the power of 3, so 6/8. A note-on with velocity 0 reads as a note-off in both
    // texts. In the damaged rows, FF 03 7F 41 declares 127 bytes but holds one, and only that one
    // is shown.
    const TextCase cases[] = {
        { "90 3C 64", "Note on C3 (60) Velocity 100 Channel 1", "Note ON C3, Channel 1" },
        { "90 3C 00", "Note off C3 (60) Velocity 0 Channel 1", "Note OFF C3, Channel 1" },
        { "80 00 40", "Note off C-2 (0) Velocity 64 Channel 1", "Note OFF C-2, Channel 1" },
        { "9F 7F 01", "Note on G8 (127) Velocity 1 Channel 16", "Note ON G8, Channel 16" },
        { "B0 07 64", "CC 7 Volume (coarse): 100 Channel 1", "Controller 7, Channel 1" },
        { "B0 40 7F", "CC 64 Hold Pedal (on/off): 127 Channel 1", "Controller 64, Channel 1" },
        { "B0 03 10", "CC 3: 16 Channel 1", "Controller 3, Channel 1" },
        { "B2 7B 00", "All notes off Channel 3", "Controller 123, Channel 3" },
        { "B0 78 00", "All sound off Channel 1", "Controller 120, Channel 1" },
        { "E0 00 40", "Pitch wheel 8192 Channel 1", "Pitch Wheel, Channel 1" },
        { "C5 0A", "Program change 10 Channel 6", "c5 0a, Channel 6" },
        { "D0 50", "Channel pressure 80 Channel 1", "Aftertouch, Channel 1" },
        { "A0 3C 50", "Polyphonic aftertouch C3: 80 Channel 1", "a0 3c 50, Channel 1" },
        { "F0 7E 7F 06 01 F7", "f0 7e 7f 06 01 f7", "f0 7e 7f 06 01 f7, Channel 0" },
        { "F8", "f8", "f8, Channel 0" },
        { "FF 51 03 07 A1 20", "Meta type 81: Tempo: 120 BPM", "ff 51 03 07 a1 20, Channel 0" },
        { "FF 51 03 06 DD D0", "Meta type 81: Tempo: 133.333 BPM", "ff 51 03 06 dd d0, Channel 0" },
        { "FF 58 04 06 03 18 08", "Meta type 88: Time signature: 6/8", "ff 58 04 06 03 18 08, Channel 0" },
        { "FF 2F 00", "Meta type 47: End of Track:", "ff 2f 00, Channel 0" },
        { "FF 7F 01 00", "Unknown meta event", "ff 7f 01 00, Channel 0" },
        { "FF 00 00", "Meta type 0: Track meta event", "ff 00 00, Channel 0" },
        { "FF 03 04 42 61 73 73", "Meta type 3: Trackname: Bass", "ff 03 04 42 61 73 73, Channel 0" },
        { "FF 05 02 48 69", "Meta type 5: Text: Hi", "ff 05 02 48 69, Channel 0" },
        { "FF 59 02 00 00", "Meta type 89: Key signature", "ff 59 02 00 00, Channel 0" },
        { "FF 54 05 00 00 00 00 00", "Meta type 84: SMPTE Offset event", "ff 54 05 00 00 00 00 00, Channel 0" },
        { "FF 20 01 00", "Meta type 32: Midi Channel prefix assignment event!", "ff 20 01 00, Channel 0" },
        { "FF 20 02 00 00", "Unknown meta event", "ff 20 02 00 00, Channel 0" },
        // Damaged events: declared sizes beyond the end and missing bytes are never read.
        { "FF 03 7F 41", "Meta type 3: Trackname: A", "ff 03 7f 41, Channel 0" },
        { "FF 51 03 07", "Unknown meta event", "ff 51 03 07, Channel 0" },
        { "FF 51 03 00 00 00", "Unknown meta event", "ff 51 03 00 00 00, Channel 0" },
        { "FF 58 04 06 FF 18 08", "Unknown meta event", "ff 58 04 06 ff 18 08, Channel 0" },
    };

    for (const auto& c : cases)
    {
        const auto message = fromHex (c.bytes);
        EXPECT_EQ (getMidiMessageDescription (message), c.longText) << c.bytes;
        // With an empty device name the text starts directly with the description, without the " :
        // " separator.
        EXPECT_EQ (describeMidiMessage ({}, message), c.shortText) << c.bytes;
    }
}

TEST (MidiMessageText, SysExTextIsInCapitalsOthersUnchanged)
{
    EXPECT_EQ (midiMessageToText (fromHex ("F0 7E 7F 06 01 F7")), "F0 7E 7F 06 01 F7");
    EXPECT_EQ (midiMessageToText (fromHex ("90 3C 64")), "Note on C3 (60) Velocity 100 Channel 1");
    // The lower-case letters of the track name show that capitals are applied to SysEx bytes and
    // not to each text.
    EXPECT_EQ (midiMessageToText (fromHex ("FF 03 02 61 62")), "Meta type 3: Trackname: ab");
}

TEST (MidiMessageText, LearnedControlsAreNamedByTextAndCode)
{
    struct Case { const char* bytes; const char* device; const char* text; int code; };
    // The code has the first data byte above the status byte: B0 07 gives 0x07b0. Note-ons are
    // filed under the note-off status, so 99 3C gives 0x3c89. The last data byte, a value or
    // velocity, does not enter, and F8 without data is just 0xf8.
    const Case cases[] = {
        { "B0 07 40", "Keys", "Keys : Controller 7, Channel 1", 0x07b0 },
        { "99 3C 64", "Keys", "Keys : Note ON C3, Channel 10", 0x3c89 },
        { "80 00 40", "Keys", "Keys : Note OFF C-2, Channel 1", 0x0080 },
        { "90 7F 00", "Keys", "Keys : Note OFF G8, Channel 1", 0x7f80 },
        { "E1 12 40", "", "Pitch Wheel, Channel 2", 0x12e1 },
        { "C0 05", "Keys", "Keys : c0 05, Channel 1", 0x05c0 },
        // A key's note-on and note-off share the code; their texts differ.
        { "90 3C 64", "Keys", "Keys : Note ON C3, Channel 1", 0x3c80 },
        { "80 3C 00", "Keys", "Keys : Note OFF C3, Channel 1", 0x3c80 },
        { "D3 50", "Pads", "Pads : Aftertouch, Channel 4", 0x50d3 },
        { "F8", "Clock", "Clock : f8, Channel 0", 0xf8 },
    };

    for (const auto& c : cases)
    {
        const auto message = fromHex (c.bytes);
        EXPECT_EQ (describeMidiMessage (c.device, message), c.text) << c.bytes;
        EXPECT_EQ (getMidiMessageCode (message), c.code) << c.bytes;
    }
}

TEST (MidiMessageText, PrefixJoinsTheShortDescription)
{
    EXPECT_EQ (describeMidiMessage ("Keyboard", fromHex ("B0 01 40")), "Keyboard : Controller 1, Channel 1");

    // Device names are whatever the system calls a port, accents and all.
    const auto accented = juce::String::fromUTF8 ("Clavier \xc3\xa0 queue \xe2\x99\xaf");
    EXPECT_EQ (describeMidiMessage (accented, fromHex ("9F 3C 64")), accented + " : Note ON C3, Channel 16");
}

// Learned controls are matched by text key on the MIDI input thread and filed by text: a key
// must stand for exactly one text, and the text read back must give the same device and key.
TEST (MidiMessageText, TextKeysStandForTheirTextsExactly)
{
    std::vector<juce::MidiMessage> messages;

    for (int status = 0; status < 256; status += status < 0x80 ? 0x30 : 1)
        for (const int d1 : { 0, 1, 7, 60, 64, 127, 128, 200, 255 })
            for (const int d2 : { 0, 1, 100, 255 })
                for (int size = 1; size <= 3; ++size)
                {
                    const juce::uint8 bytes[] { (juce::uint8) status, (juce::uint8) d1, (juce::uint8) d2 };
                    // Sizes 1 and 2 leave messages cut short. They also repeat the same bytes for
                    // different d1 or d2, which does no harm because equal messages must give
                    // equal results.
                    messages.emplace_back (bytes, size);
                }

    // One map for each direction: the first catches a text with two keys, the second a key shared
    // by two texts.
    std::map<juce::String, juce::uint32> keyOfText;
    std::map<juce::uint32, juce::String> textOfKey;

    for (const auto& message : messages)
    {
        const auto key = getMidiMessageTextKey (message);
        const auto hex = juce::String::toHexString (message.getRawData(), message.getRawDataSize());
        // noMidiTextKey is reserved for messages without a key, so no message of one to three
        // bytes may produce it.
        ASSERT_NE (key, noMidiTextKey) << hex;

        const auto body = describeMidiMessage ({}, message);
        // emplace leaves an existing entry alone and returns it, so each later message is compared
        // with the first one that had the same text.
        EXPECT_EQ (keyOfText.emplace (body, key).first->second, key) << "one text, two keys: " << hex;
        EXPECT_EQ (textOfKey.emplace (key, body).first->second, body) << "one key, two texts: " << hex;

        // Device names are whatever the system calls a port, separators included.
        for (const juce::String device : { "Keys", "Pads : Left", "" })
        {
            // Starting from "unread" shows that the prefix is really written, even when the device
            // name is empty.
            juce::String prefix ("unread");
            juce::uint32 readKey = noMidiTextKey;
            EXPECT_TRUE (parseMidiMessageText (describeMidiMessage (device, message), prefix, readKey)) << hex;
            EXPECT_EQ (prefix, device) << hex;
            EXPECT_EQ (readKey, key) << hex;
        }
    }
}

TEST (MidiMessageText, TextsOfNoShortMessageHaveNoKey)
{
    // Near misses of the exact spelling: a leading zero, capitals in the hex bytes, a doubled
    // space, numbers out of range. "c0 05, Channel 2" contradicts itself, as status c0 belongs to
    // channel 1. " : Controller 7" has a separator but no name, whereas an empty name is written
    // without one.
    const char* texts[] = {
        "", "Keys", " : Controller 7, Channel 1", "Keys : Controller 07, Channel 1", "Keys : Controller 300, Channel 1",
        "Keys : Controller 7, Channel 17", "Keys : Controller 7, Channel 0", "Keys : Controller 7,Channel 1",
        "Keys : Note ON H3, Channel 1", "Keys : Note ON C3 , Channel 1", "Keys : c0  05, Channel 1",
        "Keys : C0 05, Channel 1", "Keys : c0 05, Channel 2", "Keys : f8, Channel 1", "(not assigned yet)",
        "Keys : Pitch Wheel, Channel 1 : Keys", "Keys : f0 7e 7f 06 01 f7, Channel 0",
    };

    for (const auto* text : texts)
    {
        juce::String prefix ("unread");
        juce::uint32 key = 1;
        EXPECT_FALSE (parseMidiMessageText (text, prefix, key)) << text;
        // A refused text must leave both output arguments as they were, so callers keep their
        // earlier values.
        EXPECT_EQ (prefix, "unread") << text;
        EXPECT_EQ (key, 1u) << text;
    }

    // Messages longer than three bytes get no key, whether SysEx or a channel message with surplus
    // bytes.
    EXPECT_EQ (getMidiMessageTextKey (fromHex ("F0 7E 7F 06 01 F7")), noMidiTextKey);
    EXPECT_EQ (getMidiMessageTextKey (fromHex ("C0 05 00 00")), noMidiTextKey);
}

TEST (MidiMessageText, NoteNamesCountMiddleCAsC4)
{
    // The octave is note / 12 - 1, so 60 gives 4 and 127 gives 9 with remainder 7, a G. The
    // descriptions above count one octave lower and call note 60 C3, so the two namings must not
    // be mixed. Numbers outside 0 to 127 give an empty name.
    const std::pair<int, const char*> cases[] = {
        { 60, "C4" }, { 0, "C-1" }, { 11, "B-1" }, { 61, "C#4" }, { 127, "G9" }, { 128, "" }, { -1, "" }, { -13, "" },
    };

    for (const auto& [note, name] : cases)
        EXPECT_EQ (getMidiNoteName (note), name) << note;
}

TEST (MidiMessageText, MetaTextThatIsNotUTF8IsReadAsLatin1)
{
    // C3 A9 is a complete UTF-8 character. E9 would begin a three-byte one, but 74 cannot continue
    // it, so the bytes are read as Latin-1 and E9 becomes the accented e.
    const std::pair<const char*, const char*> cases[] = {
        { "FF 05 02 C3 A9", "Meta type 5: Text: \xc3\xa9" },
        { "FF 05 02 E9 74", "Meta type 5: Text: \xc3\xa9t" },
        // A character cut short by the end of the event: read byte by byte, never past it.
        { "FF 03 03 41 E2 82", "Meta type 3: Trackname: A\xc3\xa2\xc2\x82" },
        { "FF 03 01 F0", "Meta type 3: Trackname: \xc3\xb0" },
    };

    // The expected text is wrapped as UTF-8 explicitly, because a plain char pointer given to
    // juce::String is meant for ASCII only.
    for (const auto& [bytes, expected] : cases)
        EXPECT_EQ (getMidiMessageDescription (fromHex (bytes)), juce::String (juce::CharPointer_UTF8 (expected))) << bytes;
}

TEST (MidiMessageText, SysExFromHex)
{
    // The first and last bytes become f0 and f7 whatever was typed, so 0000 gives an empty SysEx.
    // Bytes between them keep their lower seven bits: FF turns into 7f and 80 into 00. Digits that
    // are not hex count as zero, and a single digit left over at the end is dropped.
    const std::pair<const char*, const char*> cases[] = {
        { "F0411042F7", "f0 41 10 42 f7" },
        { "00411042" "00", "f0 41 10 42 f7" },
        { "f0411042f7", "f0 41 10 42 f7" },
        { "F0411042F7A", "f0 41 10 42 f7" },
        { "F0zz42F7", "f0 00 42 f7" },
        { "0000", "f0 f7" },
        { "F0FF80F7", "f0 7f 00 f7" },
    };

    for (const auto& [hex, expected] : cases)
    {
        const auto message = createSysexFromHex (hex);
        ASSERT_TRUE (message.has_value()) << hex;
        EXPECT_EQ (juce::String::toHexString (message->getRawData(), message->getRawDataSize(), 1), expected) << hex;
        EXPECT_EQ (message->getTimeStamp(), 0.0);
    }

    // Two whole bytes are the minimum, one for each end of the frame. F0F holds only one, since
    // its last digit has no partner.
    for (const auto* tooShort : { "", "F", "F0", "F0F" })
        EXPECT_FALSE (createSysexFromHex (tooShort).has_value()) << tooShort;
}

} // namespace
} // namespace vux
