/*
 * Looks up, edits and copies the bindings of one rig, kept in two owned lists whose items refer to
 * global names by uid. The names themselves sit in the owning RigManager's alias tables, so an
 * item reaches its name through its rig and that manager. synchroniseWithAliases() brings both
 * lists in line with those tables.
 */
#include "midi/Rig.h"

#include "midi/RigManager.h"

namespace vux
{

namespace
{
RigItem* findFirst (const juce::OwnedArray<RigItem>& items, const std::function<bool (const RigItem&)>& matches)
{
    for (auto* item : items)
        if (matches (*item))
            return item;

    return nullptr;
}

// Each copy is built with the new rig as its owner, because an item resolves its name and reports
// changes through its owner.
void copyItems (const juce::OwnedArray<RigItem>& from, juce::OwnedArray<RigItem>& to, Rig& newOwner)
{
    to.clear();

    for (const auto* item : from)
        to.add (new RigItem (newOwner, item->type, item->nameUid, item->midiDevice, item->midiMessage, item->midiData));
}
} // namespace

Rig::Rig (RigManager& setup, const juce::String& rigName) : name (rigName), owner (&setup) {}

void Rig::markChanged()
{
    if (owner != nullptr)
        owner->setChanged (true);
}

RigItem* Rig::findDeviceItem (juce::uint64 nameUid) const
{
    return findFirst (devices, [nameUid] (const RigItem& item) { return item.nameUid == nameUid; });
}

RigItem* Rig::findControlItem (juce::uint64 nameUid) const
{
    return findFirst (controls, [nameUid] (const RigItem& item) { return item.nameUid == nameUid; });
}

RigItem* Rig::findDeviceItemForMidiDevice (const juce::String& midiDevice) const
{
    return findFirst (devices, [&midiDevice] (const RigItem& item) { return item.midiDevice == midiDevice; });
}

juce::String Rig::getDeviceAliasForMidiDevice (const juce::String& midiDevice) const
{
    const auto* item = findDeviceItemForMidiDevice (midiDevice);
    return item != nullptr ? item->getAliasName() : juce::String();
}

juce::String Rig::getControlAliasForMidiMessage (const juce::String& messageText) const
{
    const auto* item = findFirst (controls, [&messageText] (const RigItem& i) { return i.midiMessage == messageText; });
    return item != nullptr ? item->getAliasName() : juce::String();
}

juce::String Rig::getMidiOutputDeviceFor (const juce::String& inputDevice, const juce::String& fallback,
                                          const juce::StringArray& systemOutputs)
{
    // The lookup itself files the input, so that it is written with the rig.
    const auto& paired = midiOutList[inputDevice];

    // Empty means no pairing, whether the entry was filed just now or stored for a namesake.
    if (paired.isNotEmpty())
        return paired;

    if (systemOutputs.contains (inputDevice))
        return inputDevice;

    return fallback;
}

void Rig::setMidiOutputDeviceFor (const juce::String& inputDevice, const juce::String& outputDevice)
{
    // Pairing "Keys" with "Keys" stores an empty text, which getMidiOutputDeviceFor() resolves to
    // the output "Keys" while the system has one, and to the fallback otherwise.
    midiOutList[inputDevice] = inputDevice == outputDevice ? juce::String() : outputDevice;
}

void Rig::getUnassignedMidiInputDevices (juce::OwnedArray<RigItem>& list, juce::StringArray systemInputs) const
{
    // The array was passed by value, so the caller's order stays as it was.
    systemInputs.sort (true);

    for (const auto& device : systemInputs)
        if (findDeviceItemForMidiDevice (device) == nullptr)
            list.add (new RigItem (const_cast<Rig&> (*this), RigItem::unassignedDevice, 0, device));
}

void Rig::synchroniseWithAliases()
{
    if (owner == nullptr)
        return;

    // Existing bindings keep their device and message, since only uids without an item are added.
    // The setup is marked changed only when an item is really added.
    const auto addMissing = [this] (const RigManager::AliasTable& table, juce::OwnedArray<RigItem>& items, int type)
    {
        for (RigManager::AliasTable::Iterator entry (table); entry.next();)
        {
            const auto uid = entry.getKey();

            if (findFirst (items, [uid] (const RigItem& item) { return item.nameUid == uid; }) == nullptr)
            {
                items.add (new RigItem (*this, type, uid));
                markChanged();
            }
        }
    };

    const auto dropNameless = [this] (juce::OwnedArray<RigItem>& items)
    {
        for (int i = items.size(); --i >= 0;)
        {
            // The name is looked up by the item's own type, not by the list it is in, so an item
            // of type unassignedDevice has no name and is dropped from either list.
            if (items[i]->getAliasName().isEmpty())
            {
                items.remove (i);
                markChanged();
            }
        }
    };

    addMissing (owner->deviceAliases, devices, RigItem::deviceBinding);
    addMissing (owner->controlAliases, controls, RigItem::controlBinding);
    dropNameless (devices);
    dropNameless (controls);
}

void Rig::addDeviceItem (RigItem& item)
{
    // The caller's item changes type as well, for instance one from
    // getUnassignedMidiInputDevices(). The caller keeps that item, and the rig owns the copy.
    item.type = RigItem::deviceBinding;
    devices.add (new RigItem (*this, item.type, item.nameUid, item.midiDevice, item.midiMessage, item.midiData));
    markChanged();
}

void Rig::copyFrom (const Rig& other)
{
    // The owner stays the same, so the copied uids are resolved in this rig's own setup from now
    // on.
    name = other.name;
    copyItems (other.devices, devices, *this);
    copyItems (other.controls, controls, *this);
    midiOutList = other.midiOutList;
}

} // namespace vux
