#include "plugins/PluginStateText.h"
#include "app/NumberText.h"

namespace vux
{

std::optional<juce::MemoryBlock> PluginStateText::decodeBase64 (const juce::String& text)
{
    const auto dot = text.indexOfChar ('.');

    if (dot <= 0 || ! text.substring (0, dot).trim().containsOnly ("0123456789"))
        return std::nullopt;

    // Each character carries six bits: a larger count only asks for memory, never for data.
    const auto count = NumberText::readInt64 (text.substring (0, dot).trim(), std::numeric_limits<juce::int64>::max());
    const auto capacity = ((juce::int64) (text.length() - dot - 1) * 6 + 7) / 8;

    if (count > capacity || count > (juce::int64) maxBytes)
        return std::nullopt;

    juce::MemoryBlock block;

    if (! block.fromBase64Encoding (text))
        return std::nullopt;

    return block;
}

} // namespace vux
