/*
 * Walks the chunk headers of an AIFF or AIFC stream, adds up the entry counts of its MARK and COMT
 * chunks and fails at the first count or running total that is out of bounds; a stream of another
 * form passes.
 */
#include "internal/fileplayer/AiffMarkerCheck.h"

namespace vux
{
namespace
{
juce::uint32 chunkName (const char* name) noexcept
{
    return juce::ByteOrder::bigEndianInt (name);
}

juce::uint32 readName (juce::InputStream& input)
{
    // A short read gives 0, which equals none of the names looked for.
    char name[4] = {};
    return input.read (name, 4) == 4 ? juce::ByteOrder::bigEndianInt (name) : 0;
}
} // namespace

juce::Result AiffMarkerCheck::check (juce::InputStream& input)
{
    input.setPosition (0);

    if (readName (input) != chunkName ("FORM"))
        return juce::Result::ok();

    input.readIntBigEndian();
    const auto form = readName (input);

    if (form != chunkName ("AIFF") && form != chunkName ("AIFC"))
        return juce::Result::ok();

    // Each chunk takes at least its 8-byte header, so the walk ends within the file.
    const auto total = input.getTotalLength();
    juce::int64 entries = 0;

    for (auto position = input.getPosition(); position + 8 <= total;)
    {
        input.setPosition (position);
        const auto type = readName (input);
        const auto length = (juce::int64) (juce::uint32) input.readIntBigEndian();

        if (type == chunkName ("MARK") || type == chunkName ("COMT"))
        {
            const auto count = (juce::int64) (juce::uint16) input.readShortBigEndian();
            // Both limits run from the count field on, then lose its 2 bytes: a length of 34
            // leaves 32, so 4 entries pass and 5 fail.
            const auto available = juce::jmin (length, total - input.getPosition() + 2) - 2;
            entries += count;

            if (count * 8 > available)
                return juce::Result::fail ("its markers or comments claim more than the file holds.");

            if (entries > maxEntries)
                return juce::Result::fail ("it has more than " + juce::String (maxEntries) + " markers and comments.");
        }

        // A pad byte follows an odd length: 5 moves on by 14.
        position += 8 + length + (length & 1);
    }

    input.setPosition (0);
    return juce::Result::ok();
}

} // namespace vux
