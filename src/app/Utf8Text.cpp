/*
 * Turns bytes of uncertain encoding into JUCE strings while staying inside the given size. The
 * validity test steps through a buffer with the sequence check; toString and fromMisreadBytes
 * branch on its result, while fromData looks at byte-order marks and leaves the decoding to JUCE.
 * Nothing is kept between calls.
 */
#include "app/Utf8Text.h"

#include <limits>
#include <string>

namespace vux
{

size_t Utf8Text::sequenceLength (const unsigned char* bytes, size_t size) noexcept
{
    if (size == 0)
        return 0;

    const auto lead = bytes[0];
    // Bytes 80 to bf only continue a sequence, c0 and c1 could only start overlong forms, and f5
    // upwards lies beyond U+10FFFF, so all of these give 0; ce, for example, gives 2.
    const size_t length = lead < 0x80 ? 1 : lead < 0xc2 ? 0 : lead < 0xe0 ? 2 : lead < 0xf0 ? 3 : lead < 0xf5 ? 4 : 0;

    // Checked before the loop, which would otherwise read past the end when a sequence is cut
    // short.
    if (length == 0 || length > size)
        return 0;

    for (size_t i = 1; i < length; ++i)
        if ((bytes[i] & 0xc0) != 0x80)
            return 0;

    return length;
}

bool Utf8Text::isWellFormed (const char* text, size_t size) noexcept
{
    const auto* bytes = reinterpret_cast<const unsigned char*> (text);

    for (size_t i = 0; i < size;)
    {
        const auto length = sequenceLength (bytes + i, size - i);

        if (length == 0)
            return false;

        i += length;
    }

    return true;
}

juce::String Utf8Text::toString (const char* text, size_t size)
{
    if (size == 0)
        return {};

    if (isWellFormed (text, size))
        return juce::String::fromUTF8 (text, (int) size);

    const auto* bytes = reinterpret_cast<const unsigned char*> (text);
    juce::MemoryOutputStream out (size + size / 8 + 1);

    for (size_t i = 0; i < size;)
    {
        if (const auto length = sequenceLength (bytes + i, size - i); length > 0)
        {
            out.write (bytes + i, length);
            i += length;
        }
        else
        {
            // Only bytes from 80 up get here, so two bytes always hold the character: e9 becomes
            // c3 a9.
            out.writeByte ((char) (0xc0 | (bytes[i] >> 6)));
            out.writeByte ((char) (0x80 | (bytes[i] & 0x3f)));
            // Stepping one byte only means that a valid sequence right after a stray byte is still
            // found.
            ++i;
        }
    }

    return out.toUTF8();
}

juce::String Utf8Text::fromData (const void* data, size_t size)
{
    const auto* bytes = static_cast<const char*> (data);

    if (size >= 3 && juce::CharPointer_UTF8::isByteOrderMark (bytes))
    {
        bytes += 3;
        size -= 3;
    }

    // The class library takes off one more mark itself, and reads past a mark that stands alone.
    if (size == 0 || size > (size_t) std::numeric_limits<int>::max()
        || (size == 3 && juce::CharPointer_UTF8::isByteOrderMark (bytes)))
        return {};

    // UTF-16 is read as 16-bit units where it stands, so it must stand at an even address
    // (after a UTF-8 mark it does not): a copy is.
    if (size >= 2 && (juce::CharPointer_UTF16::isByteOrderMarkBigEndian (bytes) || juce::CharPointer_UTF16::isByteOrderMarkLittleEndian (bytes)))
    {
        const juce::MemoryBlock aligned (bytes, size);
        return juce::String::createStringFromData (aligned.getData(), (int) size);
    }

    return juce::String::createStringFromData (bytes, (int) size);
}

juce::String Utf8Text::fromMisreadBytes (const juce::String& text)
{
    std::string bytes;
    bool anyAboveAscii = false;

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();

        if (c > 0xff)
            return text;

        anyAboveAscii = anyAboveAscii || c >= 0x80;
        bytes.push_back ((char) (unsigned char) c);
    }

    // Pure ASCII reads the same either way, so the original string will do.
    if (! anyAboveAscii || ! isWellFormed (bytes.data(), bytes.size()))
        return text;

    return juce::String::fromUTF8 (bytes.data(), (int) bytes.size());
}

} // namespace vux
