#pragma once

#include "document/PluginParamListener.h"

#include <map>
#include <memory>

namespace vux
{

class RackSpace;

/** The parameter listeners of one rackspace: one per block that callbacks are bound to,
    made with the first binding and deleted with the last. Message thread.
*/
class PluginParamListenerManager
{
public:
    explicit PluginParamListenerManager (RackSpace& owner);
    virtual ~PluginParamListenerManager();

    /** Binds the callback to the parameter, making the block's listener when it has none. */
    void addCallback (PluginParamListenerCallback* callback, juce::uint32 nodeId, int parameterIndex);

    /** Unbinds it; the block's listener goes with its last binding. */
    void removeCallback (PluginParamListenerCallback* callback, juce::uint32 nodeId, int parameterIndex);

    /** The block's processor is about to go: its listener leaves it. */
    void nodeRemoved (juce::uint32 nodeId);

    /** A block came (or came back with another processor): its listener follows it. */
    void nodeAdded (juce::uint32 nodeId);

    PluginParamListener* getListener (juce::uint32 nodeId) const;
    int getNumListeners() const noexcept                     { return (int) listeners.size(); }

private:
    RackSpace& rackSpace;
    std::map<juce::uint32, std::unique_ptr<PluginParamListener>> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginParamListenerManager)
};

} // namespace vux
