// The WIDGET element: one widget in the Vux file, in panel templates and on the clipboard.
#include "widgets/VuxRackWidget.h"

#include "app/NotificationNames.h"
#include "osc/OSCAddressValidation.h"
#include "document/RackSpace.h"
#include "widgets/WidgetFactory.h"
#include "app/NumberText.h"

#include <cmath>
#include <cstdlib>
#include <map>

namespace vux
{

namespace
{
int flag (bool value) noexcept { return value ? 1 : 0; }

/** A decimal attribute as a float, 0 for text that is not a finite number. */
float readReal (const juce::XmlElement& element, const char* name, float fallback)
{
    // The fallback is for a missing attribute; one that is present but unreadable gives 0 instead.
    if (! element.hasAttribute (name))
        return fallback;

    const auto value = (float) NumberText::doubleAttribute (element, name);
    return std::isfinite (value) ? value : 0.0f;
}

/** Unsigned decimal text; anything that is not a plain run of digits reads as 0. */
juce::uint64 readUnsigned64 (const juce::String& text)
{
    const auto trimmed = text.trim();

    // Checking for digits keeps out a minus sign, which strtoull would accept and wrap to a huge
    // number. Twenty digits are enough for the largest 64-bit value, and a larger 20-digit number
    // becomes that maximum.
    if (trimmed.isEmpty() || ! trimmed.containsOnly ("0123456789") || trimmed.length() > 20)
        return 0;

    return (juce::uint64) std::strtoull (trimmed.toRawUTF8(), nullptr, 10);
}

void broadcastPropertiesChangedWhileEditing (VuxRackWidget& widget)
{
    if (VuxRackWidget::isFrontPanelInEditMode())
        widget.getServices().getAnnouncements().sendActionMessage (MSG_WIDGET_PROPERTIES_CHANGED);
}
} // namespace

//==============================================================================
std::unique_ptr<juce::XmlElement> VuxRackWidget::createXml (bool asCopy) const
{
    // A copy leaves out whatever ties the widget to its place in the document: id, block,
    // parameter and handle, with OSC and script switched off. Pasting it therefore gives an
    // unbound widget that doesn't compete with the original.
    auto element = std::make_unique<juce::XmlElement> ("WIDGET");
    element->setAttribute ("type", type);
    element->setAttribute ("style", style);

    if (! asCopy)
        element->setAttribute ("id", (int) runtimeId);

    element->setAttribute ("x", (double) relX);
    element->setAttribute ("y", (double) relY);
    element->setAttribute ("width", (double) relWidth);
    element->setAttribute ("height", (double) relHeight);
    element->setAttribute ("caption", caption);
    element->setAttribute ("overrideName", flag (overrideName));
    element->setAttribute ("captionVisible", flag (captionVisible));
    element->setAttribute ("captionHeight", (double) captionHeight);
    element->setAttribute ("reflectMIDI", getReflectMIDI());
    element->setAttribute ("reflectMIDIOn", flag (reflectMIDIOn));
    element->setAttribute ("midiSource", getMessageText());
    element->setAttribute ("midiDevice", getDeviceName());
    element->setAttribute ("midiData", getMessageCode());
    // Written as text because the identifier is 64 bits wide, more than an int attribute holds;
    // readUnsigned64() reads it back.
    element->setAttribute ("rigId", juce::String (getRigControlUid()));

    if (! asCopy)
    {
        element->setAttribute ("nodeId", nodeId.load());
        element->setAttribute ("paramIndex", paramIndex.load());

        auto value = getValue();

        // A widget that takes a value on loading saves that one, not the one on screen.
        if (updateOnLoadVux && rackSpace != nullptr)
            if (auto* variation = rackSpace->getVariations()[rackSpace->getCurrentVariation()])
            {
                // Stays 0 if the current variation has no entry for this widget.
                value = 0.0f;

                for (const auto& entry : variation->values)
                    if (entry.widget == this)
                    {
                        value = entry.onLoadValue;
                        break;
                    }
            }

        element->setAttribute ("widgetValue", (double) value);
    }
    else if (paramIndex < 0)
    {
        // A copy of a bound widget carries no value, so restoring it falls back on the new
        // widget's own.
        element->setAttribute ("widgetValue", (double) getValue());
    }

    element->setAttribute ("backPlate", backPlate);
    element->setAttribute ("backPlateVisible", flag (backPlateVisible));
    element->setAttribute ("min", (double) minValue.load());
    element->setAttribute ("max", (double) maxValue.load());
    element->setAttribute ("invert", flag (invertValue));
    element->setAttribute ("invertMIDI", flag (invertMIDI));
    element->setAttribute ("displayRange", displayRange);
    element->setAttribute ("ignoresVariations", flag (ignoresVariations));

    {
        // The switch and the pattern are read under one lock, so they are saved as a matching
        // pair.
        const juce::ScopedLock sl (oscLock);
        element->setAttribute ("enableDirectedOSC", flag (enableDirectedOSC));
        element->setAttribute ("directedOSCAddressPattern", directedOSCAddressPattern);
    }

    element->setAttribute ("directedOSCIPAddressAndPort", getDirectedOSCIPAddressAndPort());
    element->setAttribute ("widgetHandle", asCopy ? juce::String() : getWidgetHandle());
    element->setAttribute ("enableOSC", asCopy ? 0 : flag (enableOSC));

    if (asCopy)
        element->setAttribute ("enableVXScript", 0);

    element->setAttribute ("groupName", groupName);
    element->setAttribute ("widgetMoveBehavior", widgetMoveBehavior.load());
    element->setAttribute ("updateOnLoadVux", flag (updateOnLoadVux));
    element->setAttribute ("updateOnActivateRackspace", flag (updateOnActivateRackspace));

    // The attributes of the particular kind of widget come after the common ones, as they do when
    // reading.
    writeKindAttributes (*element);
    return element;
}

//==============================================================================
std::unique_ptr<VuxRackWidget> VuxRackWidget::restoreFromXml (RackSpace* rackSpace, const juce::XmlElement& element,
                                                              MIDIAssignmentTable* table, MIDICodeSets* codeSets,
                                                              WidgetServices& services)
{
    // The caller owns the result and must expect null, which is passed on when no widget could be
    // created for the saved type and style.
    auto widget = createWidget (rackSpace, NumberText::intAttribute (element, "type"), NumberText::intAttribute (element, "style"), false, services);

    if (widget == nullptr)
        return nullptr;

    auto& w = *widget;

    // Variations and song parts find their widgets by the id saved with them; an id that a
    // live widget already holds is kept as the saved id beside a fresh one.
    if (rackSpace != nullptr && NumberText::intAttribute (element, "id") > 0)
        w.takeIdFromFile ((juce::uint32) NumberText::intAttribute (element, "id"));

    w.updateOnLoadVux = element.getBoolAttribute ("updateOnLoadVux");

    // Before this widget's own state is read, the on-load values in all variations are refreshed:
    // from the live widget if it ignores variations, otherwise from the value stored in the
    // variation.
    if (w.updateOnLoadVux && rackSpace != nullptr)
        for (auto* variation : rackSpace->getVariations())
            for (auto& entry : variation->values)
                entry.onLoadValue = entry.widget->ignoresVariations ? entry.widget->getValue() : entry.value;

    // Updating on activation depends on updating on load, so it stays off without it, whatever the
    // file says.
    w.updateOnActivateRackspace = w.updateOnLoadVux && element.getBoolAttribute ("updateOnActivateRackspace");

    // Position and size are shares from 0 to 1: a saved 1.2 becomes 1.0, and a missing attribute
    // 0.
    const auto fraction = [&element] (const char* name) { return juce::jlimit (0.0f, 1.0f, readReal (element, name, 0.0f)); };
    w.setRelativeGeometry ({ fraction ("x"), fraction ("y"), fraction ("width"), fraction ("height") });

    if (const auto node = NumberText::intAttribute (element, "nodeId"); node != w.nodeId)
        w.setNodeId (node);

    // A missing index reads as -1, which leaves the widget unbound, as with a pasted copy.
    w.setParamIndex (NumberText::intAttribute (element, "paramIndex", -1));

    w.setMIDIAssignment (element.getStringAttribute ("midiSource"), element.getStringAttribute ("midiDevice"),
                         NumberText::intAttribute (element, "midiData"), readUnsigned64 (element.getStringAttribute ("rigId")),
                         false, table, codeSets, w.isMomentary());

    // The saved output is looked up for the widget's device, so the MIDI assignment above has to
    // be in place first.
    if (const auto reflect = element.getStringAttribute ("reflectMIDI"); reflect.isNotEmpty())
        w.setReflectMIDI (w.getRigOutputFor (w.getDeviceName(), reflect));
    else
        w.setReflectMIDI ({});

    // Lies outside the 0 to 1 range of widget values, so it equals none of them.
    w.lastFeedbackValue = -1.0f;
    w.reflectMIDIOn = element.getBoolAttribute ("reflectMIDIOn");

    // Range and inversion come before the value: a bound widget sends its value to the
    // restored plug-in at once, and must send it through the range it was saved with.
    w.setRange (readReal (element, "min", 0.0f), readReal (element, "max", 1.0f));
    w.setInvert (element.getBoolAttribute ("invert"));
    w.invertMIDI = element.getBoolAttribute ("invertMIDI");

    // The widget has no group yet, so the empty origin leads straight to its own parameter and no
    // other widget is changed.
    w.setWidgetValue ({}, readReal (element, "widgetValue", w.getValue()));

    w.setCaption (element.getStringAttribute ("caption"));
    w.overrideName = element.getBoolAttribute ("overrideName");

    // Without an override the caption follows the parameter's present name, which replaces the
    // saved text set just before.
    if (! w.overrideName)
        w.setCaption (w.getParameterCaption());

    broadcastPropertiesChangedWhileEditing (w);

    w.captionVisible = element.getBoolAttribute ("captionVisible");
    w.captionLabel->setVisible (w.captionVisible);

    // A caption resized by hand keeps its share of the widget's height.
    w.captionHeight = readReal (element, "captionHeight", 0.0f);
    // A share strictly between 0 and 1 asks for the caption to be laid out, so 0.25 does and a
    // missing attribute, read as 0, does not. The flag has to be set before resized() runs.
    w.captionLayoutPending = w.captionHeight > 0.0f && w.captionHeight < 1.0f;
    w.resized();

    w.backPlate = NumberText::intAttribute (element, "backPlate", 7);
    w.backPlateVisible = element.getBoolAttribute ("backPlateVisible", true);
    w.repaint();
    broadcastPropertiesChangedWhileEditing (w);

    // Any value other than 1 or 2 leaves the range the widget was created with.
    if (const auto range = NumberText::intAttribute (element, "displayRange"); range == 1 || range == 2)
        w.setDisplayRange (range);

    w.ignoresVariations = element.getBoolAttribute ("ignoresVariations");

    // Has to follow the flag, because setLoadValue() looks at it to decide whether the other
    // variations get the value too.
    if (w.ignoresVariations)
        w.setLoadValue (w.getValue());

    const auto pattern = element.getStringAttribute ("directedOSCAddressPattern");
    const auto patternValid = w.setDirectedOSCAddressPattern (pattern);
    w.setDirectedOSCIPAddressAndPort (element.getStringAttribute ("directedOSCIPAddressAndPort"));
    // Directed OSC is switched on just when the file asks for it, the pattern was accepted and the
    // address passes validation. The address is read back from the widget, so the check applies to
    // what it really holds.
    w.setEnableDirectedOSC (NumberText::intAttribute (element, "enableDirectedOSC") == 1 && patternValid
                            && validateIPAddressAndPort (w.getDirectedOSCIPAddressAndPort(), false));

    // The handle may be stored under any of three names; the first that isn't empty is used.
    auto handle = element.getStringAttribute ("widgetHandle");

    if (handle.isEmpty())
        handle = element.getStringAttribute ("widgetoscname");

    if (handle.isEmpty())
        handle = element.getStringAttribute ("widgetobjectscriptingname");

    if (handle.isNotEmpty())
    {
        w.setWidgetHandle (handle);

        // Files written before widgets had their own OSC switch answered OSC under any handle.
        const auto olderFile = services.isLoadingShow() && services.getLoadingShowVersion() < 2.0f;
        // The version counts just while a show is loading. A pasted widget, or one from a panel
        // template restored at another time, goes by its own enableOSC attribute.
        w.setEnableOSC (olderFile || element.getBoolAttribute ("enableOSC"));
    }
    else
    {
        w.setEnableOSC (false);
    }

    w.widgetMoveBehavior = NumberText::intAttribute (element, "widgetMoveBehavior");
    // Joining comes after the value has been restored, so loading does not push the saved value
    // onto the group. If the group already has members, the first one's value replaces the saved
    // one.
    w.setGroupName (element.getStringAttribute ("groupName"));
    w.readKindAttributes (element);

    // A restored widget starts out unselected, so both resize handles are hidden to match.
    w.selected = false;
    w.widgetResizer->setVisible (false);
    w.captionResizer->setVisible (false);
    w.repaint();
    return widget;
}

} // namespace vux
