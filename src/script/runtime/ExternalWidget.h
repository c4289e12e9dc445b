#pragma once

#include "script/runtime/AllocatorThreadSafe.h"
#include "script/runtime/ScriptBoundWidget.h"
#include "script/runtime/VXSRTBaseObject.h"

#include <functional>

namespace vux
{

/** Follows a widget of any rackspace by its rackspace's name and its handle. It holds the widget
    weakly: when the widget goes, the object is simply unbound. Calls posted for the object
    hold it weakly too, and find it gone once its script is unloaded. */
class ExternalWidget : public PooledObject<ExternalWidget>
{
public:
    /** How Bind finds a widget: returns false when no rackspace has the name; otherwise sets the
        widget (null when the rackspace has no widget with the handle) and returns true. Set once
        by the layer that owns the rackspaces. */
    using WidgetFinder = std::function<bool (const juce::String& rackspaceName, const juce::String& handle,
                                             ScriptBoundWidget*& widget)>;

    ExternalWidget() = default;

    static AllocatorThreadSafe& getPool();

    static void setWidgetFinder (WidgetFinder finder);

    /** "Widget: " + widget name + " in Rackspace: " + rackspace name. */
    juce::String ToString() const override;

    /** Binds the object to a widget; false (keeping the old widget) when no rackspace has the
        name, false (unbound) when it has no such widget. The names are kept in both cases. */
    bool Bind (const juce::String& rackspaceName, const juce::String& widgetName);

    ScriptBoundWidget* getWidget() const noexcept { return widget.get(); }
    const juce::String& getRackspaceName() const noexcept { return rackspaceName; }
    const juce::String& getWidgetName() const noexcept { return widgetName; }

private:
    juce::String rackspaceName;
    juce::String widgetName;
    juce::WeakReference<ScriptBoundWidget> widget;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ExternalWidget)
};

} // namespace vux
