/*
 * Connects a script object to a widget through one finder function shared by all instances. The
 * finder has to be installed before a bind can succeed. Its lock covers both replacing and calling
 * it, so a replacement from another thread waits until a running search is over.
 */
#include "script/runtime/ExternalWidget.h"

namespace vux
{

namespace
{
    struct FinderHolder
    {
        juce::CriticalSection lock;
        ExternalWidget::WidgetFinder finder;
    };

    FinderHolder& getFinderHolder()
    {
        // Created on first use, so it does not depend on the order in which static objects are
        // initialised.
        static FinderHolder holder;
        return holder;
    }
} // namespace

AllocatorThreadSafe& ExternalWidget::getPool()
{
    static AllocatorThreadSafe pool (sizeof (ExternalWidget), "ExternalWidget");
    return pool;
}

void ExternalWidget::setWidgetFinder (WidgetFinder finder)
{
    auto& holder = getFinderHolder();
    const juce::ScopedLock sl (holder.lock);
    holder.finder = std::move (finder);
}

juce::String ExternalWidget::ToString() const
{
    return "Widget: " + widgetName + " in Rackspace: " + rackspaceName;
}

bool ExternalWidget::Bind (const juce::String& newRackspaceName, const juce::String& newWidgetName)
{
    rackspaceName = newRackspaceName;
    widgetName = newWidgetName;

    ScriptBoundWidget* found = nullptr;

    {
        auto& holder = getFinderHolder();
        const juce::ScopedLock sl (holder.lock);

        // A missing finder is treated like an unknown rackspace.
        if (! holder.finder || ! holder.finder (rackspaceName, widgetName, found))
            return false;
    }

    widget = found;
    return found != nullptr;
}

} // namespace vux
