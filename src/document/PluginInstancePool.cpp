/*
 * Parks plug-in instances under an identifier and hands out the oldest one that nothing runs any
 * more. Each entry keeps the graph node its instance ran in, so the node's reference count tells
 * when a rendering sequence has let go. Every access to the map is made under the same lock.
 */
#include "document/PluginInstancePool.h"

namespace vux
{

PluginInstancePool::~PluginInstancePool()
{
    clear();
}

void PluginInstancePool::add (const juce::String& identifier, std::unique_ptr<juce::AudioPluginInstance> instance,
                              AudioProcessorGraph::Node::Ptr formerNode)
{
    if (instance == nullptr)
        return;

    const juce::ScopedLock sl (lock);
    pool[identifier].push_back ({ std::move (instance), std::move (formerNode) });
}

std::unique_ptr<juce::AudioPluginInstance> PluginInstancePool::take (const juce::String& identifier)
{
    const juce::ScopedLock sl (lock);
    const auto found = pool.find (identifier);

    if (found == pool.end())
        return nullptr;

    auto& entries = found->second;

    for (auto entry = entries.begin(); entry != entries.end(); ++entry)
    {
        // The entry's own pointer accounts for one reference, so a count of 2 means something else
        // holds the node. With the first of two entries at 2 and the second at 1, the second is
        // handed out and the first keeps its place.
        if (entry->isStillRunning())
            continue;

        // Moved out first, because erasing destroys the entry together with its node reference.
        auto instance = std::move (entry->instance);
        entries.erase (entry);
        return instance;
    }

    return nullptr;
}

int PluginInstancePool::getNumInstances (const juce::String& identifier) const
{
    const juce::ScopedLock sl (lock);
    const auto found = pool.find (identifier);
    return found == pool.end() ? 0 : (int) found->second.size();
}

int PluginInstancePool::getNumInstances() const
{
    const juce::ScopedLock sl (lock);
    size_t count = 0;

    for (auto& entries : pool)
        count += entries.second.size();

    return (int) count;
}

void PluginInstancePool::clear()
{
    const juce::ScopedLock sl (lock);

    // A sequence that still runs an instance holds its node, not the instance: only a
    // graph that is gone or has moved on lets the pool be emptied safely.
   #if JUCE_DEBUG
    for (auto& entries : pool)
        for (auto& entry : entries.second)
            jassert (! entry.isStillRunning());
   #endif

    pool.clear();
}

} // namespace vux
