#pragma once

#include "engine/AudioProcessorGraph.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <map>
#include <vector>

namespace vux
{

/** Hosted plug-in instances that unloaded rackspaces gave back, kept for reuse by their
    identifier text, in the order they came.

    An instance given back together with the graph node it ran in is not handed out while a
    rendering sequence still holds that node: the audio thread may still be running it.
    Message thread; the pool's own lock guards every change.
*/
class PluginInstancePool
{
public:
    PluginInstancePool() = default;
    ~PluginInstancePool();

    /** Takes ownership. `formerNode` (may be null) is the node the instance ran in; the
        instance waits until no rendering sequence holds that node any more.
    */
    void add (const juce::String& identifier, std::unique_ptr<juce::AudioPluginInstance> instance,
              AudioProcessorGraph::Node::Ptr formerNode = nullptr);

    /** The first instance for the identifier that nothing runs any more, or null. */
    std::unique_ptr<juce::AudioPluginInstance> take (const juce::String& identifier);

    int getNumInstances (const juce::String& identifier) const;
    int getNumInstances() const;

    /** Deletes every pooled instance. */
    void clear();

private:
    struct Entry
    {
        std::unique_ptr<juce::AudioPluginInstance> instance;
        AudioProcessorGraph::Node::Ptr formerNode;

        bool isStillRunning() const noexcept
        {
            return formerNode != nullptr && formerNode->getReferenceCount() > 1;
        }
    };

    std::map<juce::String, std::vector<Entry>> pool;
    juce::CriticalSection lock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginInstancePool)
};

} // namespace vux
