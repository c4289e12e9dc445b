/*
 * Numbers the callbacks from a shared counter and keeps, for each thread, the number its reported
 * changes are tagged with. A SendScope puts the sender's number in place and restores the previous
 * one when it ends, so scopes must end on their own thread, innermost first.
 */
#include "document/PluginParamListenerCallback.h"

#include <atomic>

namespace vux
{

namespace
{
std::atomic<PluginParamListenerCallback::Source> lastChangeSource { PluginParamListenerCallback::fromPlugin };

thread_local PluginParamListenerCallback::Source changeSourceOnThisThread = PluginParamListenerCallback::fromPlugin;

PluginParamListenerCallback::Source nextChangeSource() noexcept
{
    // Skips fromPlugin when the count wraps.
    auto source = ++lastChangeSource;
    // The first callback gets 1. After 4294967295 the count wraps to 0, which is fromPlugin, and
    // is stepped once more to 1.
    return source != PluginParamListenerCallback::fromPlugin ? source : ++lastChangeSource;
}
} // namespace

PluginParamListenerCallback::PluginParamListenerCallback()
    : ownSource (nextChangeSource())
{
}

PluginParamListenerCallback::SendScope::SendScope (const PluginParamListenerCallback& sender) noexcept
    : previous (changeSourceOnThisThread)
{
    changeSourceOnThisThread = sender.getChangeSource();
}

PluginParamListenerCallback::SendScope::~SendScope()
{
    changeSourceOnThisThread = previous;
}

PluginParamListenerCallback::Source PluginParamListenerCallback::getSourceOnThisThread() noexcept
{
    return changeSourceOnThisThread;
}

} // namespace vux
