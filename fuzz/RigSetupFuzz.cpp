// Rig setups from ".rigsetup" files and from the settings: any text is refused or read into a
// setup that always has a current rig, and what was read writes out and reads back the same.

#include "midi/RigManager.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace
{
bool sameTables (const vux::RigManager::AliasTable& a, const vux::RigManager::AliasTable& b)
{
    if (a.size() != b.size())
        return false;

    for (vux::RigManager::AliasTable::Iterator entry (a); entry.next();)
        if (! b.contains (entry.getKey()) || b[entry.getKey()] != entry.getValue())
            return false;

    return true;
}

bool sameItems (const juce::OwnedArray<vux::RigItem>& a, const juce::OwnedArray<vux::RigItem>& b)
{
    if (a.size() != b.size())
        return false;

    for (int i = 0; i < a.size(); ++i)
        if (a[i]->type != b[i]->type || a[i]->nameUid != b[i]->nameUid || a[i]->midiDevice != b[i]->midiDevice
            || a[i]->midiMessage != b[i]->midiMessage || a[i]->midiData != b[i]->midiData)
            return false;

    return true;
}

/** Equal content; the order of names within the tables is the hash table's own. */
bool sameSetups (const vux::RigManager& a, const vux::RigManager& b)
{
    if (a.currentRig != b.currentRig || a.rigs.size() != b.rigs.size()
        || ! sameTables (a.deviceAliases, b.deviceAliases) || ! sameTables (a.controlAliases, b.controlAliases))
        return false;

    for (int i = 0; i < a.rigs.size(); ++i)
        if (a.rigs[i]->name != b.rigs[i]->name || a.rigs[i]->midiOutList != b.rigs[i]->midiOutList
            || ! sameItems (a.rigs[i]->devices, b.rigs[i]->devices) || ! sameItems (a.rigs[i]->controls, b.rigs[i]->controls))
            return false;

    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto text = juce::String::fromUTF8 (reinterpret_cast<const char*> (data), static_cast<int> (size));

    std::unique_ptr<juce::XmlElement> element;

    if (! vux::RigManager::parseDocument (text, element).wasOk())
        return 0;

    vux::RigManager setup;
    setup.restoreFromXml (*element);

    if (setup.getCurrentRig() == nullptr)
        std::abort();

    // What the window and applying do with a setup read from outside.
    vux::RigManager copy;
    copy.copyFrom (setup);
    vux::RigManager::AliasList names;
    vux::RigManager::getSortedAliasList (names, copy.controlAliases);

    for (auto* rig : copy.rigs)
    {
        for (auto* item : rig->devices)
            item->setMidiDevice (item->midiDevice + "x");

        rig->synchroniseWithAliases();
    }

    // Through the document text, as a file or the settings would carry it.
    std::unique_ptr<juce::XmlElement> written;

    if (! vux::RigManager::parseDocument (setup.createXml()->toString(), written).wasOk())
        std::abort();

    vux::RigManager readBack;
    readBack.restoreFromXml (*written);

    if (! sameSetups (setup, readBack))
        std::abort();

    return 0;
}
