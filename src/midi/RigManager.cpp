/*
 * Keeps a set of MIDI rigs: two tables from uid to name, a list of rigs whose items refer to those
 * names by uid, and the index of the current rig. Edits refuse a clashing name and record the
 * change in changedFlag. Loading goes from file to text to parsed element, and only a document
 * that passes parseDocument reaches restoreFromXml, which reads the names before the rigs;
 * createXml is the way back out. New uids come from one counter for the whole process, which
 * loading can raise but not lower, so a new name doesn't take a uid that was read.
 */
#include "midi/RigManager.h"

#include "app/FileChoosers.h"
#include "app/GuardedXmlReader.h"
#include "app/Utf8Text.h"
#include "app/NumberText.h"

namespace vux
{

namespace
{
// The last uid handed out, shared by every setup of the process. Message thread.
juce::uint64 lastUid = 0;

// Letter case is ignored for tags only: attribute names such as "uid" and "data" must match
// exactly.
bool hasTag (const juce::XmlElement& element, const char* tag)
{
    return element.getTagName().equalsIgnoreCase (tag);
}

/** The children with the tag, letter case ignored, in document order. */
juce::Array<const juce::XmlElement*> childrenWithTag (const juce::XmlElement& parent, const char* tag)
{
    juce::Array<const juce::XmlElement*> found;

    for (const auto* child : parent.getChildIterator())
        if (hasTag (*child, tag))
            found.add (child);

    return found;
}

// The table is keyed by uid, so finding a name means walking every entry. The comparison is exact:
// "Desk" and "desk" are two names here, unlike rig names, where letter case is ignored.
bool tableHoldsName (const RigManager::AliasTable& table, const juce::String& name)
{
    for (RigManager::AliasTable::Iterator entry (table); entry.next();)
        if (entry.getValue() == name)
            return true;

    return false;
}

void copyTable (const RigManager::AliasTable& from, RigManager::AliasTable& to)
{
    // The target is emptied first, so both references must not name the same table. Entries are
    // copied one by one because juce::HashMap can't be copied as a whole.
    to.clear();

    for (RigManager::AliasTable::Iterator entry (from); entry.next();)
        to.set (entry.getKey(), entry.getValue());
}

void writeAliases (juce::XmlElement& root, const char* tag, const RigManager::AliasTable& table)
{
    for (RigManager::AliasTable::Iterator entry (table); entry.next();)
    {
        auto* alias = root.createNewChildElement (tag);
        // The uid is written as decimal text because the integer form of setAttribute takes an
        // int, too narrow for 64 bits. parseUid turns it back.
        alias->setAttribute ("uid", juce::String (entry.getKey()));
        alias->setAttribute ("data", entry.getValue());
    }
}

void writeItems (juce::XmlElement& rig, const char* tag, const juce::OwnedArray<RigItem>& items)
{
    auto* list = rig.createNewChildElement (tag);

    for (const auto* item : items)
        list->addChildElement (item->createXml().release());
}
} // namespace

//==============================================================================
RigManager::RigManager()
    : juce::FileBasedDocument (".rigsetup", "*.rigsetup", "Import Rigs", "Export Rigs")
{
    // The list starts with one rig so that currentRig, which starts at 0, names a real one.
    rigs.add (new Rig (*this, "Default"));
}

RigManager::~RigManager() = default;

juce::uint64 RigManager::getLastUid() noexcept
{
    return lastUid;
}

juce::uint64 RigManager::parseUid (const juce::String& text) noexcept
{
    juce::uint64 value = 0;

    // Stops at the first character that isn't a digit: "12ab" gives 12, while "-5" and an empty
    // text give 0.
    for (auto c : text.trimStart())
    {
        if (! juce::CharacterFunctions::isDigit (c))
            break;

        const auto digit = (juce::uint64) (c - '0');

        // Tests before multiplying, since unsigned arithmetic would wrap round silently. With a
        // limit of 18446744073709551615, a value of 1844674407370955161 may still take the digit
        // 5, which gives the limit itself; the digit 6 would pass it, so the limit is returned at
        // once.
        if (value > (std::numeric_limits<juce::uint64>::max() - digit) / 10)
            return std::numeric_limits<juce::uint64>::max();

        value = value * 10 + digit;
    }

    return value;
}

juce::String RigManager::nameOf (const AliasTable& table, juce::uint64 uid)
{
    return table.contains (uid) ? table[uid] : juce::String();
}

//==============================================================================
bool RigManager::addRig (const juce::String& rigName, const Rig* templateRig)
{
    for (const auto* rig : rigs)
        if (rig->name.equalsIgnoreCase (rigName))
            return false;

    auto rig = std::make_unique<Rig> (*this, rigName);

    if (templateRig != nullptr)
    {
        rig->copyFrom (*templateRig);
        // Set again after the copy, so that the new rig bears the requested name and not its
        // template's.
        rig->name = rigName;
    }

    // Runs after the copy, so that the bindings are matched to this setup's names whatever the
    // template brought along.
    rig->synchroniseWithAliases();
    rigs.add (rig.release());
    currentRig = rigs.size() - 1;
    changedFlag = true;
    return true;
}

bool RigManager::removeRig (int index)
{
    // The last remaining rig can't be removed, because a setup needs a current one.
    if (! juce::isPositiveAndBelow (currentRig, rigs.size()) || rigs.size() < 2)
        return false;

    rigs.remove (index);

    // Removing the current rig makes the one that followed it current.
    if (currentRig >= rigs.size())
        currentRig = rigs.size() - 1;

    changedFlag = true;
    return true;
}

bool RigManager::renameRig (int index, const juce::String& newName)
{
    if (! juce::isPositiveAndBelow (index, rigs.size()))
        return true;

    // The rig's own entry is passed over, so "main" can become "Main", which would otherwise clash
    // with itself.
    for (int i = 0; i < rigs.size(); ++i)
        if (i != index && rigs[i]->name.equalsIgnoreCase (newName))
            return false;

    rigs[index]->name = newName;
    changedFlag = true;
    return true;
}

juce::uint64 RigManager::addDeviceAlias (const juce::String& name, bool skipCurrentRig)
{
    return addAlias (deviceAliases, name, skipCurrentRig);
}

juce::uint64 RigManager::addControlAlias (const juce::String& name, bool skipCurrentRig)
{
    return addAlias (controlAliases, name, skipCurrentRig);
}

juce::uint64 RigManager::addAlias (AliasTable& table, const juce::String& name, bool skipCurrentRig)
{
    const auto trimmed = name.trim();

    // Uid 0 means no name, so the counter never wraps round to it.
    if (tableHoldsName (table, trimmed) || lastUid == std::numeric_limits<juce::uint64>::max())
        return 0;

    // Incremented before use, so the first uid of a process is 1 and 0 stays free to mean failure.
    const auto uid = ++lastUid;
    // The name must be in the table before the rigs are synchronised with it below.
    table.set (uid, trimmed);

    for (int i = 0; i < rigs.size(); ++i)
        if (! (skipCurrentRig && i == currentRig))
            rigs[i]->synchroniseWithAliases();

    changedFlag = true;
    return uid;
}

bool RigManager::renameDeviceAlias (juce::uint64 uid, const juce::String& newName)
{
    return renameAlias (deviceAliases, uid, newName);
}

bool RigManager::renameControlAlias (juce::uint64 uid, const juce::String& newName)
{
    return renameAlias (controlAliases, uid, newName);
}

bool RigManager::renameAlias (AliasTable& table, juce::uint64 uid, const juce::String& newName)
{
    const auto trimmed = newName.trim();

    // The entry being renamed is searched too, so giving a name its present spelling returns
    // false. A change of letter case alone passes.
    if (tableHoldsName (table, trimmed))
        return false;

    // Rigs refer to names by uid, so replacing the text under the same uid leaves their bindings
    // as they are.
    table.set (uid, trimmed);
    changedFlag = true;
    return true;
}

void RigManager::removeDeviceAlias (juce::uint64 uid)
{
    removeAlias (deviceAliases, uid);
}

void RigManager::removeControlAlias (juce::uint64 uid)
{
    removeAlias (controlAliases, uid);
}

void RigManager::removeAlias (AliasTable& table, juce::uint64 uid)
{
    // Both item lists of a rig are searched, whichever table the uid belongs to. removeObject also
    // deletes the item, so no pointer to it may be used afterwards.
    for (auto* rig : rigs)
    {
        if (auto* device = rig->findDeviceItem (uid))
            rig->devices.removeObject (device);

        if (auto* control = rig->findControlItem (uid))
            rig->controls.removeObject (control);
    }

    table.remove (uid);
    changedFlag = true;
}

void RigManager::getSortedAliasList (AliasList& list, const AliasTable& table)
{
    list.clear();

    for (AliasTable::Iterator entry (table); entry.next();)
    {
        // After every equal name: names compare by code point, upper case first.
        const auto& name = entry.getValue();
        // The list is sorted at every step, so a binary search finds the place. "Zoom" goes before
        // "amp", because upper case letters have the lower code points.
        const auto position = std::upper_bound (list.begin(), list.end(), name,
                                                [] (const juce::String& n, const std::pair<int, juce::String>& e)
                                                { return n.compare (e.second) < 0; });
        list.insert (position, { (int) entry.getKey(), name });
    }
}

void RigManager::copyFrom (const RigManager& other)
{
    // The own rigs are deleted before the other setup is read, so a setup must not be copied from
    // itself. Pointers to the old rigs are invalid from here on.
    rigs.clear();
    copyTable (other.deviceAliases, deviceAliases);
    copyTable (other.controlAliases, controlAliases);

    for (const auto* rig : other.rigs)
    {
        // Each rig is built anew with this setup as its manager, since a rig is tied to the one it
        // is constructed with.
        auto* copy = rigs.add (new Rig (*this, {}));
        copy->copyFrom (*rig);
    }

    currentRig = other.currentRig;
    changedFlag = false;
}

//==============================================================================
std::unique_ptr<juce::XmlElement> RigManager::createXml() const
{
    auto root = std::make_unique<juce::XmlElement> ("RIG_SETUP");
    // DEVICE and CONTROL serve twice: directly under the root they are names, inside a RIG they
    // are lists of items. Reading keeps them apart because childrenWithTag looks at direct
    // children only.
    writeAliases (*root, "DEVICE", deviceAliases);
    writeAliases (*root, "CONTROL", controlAliases);

    for (const auto* rig : rigs)
    {
        auto* element = root->createNewChildElement ("RIG");
        element->setAttribute ("name", rig->name);
        writeItems (*element, "DEVICE", rig->devices);
        writeItems (*element, "CONTROL", rig->controls);

        auto* outputs = element->createNewChildElement ("MIDIOUTLIST");

        for (const auto& [input, output] : rig->midiOutList)
        {
            auto* pairing = outputs->createNewChildElement ("MIDIOUT");
            pairing->setAttribute ("in", input);
            pairing->setAttribute ("out", output);
        }
    }

    root->setAttribute ("currentRig", currentRig);
    return root;
}

void RigManager::restoreFromXml (const juce::XmlElement& element)
{
    rigs.clear();
    deviceAliases.clear();
    controlAliases.clear();

    // Starts from the present counter, so reading can't lower it. With the counter at 7, a
    // document holding uids 3 and 12 raises it to 12, and the next new name gets 13.
    auto highestUid = lastUid;
    readAliases (element, "DEVICE", deviceAliases, highestUid);
    readAliases (element, "CONTROL", controlAliases, highestUid);
    lastUid = highestUid;

    for (const auto* rig : childrenWithTag (element, "RIG"))
        readRig (*rig);

    // The rest of the program always needs a current rig.
    if (rigs.isEmpty())
        rigs.add (new Rig (*this, "Default"));

    // The list can't be empty here, so the upper limit is at least 0. With three rigs, a value of
    // 7 becomes 2 and a value of -1 becomes 0.
    currentRig = juce::jlimit (0, rigs.size() - 1, NumberText::intAttribute (element, "currentRig"));
}

void RigManager::readAliases (const juce::XmlElement& element, const juce::String& tag, AliasTable& table,
                              juce::uint64& highestUid)
{
    for (const auto* alias : childrenWithTag (element, tag.toRawUTF8()))
    {
        const auto uid = parseUid (alias->getStringAttribute ("uid"));
        // When a uid occurs twice under one tag, the later name replaces the earlier.
        table.set (uid, alias->getStringAttribute ("data"));
        highestUid = juce::jmax (highestUid, uid);
    }
}

void RigManager::readRig (const juce::XmlElement& element)
{
    // The list owns the rig from the start, and the items are then restored against that same
    // object.
    auto* rig = rigs.add (new Rig (*this, element.getStringAttribute ("name")));

    for (const auto* list : childrenWithTag (element, "DEVICE"))
        for (const auto* item : childrenWithTag (*list, "RIG_ITEM"))
            rig->devices.add (RigItem::restoreFromXml (*rig, *item).release());

    for (const auto* list : childrenWithTag (element, "CONTROL"))
        for (const auto* item : childrenWithTag (*list, "RIG_ITEM"))
            rig->controls.add (RigItem::restoreFromXml (*rig, *item).release());

    for (const auto* list : childrenWithTag (element, "MIDIOUTLIST"))
        for (const auto* pairing : childrenWithTag (*list, "MIDIOUT"))
            rig->midiOutList[pairing->getStringAttribute ("in")] = pairing->getStringAttribute ("out");
}

//==============================================================================
juce::String RigManager::getDocumentTitle()
{
    return "Vuxstage Rig Setup";
}

juce::Result RigManager::parseDocument (const juce::String& text, std::unique_ptr<juce::XmlElement>& element)
{
    element = GuardedXmlReader::parseText (text);

    if (element == nullptr || ! hasTag (*element, "RIG_SETUP"))
    {
        // Clears an element with the wrong root tag as well, so after a failure the caller holds
        // null.
        element.reset();
        return juce::Result::fail ("Not a valid Rig Manager file");
    }

    return juce::Result::ok();
}

juce::Result RigManager::loadDocument (const juce::File& file)
{
    juce::String text;

    // A file that doesn't exist goes on with empty text, which leaves the verdict to
    // parseDocument.
    if (file.exists())
    {
        juce::MemoryBlock contents;

        if (auto read = GuardedXmlReader::readRegularFile (file, contents); read.failed())
            return read;

        text = Utf8Text::fromData (contents.getData(), contents.getSize());
    }

    std::unique_ptr<juce::XmlElement> element;
    const auto result = parseDocument (text, element);

    // The setup is touched only once the document has parsed, so a failed load leaves the present
    // rigs and names in place.
    if (result.wasOk())
        restoreFromXml (*element);

    return result;
}

juce::Result RigManager::saveDocument (const juce::File& file)
{
    if (! createXml()->writeTo (file))
        return juce::Result::fail ("Couldn't write to the file");

    return juce::Result::ok();
}

juce::File RigManager::getLastDocumentOpened()
{
    return {};
}

// Nothing is stored, which matches getLastDocumentOpened giving an empty file: no document is
// remembered between uses.
void RigManager::setLastDocumentOpened (const juce::File&) {}

juce::File RigManager::getSuggestedSaveAsFile (const juce::File& defaultFile)
{
    return FileChoosers::prepareSaveChooser (juce::FileBasedDocument::getSuggestedSaveAsFile (defaultFile));
}

} // namespace vux
