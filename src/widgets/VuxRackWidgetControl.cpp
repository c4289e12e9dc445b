// Remote control of a widget: learned MIDI controls with pick-up and feedback, and OSC
// under the widget's handle and to its directed target.
#include "widgets/VuxRackWidget.h"

#include "osc/OSCAddressValidation.h"
#include "osc/OSCBundleWriter.h"
#include "osc/OSCMessageWriter.h"
#include "document/RackSpaceOSCManager.h"
#include "document/RackSpaceManager.h"
#include "document/RackSpace.h"
#include "app/NumberText.h"

#include <juce_osc/juce_osc.h>

#include <cmath>

namespace vux
{

namespace
{
int signOf (float value) noexcept
{
    return (value > 0.0f) - (value < 0.0f);
}

/** How close the first control value after a reset must come to catch the widget. The
    limit itself counts as near; the small allowance keeps it so after float rounding
    (0.5 - 0.42 comes out a hair above 0.08). */
constexpr float pickupDistance = 0.08f + 1.0e-6f;

/** The address as the class library's message writes it (without a closing "/"), or empty
    where no OSC message can carry it. */
juce::String sentFormOfOSCAddress (const juce::String& address)
{
    if (address.trim().isEmpty())
        return {};

    try
    {
        return juce::OSCAddressPattern (address).toString();
    }
    catch (const juce::OSCException&)
    {
        return {};
    }
}
} // namespace

//==============================================================================
juce::String VuxRackWidget::getControlName() const
{
    auto name = caption.trim();
    const auto handle = getWidgetHandle();

    if (handle.isNotEmpty())
        name += (name.isNotEmpty() ? " (" : "(") + handle + ")";

    return name.isNotEmpty() ? name : juce::String ("(Unnamed widget)");
}

void VuxRackWidget::setMIDIAssignment (const juce::String& messageKey, const juce::String& deviceName, int messageCode,
                                       juce::uint64 rigControlId, bool doNotRegister, MIDIAssignmentTable* table,
                                       MIDICodeSets* codeSets, bool isMomentary)
{
    setReflectMIDI ({});
    lastFeedbackValue = -1.0f;
    MIDIControlListenerCallback::setMIDIAssignment (messageKey, deviceName, messageCode, rigControlId, doNotRegister,
                                                    table, codeSets, isMomentary);
}

MIDIAssignmentTable* VuxRackWidget::getOwnAssignmentTable() const
{
    return rackSpace != nullptr ? &rackSpace->getMidiAssignments() : nullptr;
}

MIDICodeSets* VuxRackWidget::getOwnCodeSets() const
{
    return rackSpace != nullptr ? &rackSpace->getMidiCodeSets() : nullptr;
}

juce::String VuxRackWidget::getRigOutputFor (const juce::String& inputDevice, const juce::String& fallback) const
{
    return services->getRigOutputFor (inputDevice, fallback);
}

void VuxRackWidget::assignmentChanged()
{
    if (! reflectMIDIOn)
        return;

    const auto device = getDeviceName();
    setReflectMIDI (device.isNotEmpty() ? getRigOutputFor (device, getReflectMIDI()) : juce::String());
    lastFeedbackValue = -1.0f;
}

void VuxRackWidget::midiControllerChanged (float value)
{
    if (invertMIDI)
        value = 1.0f - value;

    const int behaviour = widgetMoveBehavior;

    if (behaviour == 0)
    {
        handleMIDIControlValue (value);
        return;
    }

    if (behaviour != 1)
        return;

    const auto shown = getValue();

    if (pickupFirstValue.exchange (false))
    {
        lastMIDIInputValue = value;
        pickedUp = std::abs (shown - value) <= pickupDistance;
    }
    else if (! pickedUp && signOf (shown - lastMIDIInputValue.load()) != signOf (shown - value))
    {
        // The control has passed the widget's value since the first value was seen.
        pickedUp = true;
    }

    if (pickedUp)
        handleMIDIControlValue (value);
}

void VuxRackWidget::handleMIDIControlValue (float value)
{
    if (! std::isfinite (value))
        return;

    value = juce::jlimit (0.0f, 1.0f, value);

    if (handlesMIDIValueItself())
    {
        // Shown at once, so that a second press before the message thread runs toggles back.
        storeValue (valueShownFor (value));
        queueValue (value);
        return;
    }

    if (paramIndex >= 0)
        sendValueToParameter (value);
    else if (! isLoadingShow())
    {
        sendOSCValue (value);
        handToScript (value);
        sendMIDIFeedback (value);
    }

    storeValue (valueShownFor (value));
    enqueue ({ value, true, false, false }, true);
}

void VuxRackWidget::resetMIDIPickup() noexcept
{
    pickupFirstValue = true;
    pickedUp = false;
    lastMIDIInputValue = -1.0f;
}

void VuxRackWidget::setReflectMIDI (const juce::String& outputDevice)
{
    const PriorityInheritingLock::ScopedLockType sl (reflectLock);
    reflectMIDI = outputDevice;
}

juce::String VuxRackWidget::getReflectMIDI() const
{
    const PriorityInheritingLock::ScopedLockType sl (reflectLock);
    return reflectMIDI;
}

std::optional<juce::MidiMessage> VuxRackWidget::createFeedbackMessage (int messageCode, float value)
{
    const auto status = messageCode & 0xff;
    const auto firstData = (messageCode >> 8) & 0x7f;
    const auto level = (int) (127.0f * juce::jlimit (0.0f, 1.0f, value));

    // Only statuses that carry a value are fed back, each as the message it is.
    switch (status & 0xf0)
    {
        case 0x80: case 0x90: case 0xa0: case 0xb0:
            return juce::MidiMessage (status, firstData, level);

        case 0xc0:
            return juce::MidiMessage (status, firstData);

        case 0xd0:
            return juce::MidiMessage (status, level);

        case 0xe0:
        {
            const auto bend = (int) (16383.0f * juce::jlimit (0.0f, 1.0f, value));
            return juce::MidiMessage (status, bend & 0x7f, (bend >> 7) & 0x7f);
        }

        default:
            return std::nullopt;
    }
}

void VuxRackWidget::sendMIDIFeedback (float value)
{
    const auto output = getReflectMIDI();

    if (! reflectMIDIOn || output.isEmpty() || value == lastFeedbackValue.load())
        return;

    if (const auto message = createFeedbackMessage (getMessageCode(), value))
        services->sendToMidiOutput (output, *message);

    lastFeedbackValue = value;
}

//==============================================================================
juce::String VuxRackWidget::getWidgetHandle() const
{
    const juce::ScopedLock sl (oscLock);
    return widgetHandle;
}

juce::String VuxRackWidget::getOSCAddress() const
{
    const juce::ScopedLock sl (oscLock);
    return oscAddress;
}

bool VuxRackWidget::canSendOSCUnder (const juce::String& handle) const
{
    // A handle read from a file may hold characters no OSC address allows: such a widget
    // keeps its handle but gets no addresses.
    return handle.trim().isNotEmpty() && RackSpace::checkHandleName (handle).wasOk();
}

void VuxRackWidget::setHandleInternal (const juce::String& handle, const juce::String& address)
{
    const juce::ScopedLock sl (oscLock);
    widgetHandle = handle;
    oscAddress = address;
    valueOSCAddress = sentFormOfOSCAddress (address);
}

bool VuxRackWidget::setWidgetHandle (const juce::String& newHandle)
{
    const auto oldHandle = getWidgetHandle();

    if (newHandle == oldHandle || rackSpace == nullptr)
        return false;

    auto handle = newHandle;

    if (handle.trim().isNotEmpty())
        handle = rackSpace->makeUniqueHandleName (handle);

    auto& manager = rackSpace->getOSCManager();

    if (enableOSC && canSendOSCUnder (oldHandle))
        manager.disableOSCControl (oldHandle);

    if (enableOSC && canSendOSCUnder (handle))
    {
        setHandleInternal (handle, "/" + handle + "/SetValue");
        manager.enableOSCControlOfWidgets (this, handle);
        updateCaptionOSCAddress();
    }
    else
    {
        setHandleInternal (handle, {});
    }

    // The script's callback for the widget is the one named after its new handle.
    rackSpace->bindWidgetScriptCallback (*this);
    return true;
}

bool VuxRackWidget::setEnableOSC (bool shouldEnable)
{
    if (shouldEnable == enableOSC)
        return true;

    const auto handle = getWidgetHandle();

    if (handle.trim().isEmpty() || rackSpace == nullptr)
        return true;

    auto& manager = rackSpace->getOSCManager();

    if (! shouldEnable)
    {
        if (canSendOSCUnder (handle))
            manager.disableOSCControl (handle);

        setHandleInternal (handle, {});
        enableOSC = false;
        return true;
    }

    if (! canSendOSCUnder (handle))
    {
        enableOSC = true;
        return true;
    }

    if (manager.hasAddressStartingWith ("/" + handle + "/"))
    {
        enableOSC = false;
        return false;
    }

    manager.enableOSCControlOfWidgets (this, handle);
    setHandleInternal (handle, "/" + handle + "/SetValue");
    updateCaptionOSCAddress();
    enableOSC = true;
    return true;
}

void VuxRackWidget::releaseOSCAddresses()
{
    const auto handle = getWidgetHandle();

    if (rackSpace != nullptr && enableOSC && canSendOSCUnder (handle))
        rackSpace->getOSCManager().disableOSCControl (handle);

    setHandleInternal (handle, {});
}

void VuxRackWidget::updateCaptionOSCAddress()
{
    const juce::ScopedLock sl (oscLock);

    if (canSendOSCUnder (widgetHandle))
        captionOSCAddress = "/" + widgetHandle + "Name";
}

juce::String VuxRackWidget::getDirectedOSCIPAddressAndPort() const
{
    const juce::ScopedLock sl (oscLock);
    return directedOSCHost + ":" + juce::String (directedOSCPort);
}

bool VuxRackWidget::setDirectedOSCIPAddressAndPort (const juce::String& text)
{
    const juce::ScopedLock sl (oscLock);

    if (! validateIPAddressAndPort (text, false))
    {
        enableDirectedOSC = false;
        return false;
    }

    directedOSCHost = text.upToFirstOccurrenceOf (":", false, false).trim();
    directedOSCPort = text.contains (":") ? NumberText::readInt (text.fromFirstOccurrenceOf (":", false, false)) : 0;
    return true;
}

bool VuxRackWidget::setDirectedOSCAddressPattern (const juce::String& address)
{
    if (! validateOSCAddress (address, false))
        return false;

    const juce::ScopedLock sl (oscLock);
    directedOSCAddressPattern = address;
    return true;
}

juce::String VuxRackWidget::getDirectedOSCAddressPattern() const
{
    const juce::ScopedLock sl (oscLock);
    return directedOSCAddressPattern;
}

void VuxRackWidget::setEnableDirectedOSC (bool shouldEnable)
{
    const juce::ScopedLock sl (oscLock);
    enableDirectedOSC = shouldEnable;
}

bool VuxRackWidget::isDirectedOSCEnabled() const
{
    const juce::ScopedLock sl (oscLock);
    return enableDirectedOSC;
}

void VuxRackWidget::sendOSCValue (float value)
{
    const juce::ScopedLock sl (oscLock);

    if (! services->isOSCEnabled())
        return;

    try
    {
        // Written straight into the datagram: this runs for every value, often on the OSC
        // receive thread, and building the class library's bundle allocated each time.
        if (valueOSCAddress.isNotEmpty())
        {
            OSCBundleWriter bundle;
            bundle.add (OSCMessageWriter (valueOSCAddress, "f").addFloat32 (value));
            bundle.add (OSCMessageWriter (captionOSCAddress, "s").addString (caption));
            services->sendToOSCClient (bundle);
        }

        if (enableDirectedOSC)
            sendDirectedOSC (value);
    }
    catch (const juce::OSCException&)
    {
        // An address no OSC message can carry: nothing is sent.
    }
}

void VuxRackWidget::sendDirectedOSC (float value)
{
    // An address that was never accepted gets nothing. The server drops a target without a
    // host or port, and sends the rest through the calling thread's own socket under its
    // enabled and muted rules.
    if (! validateOSCAddress (directedOSCAddressPattern, false))
        return;

    services->sendToOSCTarget (juce::OSCMessage (juce::OSCAddressPattern (directedOSCAddressPattern), value),
                               directedOSCHost, directedOSCPort);
}

void VuxRackWidget::sendOSCState()
{
    sendOSCValue (getValue());
}

} // namespace vux
