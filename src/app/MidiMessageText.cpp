/*
 * Turns MIDI messages into readable text, and turns the short texts back into compact keys. The
 * long description reads a message through MessageBytes and picks its wording by status, leaving
 * meta events and controllers to helpers. The short one goes by way of a 32-bit key:
 * getMidiMessageTextKey packs the message, bodyOfKey writes the body from that key alone, and
 * describeMidiMessage joins the prefix on. parseMidiMessageText runs the other way and accepts a
 * key only if bodyOfKey writes the same body again, so a change of wording in bodyOfKey must be
 * matched in keyOfBody.
 */
#include "app/MidiMessageText.h"

#include "app/Utf8Text.h"
#include "app/NumberText.h"

#include <cstring>
#include <iomanip>
#include <sstream>

namespace vux
{

namespace
{
// Indexed by note % 12, so the order must stay C to B.
constexpr const char* noteNames[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };

/** The bytes of a message with every missing byte read as 0, so that short or damaged
    messages never read past their end.
*/
struct MessageBytes
{
    explicit MessageBytes (const juce::MidiMessage& m)
        : data (m.getRawData()), size (m.getRawDataSize()) {}

    // Only the upper end is checked, so index must not be negative.
    int operator[] (int index) const noexcept { return index < size ? (int) data[index] : 0; }

    int status() const noexcept  { return (*this)[0]; }
    int kind() const noexcept    { return status() & 0xf0; }
    int d1() const noexcept      { return (*this)[1]; }
    int d2() const noexcept      { return (*this)[2]; }
    // The low four bits count channels from 0: status 0x90 gives 1 and 0x9f gives 16. From 0xf0 up
    // a status carries no channel, which is shown as 0.
    int channel() const noexcept { return status() < 0xf0 ? (status() & 0x0f) + 1 : 0; }
    // A note-on with velocity 0 counts as a note-off. A missing velocity byte reads as 0 and lands
    // there too.
    bool isNoteOn() const noexcept  { return kind() == 0x90 && d2() != 0; }
    bool isNoteOff() const noexcept { return kind() == 0x80 || (kind() == 0x90 && d2() == 0); }

    // Borrowed from the message, which must outlive this view.
    const juce::uint8* data;
    int size;
};

juce::String noteNameWithOctaveOffset (int note, int octaveOffset)
{
    if (! juce::isPositiveAndBelow (note, 128))
        return {};

    // With an offset of -2, note 61 gives 61 % 12 = 1 and 61 / 12 - 2 = 3, hence C#3.
    return juce::String (noteNames[note % 12]) + juce::String (note / 12 + octaveOffset);
}

juce::String describedNote (int note)
{
    return noteNameWithOctaveOffset (note, -2);
}

juce::String hexDump (const juce::MidiMessage& message)
{
    return juce::String::toHexString (message.getRawData(), message.getRawDataSize(), 1);
}

/** A short ASCII text in a fixed buffer: the body of a message text. */
struct ShortText
{
    ShortText& append (const char* part) noexcept
    {
        // Text that does not fit is cut off silently. The buffer is one byte larger than capacity,
        // so the closing zero fits even then.
        while (*part != 0 && length < capacity)
            text[length++] = *part++;

        text[length] = 0;
        return *this;
    }

    ShortText& appendNumber (int number) noexcept
    {
        // Room for the eleven characters of -2147483648 and a closing zero. Digits are written
        // from the back, because the division yields the last one first.
        char digits[12] {};
        auto* start = digits + sizeof (digits) - 1;
        // Widened before the sign is turned, because the smallest int has no positive counterpart
        // in an int.
        auto magnitude = number < 0 ? -(long long) number : (long long) number;

        // Runs at least once, so that 0 still gives a digit.
        do
        {
            *--start = (char) ('0' + magnitude % 10);
            magnitude /= 10;
        }
        while (magnitude > 0);

        if (number < 0)
            *--start = '-';

        return append (start);
    }

    /** Notes "C" to "B" with sharps, octave note / 12 - 2; nothing outside 0..127. */
    ShortText& appendNote (int note) noexcept
    {
        if (! juce::isPositiveAndBelow (note, 128))
            return *this;

        return append (noteNames[note % 12]).appendNumber (note / 12 - 2);
    }

    /** The bytes as lower-case hexadecimal pairs separated by blanks. */
    ShortText& appendHex (const juce::uint8* bytes, int size) noexcept
    {
        constexpr const char* digits = "0123456789abcdef";

        for (int i = 0; i < size; ++i)
        {
            const char pair[] { digits[(bytes[i] >> 4) & 0xf], digits[bytes[i] & 0xf], 0 };
            append (i > 0 ? " " : "").append (pair);
        }

        return *this;
    }

    static constexpr int capacity = 63;
    char text[capacity + 1] {};
    int length = 0;
};

/** System exclusive and other long messages: their bytes in full. */
juce::String describeLongMessage (const juce::String& prefix, const juce::MidiMessage& message, int channel)
{
    auto body = hexDump (message);

    if (prefix.isNotEmpty())
        body = prefix + " : " + body;

    return body + ", Channel " + juce::String (channel);
}

/** A meta event's data bytes: after the type byte and its variable-length size. */
struct MetaData
{
    explicit MetaData (const MessageBytes& bytes)
    {
        // Byte 0 is the status and byte 1 the type, so the size begins at byte 2.
        int index = 2, declared = 0;

        for (int i = 0; i < 4 && index < bytes.size; ++i)
        {
            const auto b = bytes[index++];
            // Each size byte adds seven bits, highest first, and a clear top bit ends the size: 81
            // 00 gives (1 << 7) | 0 = 128. Four bytes make at most 28 bits, which an int holds.
            declared = (declared << 7) | (b & 0x7f);

            if ((b & 0x80) == 0)
                break;
        }

        // Start and length are both held to the bytes present, so a size that claims too much is
        // shortened to what is there.
        data = bytes.data + juce::jmin (index, bytes.size);
        length = juce::jlimit (0, juce::jmax (0, bytes.size - index), declared);
    }

    juce::String asText() const { return Utf8Text::toString ((const char*) data, (size_t) length); }

    const juce::uint8* data = nullptr;
    int length = 0;
};

juce::String formatTempo (double beatsPerMinute)
{
    std::ostringstream text;
    // Six significant digits without trailing zeros: 500000 microseconds per beat shows as 120,
    // 700000 as 85.7143.
    text << std::setprecision (6) << beatsPerMinute;
    return text.str();
}

// Gives what follows the type number in the event's text. An empty result tells describeMetaEvent
// that the event cannot be described.
juce::String describeMetaContinuation (int type, const MessageBytes& bytes)
{
    const MetaData meta (bytes);

    switch (type)
    {
        case 0:  return "Track meta event";
        case 3:  return "Trackname: " + meta.asText();
        case 47: return "End of Track:";
        case 89: return "Key signature";
        case 84: return "SMPTE Offset event";
        case 32: return bytes[2] == 1 ? "Midi Channel prefix assignment event!" : juce::String();

        case 81:
        {
            if (meta.length < 3)
                return {};

            // Three bytes, highest first, give the microseconds per beat: 07 a1 20 is 500000, so
            // 60 / 0.5 = 120 BPM. Zero is sorted out below, as it would be divided by.
            const auto microseconds = (meta.data[0] << 16) | (meta.data[1] << 8) | meta.data[2];
            return microseconds > 0 ? "Tempo: " + formatTempo (60.0 / (microseconds / 1000000.0)) + " BPM"
                                    : juce::String();
        }

        case 88:
            // The second byte is the denominator's power of two, so 6 and 3 give 6/8. Above 30 the
            // shift would leave the range of an int.
            if (meta.length < 2 || meta.data[1] > 30)
                return {};

            return "Time signature: " + juce::String (meta.data[0]) + "/" + juce::String (1 << meta.data[1]);

        default:
            if (type >= 1 && type <= 15)
                return "Text: " + meta.asText();

            return {};
    }
}

juce::String describeMetaEvent (const MessageBytes& bytes)
{
    const auto type = bytes.d1();
    const auto continuation = describeMetaContinuation (type, bytes);

    // Unknown types, and known ones too damaged to read, are described alike.
    if (continuation.isEmpty())
        return "Unknown meta event";

    return "Meta type " + juce::String (type) + ": " + continuation;
}

juce::String describeController (const MessageBytes& bytes)
{
    juce::String text ("CC " + juce::String (bytes.d1()));

    // A controller without a name gives a null pointer and is shown by its number alone.
    if (const auto* name = juce::MidiMessage::getControllerName (bytes.d1()))
        text << " " << name;

    return text + ": " + juce::String (bytes.d2()) + " Channel " + juce::String (bytes.channel());
}

/** What a short message's text body says, in the top four bits of its key. */
enum class TextKind : juce::uint32 { pitchWheel = 1, controller, noteOn, noteOff, aftertouch, bytes };

// The channel counts from 0 in the low four bits and data starts at bit 8: controller 7 on channel
// 1 gives 0x20000700. The kinds start at 1, so no key made here equals noMidiTextKey.
constexpr juce::uint32 textKey (TextKind kind, juce::uint32 channel, juce::uint32 data = 0) noexcept
{
    return ((juce::uint32) kind << 28) | (data << 8) | channel;
}

/** The body a key stands for: "Controller 7, Channel 1" and the like. */
ShortText bodyOfKey (juce::uint32 key) noexcept
{
    const auto kind = (TextKind) (key >> 28);
    const auto data = (int) ((key >> 8) & 0xff);
    auto channel = (int) (key & 0x0f) + 1;
    ShortText body;

    switch (kind)
    {
        case TextKind::pitchWheel: body.append ("Pitch Wheel"); break;
        case TextKind::controller: body.append ("Controller ").appendNumber (data); break;
        case TextKind::noteOn:     body.append ("Note ON ").appendNote (data); break;
        case TextKind::noteOff:    body.append ("Note OFF ").appendNote (data); break;
        case TextKind::aftertouch: body.append ("Aftertouch"); break;
        case TextKind::bytes:
        default:
        {
            // For this kind the low 24 bits are the message bytes, first byte lowest, and bits 24
            // and 25 tell how many there are. The channel is worked out again because system
            // messages must show 0.
            const juce::uint8 raw[] { (juce::uint8) key, (juce::uint8) (key >> 8), (juce::uint8) (key >> 16) };
            const auto size = (int) ((key >> 24) & 0x03);
            body.appendHex (raw, size);
            channel = raw[0] >= 0xf0 ? 0 : (raw[0] & 0x0f) + 1;
            break;
        }
    }

    return body.append (", Channel ").appendNumber (channel);
}

/** The note named like appendNote names it; 128 for the empty name of one outside 0..127. */
int noteNumberOf (const juce::String& name)
{
    // Compares with what appendNote itself writes, so the two cannot drift apart. An unknown name
    // also ends at 128 and then fails the comparison in parseMidiMessageText.
    for (int note = 0; note < 128; ++note)
        if (name == ShortText().appendNote (note).text)
            return note;

    return 128;
}

/** One to three lower-case hex pairs separated by blanks, or nothing at all. */
juce::uint32 keyOfHexBytes (const juce::String& head)
{
    juce::StringArray pairs;
    pairs.addTokens (head, " ", {});

    if (pairs.size() > 3)
        return noMidiTextKey;

    juce::uint32 key = ((juce::uint32) TextKind::bytes << 28) | ((juce::uint32) pairs.size() << 24);

    // The first pair goes into the lowest byte, the layout getMidiMessageTextKey uses: "c0 05"
    // gives 0x620005c0.
    for (int i = 0; i < pairs.size(); ++i)
        key |= (juce::uint32) (pairs[i].getHexValue32() & 0xff) << (8 * i);

    return key;
}

/** The key a body would have, or none for text that names no kind; the caller checks that
    the key says the same again. */
juce::uint32 keyOfBody (const juce::String& body)
{
    const auto channelAt = body.lastIndexOf (", Channel ");

    if (channelAt < 0)
        return noMidiTextKey;

    const auto head = body.substring (0, channelAt);
    // Ten is the length of ", Channel ". The mask turns channel 17 into channel 1, but bodyOfKey
    // then writes a different text and parseMidiMessageText rejects it.
    const auto channel = (juce::uint32) ((NumberText::readInt (body.substring (channelAt + 10)) - 1) & 0x0f);

    if (head == "Pitch Wheel")
        return textKey (TextKind::pitchWheel, channel);

    if (head == "Aftertouch")
        return textKey (TextKind::aftertouch, channel);

    if (head.startsWith ("Controller "))
        return textKey (TextKind::controller, channel, (juce::uint32) (NumberText::readInt (head.substring (11)) & 0xff));

    for (const auto& [start, kind] : { std::pair { "Note ON ", TextKind::noteOn }, std::pair { "Note OFF ", TextKind::noteOff } })
        if (head.startsWith (start))
            return textKey (kind, channel, (juce::uint32) noteNumberOf (head.substring ((int) std::strlen (start))));

    // The channel is not passed on, since the status byte already holds it.
    return keyOfHexBytes (head);
}

} // namespace

//==============================================================================
juce::String getMidiMessageDescription (const juce::MidiMessage& message)
{
    const MessageBytes bytes (message);
    const auto channel = " Channel " + juce::String (bytes.channel());
    const auto d1 = juce::String (bytes.d1()), d2 = juce::String (bytes.d2());

    if (bytes.isNoteOn())
        return "Note on " + describedNote (bytes.d1()) + " (" + d1 + ") Velocity " + d2 + channel;

    if (bytes.isNoteOff())
        return "Note off " + describedNote (bytes.d1()) + " (" + d1 + ") Velocity " + d2 + channel;

    switch (bytes.kind())
    {
        case 0xc0: return "Program change " + d1 + channel;
        // The low seven bits come first in the message: data bytes 0 and 64 give 64 * 128 + 0 =
        // 8192, the wheel's centre.
        case 0xe0: return "Pitch wheel " + juce::String (bytes.d2() * 128 + bytes.d1()) + channel;
        case 0xa0: return "Polyphonic aftertouch " + describedNote (bytes.d1()) + ": " + d2 + channel;
        case 0xd0: return "Channel pressure " + d1 + channel;
        default:   break;
    }

    // This controller and the next have their own wording, so both must be tested before
    // describeController takes the rest.
    if (bytes.kind() == 0xb0 && bytes.d1() == 123)
        return "All notes off" + channel;

    if (bytes.kind() == 0xb0 && bytes.d1() == 120)
        return "All sound off" + channel;

    if (bytes.status() == 0xff)
        return describeMetaEvent (bytes);

    if (bytes.kind() == 0xb0)
        return describeController (bytes);

    return hexDump (message);
}

juce::String midiMessageToText (const juce::MidiMessage& message)
{
    const auto text = getMidiMessageDescription (message);
    // A message with status 0xf0 is described by its hex dump, so only hex digits are raised to
    // capitals.
    return MessageBytes (message).status() == 0xf0 ? text.toUpperCase() : text;
}

juce::String describeMidiMessage (const juce::String& prefix, const juce::MidiMessage& message)
{
    // The body comes from the key, so that a key and the text it stands for never disagree.
    const auto key = getMidiMessageTextKey (message);

    if (key == noMidiTextKey)
        return describeLongMessage (prefix, message, MessageBytes (message).channel());

    const auto body = bodyOfKey (key);

    if (prefix.isEmpty())
        return juce::String (body.text);

    juce::String text;
    text.preallocateBytes (prefix.getNumBytesAsUTF8() + 3 + (size_t) body.length);
    // Appended as characters: appending a String to an empty one would share its text and
    // drop the room made above.
    text << prefix.toRawUTF8() << " : " << body.text;
    return text;
}

juce::uint32 getMidiMessageTextKey (const juce::MidiMessage& message) noexcept
{
    const MessageBytes bytes (message);
    const auto channel = (juce::uint32) (bytes.status() & 0x0f);

    // The wheel's position is left out of the key, as are a controller's value and a note's
    // velocity, so a control matches wherever it stands.
    if (bytes.kind() == 0xe0)
        return textKey (TextKind::pitchWheel, channel);

    if (bytes.kind() == 0xb0)
        return textKey (TextKind::controller, channel, (juce::uint32) bytes.d1());

    // Every note outside 0..127 is described alike, without a name.
    const auto note = (juce::uint32) juce::jmin (bytes.d1(), 128);

    if (bytes.isNoteOn())
        return textKey (TextKind::noteOn, channel, note);

    if (bytes.isNoteOff())
        return textKey (TextKind::noteOff, channel, note);

    if (bytes.kind() == 0xd0)
        return textKey (TextKind::aftertouch, channel);

    // Tested only after the kinds above, so a longer message with one of their statuses still gets
    // its short key.
    if (bytes.size > 3)
        return noMidiTextKey;

    // Missing bytes are stored as 0; the size beside them keeps the single byte c0 apart from c0
    // 00.
    return ((juce::uint32) TextKind::bytes << 28) | ((juce::uint32) bytes.size << 24)
           | ((juce::uint32) bytes[2] << 16) | ((juce::uint32) bytes[1] << 8) | (juce::uint32) bytes[0];
}

bool parseMidiMessageText (const juce::String& text, juce::String& prefix, juce::uint32& key)
{
    // No body contains the separator, so the last one ends the prefix.
    const auto separator = text.lastIndexOf (" : ");
    const auto body = separator >= 0 ? text.substring (separator + 3) : text;
    const auto candidate = keyOfBody (body);

    // A prefix is only ever joined on with its separator.
    if (candidate == noMidiTextKey || separator == 0 || body != bodyOfKey (candidate).text)
        return false;

    prefix = separator > 0 ? text.substring (0, separator) : juce::String();
    key = candidate;
    return true;
}

int getMidiMessageCode (const juce::MidiMessage& message) noexcept
{
    const MessageBytes bytes (message);

    if (bytes.size < 2)
        return bytes.status();

    // Note-on and note-off of note 60 on channel 1 both become 0x80 | (60 << 8) = 0x3c80.
    const auto status = (bytes.kind() == 0x80 || bytes.kind() == 0x90) ? (0x80 | (bytes.status() & 0x0f)) : bytes.status();
    return status | (bytes.d1() << 8);
}

juce::String getMidiNoteName (int noteNumber)
{
    return noteNameWithOctaveOffset (noteNumber, -1);
}

std::optional<juce::MidiMessage> createSysexFromHex (const juce::String& hexText)
{
    // The division drops an odd last digit.
    const auto numBytes = hexText.length() / 2;

    if (numBytes < 2)
        return std::nullopt;

    juce::HeapBlock<juce::uint8> bytes ((size_t) numBytes);
    // A character that is no hex digit counts as 0 and is not skipped, so a blank would shift the
    // pairs after it.
    const auto digitValue = [] (juce::juce_wchar c) { return juce::jmax (0, juce::CharacterFunctions::getHexDigitValue (c)); };

    // Data bytes keep to 7 bits: one with its top bit set would be read as a status byte.
    for (int i = 0; i < numBytes; ++i)
        bytes[i] = (juce::uint8) ((16 * digitValue (hexText[2 * i]) + digitValue (hexText[2 * i + 1])) & 0x7f);

    // The first and last pairs are overwritten whatever they held, so the text needs a pair in
    // each of these places.
    bytes[0] = 0xf0;
    bytes[numBytes - 1] = 0xf7;
    return juce::MidiMessage (bytes.get(), numBytes, 0.0);
}

} // namespace vux
