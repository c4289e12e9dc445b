#pragma once

#include "midi/Rig.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <utility>
#include <vector>

namespace vux
{

/** A rig setup: the show's own names for its MIDI devices and controls, and the rigs that
    bind those names to concrete hardware, one of them current.

    Two setups exist while the program runs: the applied one, which Globals owns and which
    MIDI In blocks, widget assignments and global MIDI commands follow, and the copy the rig
    manager window edits. The setup travels as the RIG_SETUP element, in the settings under
    "rig_setup" and in ".rigsetup" files.

    Global names get uids that are unique across both tables and across every setup of the
    process; 0 means no name. Message thread.
*/
class RigManager : public juce::FileBasedDocument
{
public:
    using AliasTable = juce::HashMap<juce::uint64, juce::String>;

    /** One rig, "Default", current; no names. */
    RigManager();
    ~RigManager() override;

    juce::OwnedArray<Rig> rigs;
    int currentRig = 0;
    AliasTable deviceAliases;
    AliasTable controlAliases;

    /** Set by every edit; cleared by copyFrom and by the window's "Apply". */
    bool isChanged() const noexcept                 { return changedFlag; }
    void setChanged (bool isNowChanged) noexcept    { changedFlag = isNowChanged; }

    /** The rig at currentRig, or null when the index names none. */
    Rig* getCurrentRig() const noexcept             { return rigs[currentRig]; }

    /** Appends a rig (a copy of the template when one is given) and makes it current; false
        when a rig of that name exists, letter case ignored. */
    bool addRig (const juce::String& name, const Rig* templateRig);

    /** False while the current index is invalid or fewer than two rigs exist. Removing the
        current rig makes the one that followed it current. */
    bool removeRig (int index);

    /** False when another rig has the name, letter case ignored; an index outside the list
        changes nothing and counts as done. */
    bool renameRig (int index, const juce::String& newName);

    /** Adds a global name (trimmed) and gives every rig, or every rig but the current one,
        an empty binding for it. The new uid; 0 when the table holds the name already. */
    juce::uint64 addDeviceAlias (const juce::String& name, bool skipCurrentRig);
    juce::uint64 addControlAlias (const juce::String& name, bool skipCurrentRig);

    /** False when the table already holds the trimmed name, under any uid. */
    bool renameDeviceAlias (juce::uint64 uid, const juce::String& newName);
    bool renameControlAlias (juce::uint64 uid, const juce::String& newName);

    /** Drops the name and the first binding carrying its uid from every rig. */
    void removeDeviceAlias (juce::uint64 uid);
    void removeControlAlias (juce::uint64 uid);

    /** The table's (uid, name) pairs sorted by name, letter case counting; equal names keep
        the order in which the table gives them. */
    using AliasList = std::vector<std::pair<int, juce::String>>;
    static void getSortedAliasList (AliasList& list, const AliasTable& table);

    /** Takes everything from the other setup except lastUid; clears the changed flag. */
    void copyFrom (const RigManager& other);

    /** The name of a uid; empty when the table lacks it. */
    static juce::String nameOf (const AliasTable& table, juce::uint64 uid);

    //==============================================================================
    /** The RIG_SETUP element. */
    std::unique_ptr<juce::XmlElement> createXml() const;

    /** Replaces the setup by the element's, whatever its tag: names, rigs and their items,
        pairings, the current rig. A setup without rigs gets "Default", and the current rig
        is kept inside the list. The changed flag is left as it was. */
    void restoreFromXml (const juce::XmlElement& element);

    /** The leading digits of a uid text (after white space) as an unsigned number; 0 for
        anything else, the largest uid for digits beyond 64 bits. */
    static juce::uint64 parseUid (const juce::String& text) noexcept;

    /** The last uid handed out in this process; reading a setup only ever raises it. */
    static juce::uint64 getLastUid() noexcept;

    //==============================================================================
    juce::String getDocumentTitle() override;
    juce::Result loadDocument (const juce::File& file) override;
    juce::Result saveDocument (const juce::File& file) override;
    juce::File getLastDocumentOpened() override;
    void setLastDocumentOpened (const juce::File& file) override;
    /** The class library's proposal, in a folder that exists; its chooser opens with the
        keyboard in the file name field. */
    juce::File getSuggestedSaveAsFile (const juce::File& defaultFile) override;

    /** Parses a ".rigsetup" document's text: its element, or an error. */
    static juce::Result parseDocument (const juce::String& text, std::unique_ptr<juce::XmlElement>& element);

private:
    juce::uint64 addAlias (AliasTable& table, const juce::String& name, bool skipCurrentRig);
    bool renameAlias (AliasTable& table, juce::uint64 uid, const juce::String& newName);
    void removeAlias (AliasTable& table, juce::uint64 uid);
    void readAliases (const juce::XmlElement& element, const juce::String& tag, AliasTable& table, juce::uint64& highestUid);
    void readRig (const juce::XmlElement& element);

    bool changedFlag = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RigManager)
};

} // namespace vux
