/*
 * Keeps one finished picture per control in a recency list, with a map from the control's address
 * to its list node. A lookup succeeds only when the signature matches too; otherwise it gives an
 * invalid image, and a later store replaces the outdated entry. List, map and byte count change
 * together, so eviction from the back can rely on the total.
 */
#include "widgets/KnobPictureCache.h"

namespace vux
{

KnobPictureCache::KnobPictureCache (size_t byteBudget) : budget (byteBudget) {}
KnobPictureCache::~KnobPictureCache() = default;

size_t KnobPictureCache::sizeOf (const juce::Image& picture) noexcept
{
    return (size_t) picture.getWidth() * (size_t) picture.getHeight() * 4;
}

juce::Image KnobPictureCache::find (const void* control, const Signature& signature)
{
    const auto found = index.find (control);

    if (found == index.end() || found->second->signature != signature)
        return {};

    // Splicing relinks the node without moving it, so the iterator held in the index stays valid.
    entries.splice (entries.begin(), entries, found->second);
    return found->second->picture;
}

void KnobPictureCache::erase (std::list<Entry>::iterator entry)
{
    bytes -= sizeOf (entry->picture);
    index.erase (entry->control);
    entries.erase (entry);
}

void KnobPictureCache::store (const void* control, const Signature& signature, const juce::Image& picture)
{
    if (const auto found = index.find (control); found != index.end())
        erase (found->second);

    entries.push_front ({ control, signature, picture });
    index[control] = entries.begin();
    bytes += sizeOf (picture);

    // The newest stays, even alone beyond the budget: it is being drawn.
    while (bytes > budget && entries.size() > 1)
        erase (std::prev (entries.end()));
}

void KnobPictureCache::clear()
{
    index.clear();
    entries.clear();
    bytes = 0;
}

} // namespace vux
