// The value flow of a widget: values from outside, from the group and from the bound
// parameter meet here, and leave for the parameter, OSC, the script and MIDI feedback.
#include "widgets/VuxRackWidget.h"

#include "app/NotificationNames.h"
#include "document/RackSpace.h"
#include "internal/audio/InternalPlugin.h"
#include "script/runtime/RuntimeEngine.h"

#include <cmath>

namespace vux
{

namespace
{
// The widget whose group spreading is switched off on this thread: a value that came from
// the group, or is applied on the group's behalf, is never handed on again.
thread_local const VuxRackWidget* groupSpreadBlockedFor = nullptr;

// Without a message manager no thread counts as the message thread, so callers then take the path
// meant for other threads.
bool isMessageThread()
{
    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
    return messageManager != nullptr && messageManager->isThisTheMessageThread();
}
} // namespace

// Marks one widget as barred from spreading to its group for the life of the scope. The destructor
// puts back the earlier mark, so scopes can nest. With block false the mark already in force stays
// as it is.
class VuxRackWidget::ScopedGroupSpreadBlock
{
public:
    ScopedGroupSpreadBlock (const VuxRackWidget& widget, bool block)
        : previous (groupSpreadBlockedFor)
    {
        if (block)
            groupSpreadBlockedFor = &widget;
    }

    ~ScopedGroupSpreadBlock() { groupSpreadBlockedFor = previous; }

private:
    const VuxRackWidget* const previous;

    JUCE_DECLARE_NON_COPYABLE (ScopedGroupSpreadBlock)
};

//==============================================================================
bool VuxRackWidget::isLoadingShow() const
{
    return services->isLoadingShow();
}

void VuxRackWidget::announcePropertiesChanged()
{
    services->getAnnouncements().sendActionMessage (MSG_WIDGET_PROPERTIES_CHANGED);
}

// An empty groupOrigin means the value came from outside the group. A grouped widget then calls
// this method on the group's members with the group name as origin, and that second call does the
// real work.
void VuxRackWidget::setWidgetValue (const juce::String& groupOrigin, float value)
{
    // Values come from scripts, OSC clients and files: one that is not a number is refused,
    // and none may pass as a display-only entry of the value queue.
    if (! std::isfinite (value))
        return;

    value = juce::jlimit (0.0f, 1.0f, value);
    resetMIDIPickup();

    if (groupOrigin.isEmpty() && groupName.isNotEmpty() && rackSpace != nullptr)
    {
        juce::Array<VuxRackWidget*> members;

        // Off the message thread the member list may be unavailable. The whole call is then
        // repeated on the message thread, where the copy succeeds, and is dropped if the widget
        // has been deleted by then.
        if (! copyGroupMembers (members))
        {
            juce::Component::SafePointer<VuxRackWidget> safeThis (this);
            juce::MessageManager::callAsync ([safeThis, value]
            {
                if (safeThis != nullptr)
                    safeThis->setWidgetValue ({}, value);
            });
            return;
        }

        for (auto* member : members)
        {
            // A request to skip the value flash covers the whole group, so it is copied before the
            // member handles the value.
            member->suppressValueFlash = suppressValueFlash.load();
            member->setWidgetValue (groupName, value);
        }

        return;
    }

    {
        // A member called on the group's behalf must not spread the value again, or it would
        // travel round the group.
        const ScopedGroupSpreadBlock block (*this, groupOrigin.isNotEmpty());

        // An unbound widget has no parameter range to go through, so OSC, script and MIDI get the
        // value as it is.
        if (paramIndex < 0)
        {
            if (! isLoadingShow())
            {
                sendOSCValue (value);
                handToScript (value);
                sendMIDIFeedback (value);
            }

            propagateToGroup (value);
        }
        else
            sendValueToParameter (value);
    }

    // Stored on the calling thread, without waiting for the queue. The queued entry is
    // display-only because the value has already been sent on above.
    storeValue (valueShownFor (value));
    enqueue ({ value, true, false, false }, true);

    // The message thread shows the value before returning; any other thread leaves it to the
    // message thread and never waits for it.
    if (isMessageThread())
        handleUpdateNowIfNeeded();
}

void VuxRackWidget::sendValueToParameter (float value)
{
    // Stops recursion: the first call sees 0 and goes on, while one made from inside it, for
    // instance by onValueChange, sees 1, takes its own count back and returns.
    if (sendDepth++ > 0)
    {
        --sendDepth;
        return;
    }

    // The group gets the widget value before this widget's mapping is applied to it.
    propagateToGroup (value);

    const auto mapping = getMapping();
    const auto direct = mapping.direct (value);
    const auto parameterValue = mapping.toParameter (value);

    // While a show loads, OSC, script and MIDI stay quiet, but the parameter below still receives
    // its value.
    if (! isLoadingShow())
    {
        sendOSCValue (direct);
        handToScript (direct);
        sendMIDIFeedback (direct);
    }

    {
        // What the plug-in reports back while this runs is the echo of this widget's send.
        const SendScope ownSend (*this);

        if (onValueChange != nullptr)
            onValueChange (parameterValue);

        sendToBinding (parameterValue);
    }

    --sendDepth;
}

void VuxRackWidget::sendToBinding (float parameterValue)
{
    // Read once, so the checks and the lookup use the same index even if the binding changes
    // meanwhile.
    const int index = paramIndex;

    if (index < 0)
        return;

    // Bypass is a reserved index, not an entry in the processor's parameter list, so it goes to
    // the block through the rack space.
    if (index == bypassParameter)
    {
        // The block is bypassed above the middle of the range, whichever way it runs.
        if (rackSpace != nullptr && nodeId != 0)
            rackSpace->setNodeBypassed ((juce::uint32) nodeId.load(), getMapping().bypassesAt (parameterValue));

        return;
    }

    auto* target = boundProcessor.load();

    // An index outside the parameter list yields a null pointer here, and nothing is sent.
    if (auto* parameter = target != nullptr ? target->getParameters()[index] : nullptr)
        parameter->setValueNotifyingHost (parameterValue);
}

void VuxRackWidget::handToScript (float value)
{
    // A negative address means that the script has no callback for this widget.
    const int address = scriptCallbackAddress;

    if (rackSpace != nullptr && address >= 0)
        rackSpace->getScriptEngine().RunOnWidgetChange (address, (double) value);
}

// Takes a value reported by the parameter, maps it back to the widget's scale and passes it on
// without writing to the parameter again.
void VuxRackWidget::parameterChanged (float parameterValue, Source source)
{
    const int index = paramIndex;

    if (! std::isfinite (parameterValue))
        return;

    auto* target = findProcessor();
    auto* internal = dynamic_cast<InternalPlugin*> (target);
    const auto reportsAlways = internal != nullptr && index >= 0 && internal->wantsEveryParameterChange (index);

    // A report from the source of the current change is this widget's own echo and is dropped,
    // unless an internal plug-in asks to have every change of this parameter reported.
    if (! reportsAlways && source == getChangeSource())
        return;

    if (isLoadingShow())
        return;

    const auto shown = getMapping().toWidget (parameterValue);

    // Queued before the calls below, so a value set on this widget during them lands later in the
    // queue and wins. The group gets this value when the queue is emptied.
    enqueue ({ shown, true, false, true }, false);

    sendOSCValue (shown);
    handToScript (shown);
    sendMIDIFeedback (shown);
    triggerAsyncUpdate();
}

// One float carries both value and kind: displayOnlyOffset + 0.4 is queued as a display-only 0.4,
// and an entry below the offset as a full value, clamped to 0 to 1.
void VuxRackWidget::queueValue (float entry)
{
    if (! std::isfinite (entry))
        return;

    const auto displayOnly = entry >= displayOnlyOffset;
    enqueue ({ juce::jlimit (0.0f, 1.0f, displayOnly ? entry - displayOnlyOffset : entry), displayOnly, false, false }, true);
}

void VuxRackWidget::enqueue (QueuedValue entry, bool triggerUpdate)
{
    {
        // The lock covers just the insertion, as values can arrive from several threads.
        const juce::ScopedLock sl (valueLock);
        valueQueue.add (entry);
    }

    if (triggerUpdate)
        triggerAsyncUpdate();
}

// Applies the newest queued value and caption and discards older ones: after 0.2, 0.5 and 0.9, the
// widget is set once, to 0.9.
void VuxRackWidget::handleAsyncUpdate()
{
    std::optional<QueuedValue> last;

    {
        // The entry is copied out under the lock and applied after it, so threads that queue
        // values don't wait for the widget to be updated.
        const juce::ScopedLock sl (valueLock);

        if (! valueQueue.isEmpty())
            last = valueQueue.getLast();

        valueQueue.clear();
        valueQueue.minimiseStorageOverheads();
    }

    if (last.has_value())
    {
        if (! last->displayOnly)
        {
            // Without the block, a value received from the group would be spread back to the
            // member it came from.
            const ScopedGroupSpreadBlock block (*this, last->fromGroup);
            setValue (false, last->value);
        }
        else
        {
            setValue (true, last->value);

            // Parameter changes reach the group here, after the queue has been reduced to one
            // entry, so a burst causes a single spread.
            if (last->spreadToGroup)
                propagateToGroup (last->value);
        }
    }

    juce::String text;
    bool hasCaption = false;

    {
        const juce::ScopedLock sl (captionLock);

        if (! captionQueue.isEmpty())
        {
            text = captionQueue[captionQueue.size() - 1];
            // Kept apart from the text, because an empty caption is a valid request to clear the
            // label.
            hasCaption = true;
        }

        captionQueue.clear();
    }

    if (hasCaption)
        showCaptionText (text);

    if (selected && isFrontPanelInEditMode())
        announcePropertiesChanged();
}

//==============================================================================
bool VuxRackWidget::copyGroupMembers (juce::Array<VuxRackWidget*>& members) const
{
    // Returns true on the message thread, so a caller that retries there after a failure does not
    // retry again. The rack space must not be null.
    if (isMessageThread())
    {
        members = rackSpace->getWidgetGroup (groupName);
        return true;
    }

    return rackSpace->tryCopyWidgetGroup (groupName, members);
}

void VuxRackWidget::propagateToGroup (float value)
{
    // The block is checked on the calling thread, before a retry can move the work to the message
    // thread.
    if (groupName.isEmpty() || rackSpace == nullptr || groupSpreadBlockedFor == this)
        return;

    juce::Array<VuxRackWidget*> members;

    if (! copyGroupMembers (members))
    {
        juce::Component::SafePointer<VuxRackWidget> safeThis (this);
        juce::MessageManager::callAsync ([safeThis, value]
        {
            if (safeThis != nullptr)
                safeThis->propagateToGroup (value);
        });
        return;
    }

    // Members get the value through their queues, marked as coming from the group, so they apply
    // it without spreading it further.
    for (auto* member : members)
        if (member != this)
            member->enqueue ({ value, false, true, false }, true);
}

// Returns false just when another member is bound to the same parameter of the same block. An
// empty name changes nothing and returns true; leaving a group is done with leaveGroup().
bool VuxRackWidget::setGroupName (const juce::String& name)
{
    if (rackSpace == nullptr || name.isEmpty() || name == groupName)
        return true;

    const auto members = rackSpace->getWidgetGroup (name);

    if (paramIndex >= 0)
        for (auto* member : members)
            if (member != this && member->nodeId == nodeId && member->paramIndex == paramIndex)
                return false;

    leaveGroup();

    // The newcomer adopts the first member's value while its own group name is still empty, so
    // this change is not spread to either group.
    if (auto* first = members.getFirst())
        setValue (false, first->getValue());

    rackSpace->addWidgetToGroup (name, this);
    groupName = name;
    return true;
}

void VuxRackWidget::leaveGroup()
{
    if (rackSpace != nullptr && groupName.isNotEmpty())
        rackSpace->removeWidgetFromGroup (groupName, this);

    groupName.clear();
}

// Sets the on-load value in the current variation, and in the others too if the widget ignores
// variations.
void VuxRackWidget::setLoadValue (float value)
{
    if (rackSpace == nullptr)
        return;

    auto& variations = rackSpace->getVariations();
    const auto current = rackSpace->getCurrentVariation();

    if (auto* variation = variations[current])
    {
        // Capturing comes first, so that the value given here is the one left in the entry.
        variation->captureWidgetValues();

        for (auto& entry : variation->values)
            if (entry.widget == this)
                entry.onLoadValue = value;
    }

    if (ignoresVariations)
        for (int i = 0; i < variations.size(); ++i)
            if (i != current)
                for (auto& entry : variations[i]->values)
                    if (entry.widget == this)
                        entry.onLoadValue = value;
}

//==============================================================================
void VuxRackWidget::setCaption (const juce::String& newCaption)
{
    {
        const juce::ScopedLock sl (oscLock);
        // The text is kept as written, placeholders included. The label gets the expanded form, so
        // the caption can be expanded again later.
        caption = newCaption;
    }

    showCaptionText (newCaption);
    updateCaptionOSCAddress();
}

// Changes the label but not the stored caption, which lets a value be shown for a while. The text
// is set before the font is fitted, because fitting measures the label's text.
void VuxRackWidget::showCaptionText (const juce::String& text)
{
    const auto shown = expandCaption (text);
    captionLabel->setText (shown, juce::dontSendNotification);
    fitCaptionFont();
    captionChanged (shown);
}

// Can be called off the message thread. The text reaches the label alone, so the next
// restoreCaption() brings back the stored caption.
void VuxRackWidget::setCaptionAsynchronously (const juce::String& text)
{
    {
        const juce::ScopedLock sl (captionLock);
        captionQueue.add (text);
    }

    triggerAsyncUpdate();
}

juce::String VuxRackWidget::getCaption() const
{
    // This is the text on screen, with placeholders expanded or a value shown briefly, and can
    // differ from the stored caption.
    return captionLabel != nullptr ? captionLabel->getText() : juce::String();
}

void VuxRackWidget::setOverrideName (bool shouldOverride)
{
    overrideName = shouldOverride;

    // Giving up the override replaces the user's caption with the parameter's at once.
    if (! shouldOverride)
        setCaption (getParameterCaption());

    if (isFrontPanelInEditMode())
        announcePropertiesChanged();
}

juce::String VuxRackWidget::getParameterCaption() const
{
    const int index = paramIndex;
    auto* target = findProcessor();

    if (index < 0 || target == nullptr)
        return {};

    if (index == bypassParameter)
        return rackSpace != nullptr && nodeId != 0
                 ? "Bypass plugin " + rackSpace->getNodeDisplayName ((juce::uint32) nodeId.load())
                 : juce::String();

    auto* parameter = target->getParameters()[index];

    if (parameter == nullptr)
        return {};

    const auto label = parameter->getLabel();
    return label.isNotEmpty() ? label : parameter->getName (1024);
}

juce::String VuxRackWidget::expandCaption (const juce::String& text) const
{
    // One pass over the caption as written, so text put in by a replacement is never
    // searched again.
    static const juce::String valuePlaceholder ("[value]"), rackspacePlaceholder ("[rackspace]");

    // An unbound widget leaves [value] in the caption as written. The value text is fetched just
    // for captions that use it.
    const auto valueText = paramIndex >= 0 && text.contains (valuePlaceholder) ? std::optional<juce::String> (getValueText())
                                                                               : std::nullopt;
    const auto rackspaceName = rackSpace != nullptr ? std::optional<juce::String> (rackSpace->getName()) : std::nullopt;

    juce::String result;
    int start = 0;

    for (;;)
    {
        const auto atValue = valueText.has_value() ? text.indexOf (start, valuePlaceholder) : -1;
        const auto atRackspace = rackspaceName.has_value() ? text.indexOf (start, rackspacePlaceholder) : -1;

        if (atValue < 0 && atRackspace < 0)
            break;

        // The nearer placeholder goes first. For "[rackspace]: [value]" with the name Keys and the
        // value 50.0, the matches are at 0 and 13, start moves to 11 and then 20, and the result
        // is "Keys: 50.0".
        const auto isValue = atValue >= 0 && (atRackspace < 0 || atValue < atRackspace);
        const auto at = isValue ? atValue : atRackspace;
        result += text.substring (start, at) + (isValue ? *valueText : *rackspaceName);
        start = at + (isValue ? valuePlaceholder : rackspacePlaceholder).length();
    }

    return result + text.substring (start);
}

juce::String VuxRackWidget::getValueText() const
{
    const int index = paramIndex;

    if (index < 0)
        return {};

    if (parameterHasText)
    {
        if (index == bypassParameter && rackSpace != nullptr && findBlockProcessor() != nullptr)
            return isBlockBypassed() ? "Bypassed" : "Processing";

        if (auto* target = findProcessor())
            if (auto* parameter = target->getParameters()[index])
                return parameter->getCurrentValueAsText();
    }

    // Also used when the processor or parameter can't be found. A value of 0.333 reads "33.3".
    return juce::String::formatted ("%.1f", juce::jlimit (0.0f, 1.0f, getParameterValue()) * 100.0f);
}

void VuxRackWidget::showValueInCaption()
{
    const auto text = getValueText();

    if (text.isEmpty())
        return;

    // The request to skip the flash is used up here, so it holds for one value. Showing the
    // caption again still refreshes a [value] placeholder.
    if (suppressValueFlash.exchange (false))
    {
        showCaptionText (caption);
        return;
    }

    // Restarting the timer keeps the value on screen while further values arrive.
    captionTimer.stop();
    showCaptionText (text);
    captionTimer.start (this, &VuxRackWidget::restoreCaption, 1000);
}

void VuxRackWidget::restoreCaption (double)
{
    captionTimer.stop();
    showCaptionText (caption);
}

void VuxRackWidget::fitCaptionFont()
{
    auto height = juce::jlimit (0.1f, 10000.0f, (float) captionFontHeight);
    auto font = captionLabel->getFont().withHeight (height);

    // Only the built-in editors shrink the caption until it fits.
    if (directProcessor)
    {
        const auto room = captionLabel->getWidth() - captionLabel->getBorderSize().getLeftAndRight();

        // Tests the width at the full height first, then goes down in steps of 1, never setting
        // less than 6. From 14 it tries 13, 12 and so on. Rounding up makes a text 80.2 wide too
        // wide for a room of 80.
        for (height = (float) captionFontHeight - 1.0f;
             height >= 6.0f && room < (int) std::ceil (font.getStringWidthFloat (captionLabel->getText()));
             height -= 1.0f)
            font = font.withHeight (height);
    }

    captionLabel->setFont (font);
}

//==============================================================================
void VuxRackWidget::actionListenerCallback (const juce::String& message)
{
    if (message == MSG_PLUGIN_BYPASS_CHANGED)
    {
        if (paramIndex == bypassParameter && rackSpace != nullptr && nodeId != 0)
        {
            suppressValueFlash = true;
            // The message does not say which block changed, so the widget reads its own block's
            // state. It is applied as display-only, since the block already has that state.
            setValue (true, getMapping().fromBypass (isBlockBypassed()));
        }
    }
    else if (message == MSG_INTERNAL_PLUGIN_PARAM_NAME_CHANGED)
    {
        // Only the mixer renames its parameters; a caption taken from a parameter name is
        // simply taken again.
        if (paramIndex >= 0 && ! overrideName)
            setCaption (getParameterCaption());
    }
    else if (message == MSG_RACK_SPACE_CHANGED)
    {
        rackSpaceChanged();
    }
}

} // namespace vux
