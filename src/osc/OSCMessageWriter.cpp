/*
 * Lays out one message front to back: the constructor writes the padded address and type tags, and
 * the add calls append arguments behind them. Nothing compares the arguments with the tags, so the
 * caller keeps their number, order and types in step.
 */
#include "osc/OSCMessageWriter.h"

#include <cstring>

namespace vux
{

OSCMessageWriter::OSCMessageWriter (const juce::String& address, const char* typeTags)
{
    const auto* text = address.toRawUTF8();
    bytes.writeString (text, std::strlen (text));

    const char comma = ',';
    const auto tags = std::strlen (typeTags);
    bytes.write (&comma, 1);
    bytes.write (typeTags, tags);

    // The tags' padding counts the "," the string begins with.
    const std::array<char, 4> zeros {};
    // Tags "if" make the 3 bytes ",if" and get one zero; "ifs" makes 4 bytes and gets four, since
    // the terminator is still needed.
    bytes.write (zeros.data(), 4 - (tags + 1) % 4);
}

OSCMessageWriter& OSCMessageWriter::addInt32 (juce::int32 value)
{
    bytes.writeWord ((juce::uint32) value);
    return *this;
}

OSCMessageWriter& OSCMessageWriter::addFloat32 (float value)
{
    juce::uint32 raw;
    std::memcpy (&raw, &value, sizeof (raw));
    bytes.writeWord (raw);
    return *this;
}

OSCMessageWriter& OSCMessageWriter::addString (const juce::String& text)
{
    const auto* utf8 = text.toRawUTF8();
    bytes.writeString (utf8, std::strlen (utf8));
    return *this;
}

} // namespace vux
