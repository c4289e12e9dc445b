#include "midi/RigItem.h"

#include "midi/RigManager.h"
#include "app/NumberText.h"

namespace vux
{

RigItem::RigItem (Rig& rig, int itemType, juce::uint64 uid, const juce::String& device,
                  const juce::String& message, int data)
    : owner (&rig), type (itemType), nameUid (uid), midiDevice (device), midiMessage (message), midiData (data)
{
}

juce::String RigItem::getAliasName() const
{
    if (owner == nullptr || owner->owner == nullptr)
        return {};

    switch (type)
    {
        case deviceBinding:  return RigManager::nameOf (owner->owner->deviceAliases, nameUid);
        case controlBinding: return RigManager::nameOf (owner->owner->controlAliases, nameUid);
        default:             return {};
    }
}

void RigItem::setMidiDevice (const juce::String& newDevice)
{
    if (type == controlBinding)
    {
        moveMessageToDevice (newDevice);
    }
    else if (type == deviceBinding && owner != nullptr && midiDevice.isNotEmpty())
    {
        // Only control bindings follow: a file can list a device binding among the controls,
        // even this one, and following it would never end.
        for (auto* control : owner->controls)
            if (control != this && control->type == controlBinding && control->midiDevice == midiDevice)
                control->setMidiDevice (newDevice);
    }

    midiDevice = newDevice;

    if (owner != nullptr && owner->owner != nullptr)
        owner->owner->setChanged (true);
}

void RigItem::moveMessageToDevice (const juce::String& newDevice)
{
    // The device is named only at the start of the text ("Keys : Note ON C3, Channel 1"):
    // the same letters elsewhere (a device "C" and the note C3) belong to the message.
    const auto oldPrefix = midiDevice + " : ";

    if (midiMessage.startsWith (oldPrefix))
        midiMessage = newDevice + " : " + midiMessage.substring (oldPrefix.length());
}

std::unique_ptr<juce::XmlElement> RigItem::createXml() const
{
    auto element = std::make_unique<juce::XmlElement> ("RIG_ITEM");
    element->setAttribute ("type", type);
    element->setAttribute ("nameUid", juce::String (nameUid));
    element->setAttribute ("midiDevice", midiDevice);
    element->setAttribute ("midiMessage", midiMessage);
    element->setAttribute ("midiData", midiData);
    return element;
}

std::unique_ptr<RigItem> RigItem::restoreFromXml (Rig& rig, const juce::XmlElement& element)
{
    return std::make_unique<RigItem> (rig,
                                      NumberText::intAttribute (element, "type"),
                                      RigManager::parseUid (element.getStringAttribute ("nameUid")),
                                      element.getStringAttribute ("midiDevice"),
                                      element.getStringAttribute ("midiMessage"),
                                      NumberText::intAttribute (element, "midiData"));
}

} // namespace vux
