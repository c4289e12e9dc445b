#include "internal/midi/NamedMidiMessage.h"

#include <optional>

namespace vux
{

namespace
{
std::optional<int> parseByte (juce::String token)
{
    auto isHex = false;

    if (token.startsWithIgnoreCase ("0x"))
    {
        token = token.substring (2);
        isHex = true;
    }
    else if (token.startsWithIgnoreCase ("x"))
    {
        token = token.substring (1);
        isHex = true;
    }

    if (token.isEmpty() || token.length() > 3)
        return std::nullopt;

    if (! isHex && token.containsOnly ("0123456789"))
        return token.getIntValue();

    if (! token.containsOnly ("0123456789abcdefABCDEF"))
        return std::nullopt;

    return token.getHexValue32();
}

/** The message the bytes make, when they make exactly one valid message. */
std::optional<juce::MidiMessage> makeMessage (const juce::Array<juce::uint8>& bytes)
{
    if (bytes.isEmpty() || bytes[0] < 0x80)
        return std::nullopt;

    const auto status = bytes[0];

    if (status == 0xf0)
    {
        if (bytes.size() < 2 || bytes.getLast() != 0xf7)
            return std::nullopt;

        for (int i = 1; i < bytes.size() - 1; ++i)
            if (bytes[i] >= 0x80)
                return std::nullopt;

        return juce::MidiMessage (bytes.getRawDataPointer(), bytes.size());
    }

    for (int i = 1; i < bytes.size(); ++i)
        if (bytes[i] >= 0x80)
            return std::nullopt;

    const auto expected = juce::MidiMessage::getMessageLengthFromFirstByte (status);

    if (status == 0xf7 || bytes.size() != expected)
        return std::nullopt;

    return juce::MidiMessage (bytes.getRawDataPointer(), bytes.size());
}
} // namespace

juce::String parseMidiMessageList (const juce::String& text, juce::Array<NamedMidiMessage>& messages,
                                   const juce::String& separators)
{
    messages.clearQuick();

    juce::StringArray pieces;
    pieces.addTokens (text, separators, {});

    juce::String lastName;

    for (const auto& rawPiece : pieces)
    {
        auto piece = rawPiece.trim();

        if (piece.isEmpty())
            continue;

        auto body = piece;

        if (piece.containsChar (':'))
        {
            lastName = piece.upToFirstOccurrenceOf (":", false, false).trim();
            body = piece.fromFirstOccurrenceOf (":", false, false).trim();
        }

        if (lastName.isEmpty())
            return "Error: no Midi Block defined before " + piece;

        juce::StringArray tokens;
        tokens.addTokens (body, " \t", {});
        tokens.removeEmptyStrings();

        juce::Array<juce::uint8> bytes;

        for (const auto& token : tokens)
        {
            const auto value = parseByte (token);

            if (! value.has_value() || *value > 0xff)
                return "Error in " + piece;

            bytes.add ((juce::uint8) *value);
        }

        const auto message = makeMessage (bytes);

        if (! message.has_value())
            return "Invalid message: " + piece;

        messages.add ({ *message, lastName });
    }

    return {};
}

} // namespace vux
