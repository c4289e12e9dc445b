#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace vux
{

class RackSpace;
class VuxRackWidget;
class WidgetServices;

/** What a rackspace asks of its front panel: its widgets in panel order, their activation,
    the panel's element in the document, and the news that a block's processor came or goes.

    The panel editor implements it (its rack view); the rackspace never sees the view itself.
    Message thread.
*/
class RackSpacePanel
{
public:
    virtual ~RackSpacePanel() = default;

    /** What makes a rackspace's panel: the panel editor's own, which the user interface
        registers, since it stands above the show. */
    using Factory = std::unique_ptr<RackSpacePanel> (*) (RackSpace& owner);

    /** Registers the factory (null withdraws it). A program registers one before it makes
        its first rackspace. Message thread. */
    static void setFactory (Factory factory) noexcept;

    /** The registered factory's panel for the rackspace; null while none is registered. */
    static std::unique_ptr<RackSpacePanel> create (RackSpace& owner);

    /** What the panel's widgets are built with and ask of the program. */
    virtual WidgetServices& getWidgetServices() const = 0;

    /** Every widget, panels in order and widgets in child order. */
    virtual juce::Array<VuxRackWidget*> getWidgets() const = 0;

    /** Takes a widget into the last panel (making one when there is none); returns it. */
    virtual VuxRackWidget& addWidget (std::unique_ptr<VuxRackWidget> widget) = 0;

    /** Deletes one widget, or every widget and panel. */
    virtual void deleteWidget (VuxRackWidget* widget) = 0;
    virtual void removeAll() = 0;

    /** On activation the widgets listen to the program's notifications again, their MIDI
        feedback starts afresh and the widgets that ignore variations send their values. */
    virtual void activateWidgets() = 0;
    virtual void deactivateWidgets() = 0;

    /** Every widget's MIDI pick-up waits again. */
    virtual void resetMIDIPickup() = 0;

    /** Every widget brings its MIDI assignment up to date with the applied rig setup and
        files it in the rackspace's table. */
    virtual void registerWidgetMIDIControls() = 0;

    /** The widgets bound to these blocks apply their current values again. */
    virtual void resendWidgetsOfNodes (const juce::Array<juce::uint32>& nodeIds) = 0;

    /** A widget bound to a block, with the parameter it is bound to. */
    struct WidgetBinding
    {
        VuxRackWidget* widget = nullptr;
        int paramIndex = -1;
    };

    /** A widget bound to a block with its value and mapping range, kept while the block's
        processor is replaced so that the new one can be given the same settings. */
    struct WidgetState
    {
        VuxRackWidget* widget = nullptr;
        int paramIndex = -1;
        float value = 0.0f, minimum = 0.0f, maximum = 1.0f;
    };

    /** The widgets bound to a block, in panel order. */
    virtual juce::Array<WidgetBinding> getWidgetsOfNode (juce::uint32 nodeId) const = 0;

    /** Appends the state of every widget bound to the block. */
    virtual void saveWidgetStatesOfNode (juce::uint32 nodeId, juce::Array<WidgetState>& states) const = 0;

    /** Unbinds every widget bound to the block. */
    virtual void detachWidgetsFromNode (juce::uint32 nodeId) = 0;

    /** The first widget in panel order with this handle, or null. */
    virtual VuxRackWidget* findWidgetByHandle (const juce::String& handle) const = 0;

    /** A block came (with its processor), or is about to go. */
    virtual void blockChanged (juce::uint32 nodeId, bool removed) = 0;

    /** Tells the OSC remote client about the active rackspace: its name alone, or the whole
        panel ("/ClearAll", the name, the global transpose, the tempo and every widget's
        state). Nothing unless OSC is on and the rackspace is the current one. */
    virtual void sendOSCSnapshot (bool nameOnly) = 0;

    /** The `RACKVIEW` element with the panels and their widgets. */
    virtual std::unique_ptr<juce::XmlElement> createXml() const = 0;

    /** Replaces the panels by those of a `RACKVIEW` element. */
    virtual void restoreFromXml (const juce::XmlElement& rackView) = 0;
};

} // namespace vux
