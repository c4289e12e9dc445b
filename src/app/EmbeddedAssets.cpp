/*
 * Finds built-in files by exact name with a linear scan of the generated table, and decodes its
 * pictures through JUCE's image cache.
 */
#include "app/EmbeddedAssets.h"

namespace vux
{

const EmbeddedAssets::Entry* EmbeddedAssets::find (juce::StringRef name)
{
    const juce::String wanted (name);

    for (const auto* entry = begin(); entry != end(); ++entry)
        if (wanted == entry->name)
            return entry;

    return nullptr;
}

juce::Image EmbeddedAssets::getImage (juce::StringRef name)
{
    if (const auto* entry = find (name))
        return juce::ImageCache::getFromMemory (entry->begin, (int) entry->getSize());

    return {};
}

} // namespace vux
