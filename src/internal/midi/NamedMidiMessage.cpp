#include "internal/midi/NamedMidiMessage.h"

#include "app/RegularExpressionManager.h"

#include <cstring>
#include <optional>

namespace vux
{

namespace
{
constexpr const char* namePrefix = R"(^(([A-Za-z0-9_ \-\(\)]+):\s*)?)";

// The data bytes of a system exclusive message take any two hex digits here, so that a
// byte above 0x7F is reported as an error in the item rather than as an unknown form.
constexpr const char* channelBody = R"((0?x([89A-Ea-e][0-9A-Fa-f])|(\d+))(\s+(0?x([0-7][0-9A-Fa-f])|(\d+)))(\s+(0?x([0-7][0-9A-Fa-f])|(\d+)))?$)";
constexpr const char* sysexBody = R"(0?x(F|f)0((\s+(0?x([0-9A-Fa-f][0-9A-Fa-f])|(\d+)))*?)\s+0?x(F|f)7$)";
constexpr const char* systemBody = R"(((0?x(F|f)([1-689A-Fa-f]))((\s+(0?x([0-7][0-9A-Fa-f])|(\d+)))*?))$)";

/** The three forms, compiled once, on first use, and kept for the life of the process. */
struct Patterns
{
    Patterns()
    {
        channel.setPattern (juce::String (namePrefix) + channelBody);
        sysex.setPattern (juce::String (namePrefix) + sysexBody);
        system.setPattern (juce::String (namePrefix) + systemBody);
    }

    RegularExpressionManager channel, sysex, system;

    static const Patterns& get()
    {
        static const Patterns patterns;
        return patterns;
    }
};

/** A decimal number as written; anything with more than three digits is out of every
    byte's range (and never wraps into it). */
int readDecimal (const juce::String& digits)
{
    return digits.length() > 3 ? 1000 : digits.getIntValue();
}

/** A byte from the hex group or, when that is empty, the decimal group; 0 when both are. */
int readByte (const juce::String& hexDigits, const juce::String& decimalDigits)
{
    if (hexDigits.isNotEmpty())
        return hexDigits.getHexValue32();

    return decimalDigits.isNotEmpty() ? readDecimal (decimalDigits) : 0;
}

/** The bytes of a run of numbers apart by white space (every character the patterns' \s
    takes): pieces with an "x" are hex, the rest decimal. */
juce::Array<int> readPieces (const juce::String& text)
{
    juce::StringArray pieces;
    pieces.addTokens (text.trim(), " \t\n\v\f\r", {});
    pieces.removeEmptyStrings();

    juce::Array<int> values;

    for (const auto& piece : pieces)
        values.add (piece.containsChar ('x') ? piece.removeCharacters ("x").getHexValue32() : readDecimal (piece));

    return values;
}

bool areDataBytes (const juce::Array<int>& values, int from)
{
    for (int i = from; i < values.size(); ++i)
        if (! juce::isPositiveAndBelow (values[i], 0x80))
            return false;

    return true;
}

juce::MidiMessage makeMessage (const juce::Array<int>& values)
{
    juce::HeapBlock<juce::uint8> bytes ((size_t) values.size());

    for (int i = 0; i < values.size(); ++i)
        bytes[i] = (juce::uint8) values[i];

    return juce::MidiMessage (bytes.get(), values.size(), 0.0);
}

/** Which form an item has, its groups and the name it gives (empty when none). */
struct MatchedItem
{
    enum Form { none, channelMessage, sysexMessage, systemMessage };

    explicit MatchedItem (const juce::String& item)
    {
        const auto& patterns = Patterns::get();

        if (groups = patterns.channel.getMatches (item); ! groups.isEmpty())
            form = channelMessage;
        else if (groups = patterns.sysex.getMatches (item); ! groups.isEmpty())
            form = sysexMessage;
        else if (groups = patterns.system.getMatches (item); ! groups.isEmpty())
            form = systemMessage;

        name = groups[2];
    }

    /** The message the bytes make; nothing when a byte is out of range or a system
        message is longer than its status allows. */
    std::optional<juce::MidiMessage> readMessage() const
    {
        switch (form)
        {
            case channelMessage: return readChannelMessage();
            case sysexMessage:   return readSysex();
            case systemMessage:  return readSystemMessage();
            case none:           break;
        }

        return std::nullopt;
    }

    Form form = none;
    juce::StringArray groups;
    juce::String name;

private:
    std::optional<juce::MidiMessage> readChannelMessage() const
    {
        const auto status = readByte (groups[4], groups[5]);
        const auto data1 = readByte (groups[8], groups[9]);
        const auto data2 = readByte (groups[12], groups[13]);

        if (status < 0x80 || status > 0xef || ! juce::isPositiveAndBelow (data1, 0x80) || ! juce::isPositiveAndBelow (data2, 0x80))
            return std::nullopt;

        // The length follows the status: program change and channel pressure drop the
        // second data byte.
        const juce::uint8 bytes[] = { (juce::uint8) status, (juce::uint8) data1, (juce::uint8) data2 };
        return juce::MidiMessage (bytes, juce::MidiMessage::getMessageLengthFromFirstByte (bytes[0]), 0.0);
    }

    std::optional<juce::MidiMessage> readSysex() const
    {
        auto values = readPieces (groups[4]);

        if (! areDataBytes (values, 0))
            return std::nullopt;

        values.insert (0, 0xf0);
        values.add (0xf7);
        return makeMessage (values);
    }

    std::optional<juce::MidiMessage> readSystemMessage() const
    {
        const auto values = readPieces (groups[3]);

        // No more bytes than the status takes: a clock (F8) is one byte, a song position
        // (F2) three.
        if (values.isEmpty() || values[0] < 0xf1 || values[0] > 0xff
            || values.size() > juce::MidiMessage::getMessageLengthFromFirstByte ((juce::uint8) values[0])
            || ! areDataBytes (values, 1))
            return std::nullopt;

        return makeMessage (values);
    }
};
/** The length of the well-formed UTF-8 character at the bytes (no overlong forms, no
    surrogates, nothing beyond U+10FFFF), or 0. */
int validCharacterLength (const juce::uint8* bytes, int available) noexcept
{
    const auto lead = bytes[0];

    if (lead < 0x80)
        return 1;

    const auto length = lead >= 0xf8 ? 0 : lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : lead >= 0xc0 ? 2 : 0;

    if (length == 0 || length > available)
        return 0;

    auto value = (juce::uint32) (lead & (0x7f >> length));

    for (int i = 1; i < length; ++i)
    {
        if ((bytes[i] & 0xc0) != 0x80)
            return 0;

        value = (value << 6) | (juce::uint32) (bytes[i] & 0x3f);
    }

    constexpr juce::uint32 smallest[] = { 0, 0, 0x80, 0x800, 0x10000 };

    if (value < smallest[length] || value > 0x10ffff || (value >= 0xd800 && value <= 0xdfff))
        return 0;

    return length;
}

/** The text with every byte that is not part of a well-formed UTF-8 character replaced by
    '?': a damaged file can hold such bytes, and the class library's text functions are
    not safe with them. */
juce::String withValidCharactersOnly (const juce::String& text)
{
    const auto* bytes = reinterpret_cast<const juce::uint8*> (text.toRawUTF8());
    const auto total = (int) std::strlen (text.toRawUTF8());
    juce::String clean;
    auto damaged = false;

    for (int i = 0; i < total;)
    {
        if (const auto length = validCharacterLength (bytes + i, total - i); length > 0)
        {
            clean += juce::String::fromUTF8 (reinterpret_cast<const char*> (bytes + i), length);
            i += length;
        }
        else
        {
            clean += '?';
            damaged = true;
            ++i;
        }
    }

    return damaged ? clean : text;
}
} // namespace

void parseMidiMessageList (juce::String& error, const juce::String& text,
                           juce::Array<NamedMidiMessage>& messages, const juce::String& separators)
{
    error.clear();
    messages.clearQuick();

    juce::StringArray items;
    items.addTokens (withValidCharactersOnly (text), separators, {});

    juce::String currentName;

    for (const auto& rawItem : items)
    {
        const auto item = rawItem.trim();

        // Checked before any pattern runs: the matcher's work grows with the item.
        if (item.length() > maxMidiMessageItemLength)
        {
            error = "Error in " + item;
            return;
        }

        const MatchedItem matched (item);

        if (matched.form == MatchedItem::none)
        {
            error = "Invalid message: " + item;
            return;
        }

        if (matched.name.isNotEmpty())
            currentName = matched.name;

        if (currentName.isEmpty())
        {
            error = "Error: no Midi Block defined before " + item;
            return;
        }

        const auto message = matched.readMessage();

        if (! message.has_value())
        {
            error = "Error in " + item;
            return;
        }

        messages.add ({ *message, currentName });
    }
}

} // namespace vux
