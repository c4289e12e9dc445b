#pragma once

#include "document/ShowSetlists.h"
#include "setlist/Setlist.h"

#include <atomic>
#include <memory>

namespace vux
{

class VuxRackWidget;

/** Owns every setlist of the show; setlist 0 is always the master list "All Songs".

    Everything runs on the message thread except selectByProgramChange(), which the MIDI
    input thread calls. That thread never reads the setlists themselves: it reads a copy of
    the active setlist's program table, which the message thread publishes after every
    change, and posts the selection to the message thread.
*/
class SetlistManager : public ShowSetlists
{
public:
    SetlistManager();
    ~SetlistManager() override;

    /** The process-wide manager, or null until start-up has built it. */
    static SetlistManager* getInstance() noexcept;

    /** Builds the process-wide manager once and registers it as the show's setlists. */
    static SetlistManager& createInstance();

    juce::String defaultSongName { "Song" };
    juce::String defaultSetlistName { "Setlist" };

    int getNumSetlists() const noexcept              { return setlists.size(); }
    Setlist* getSetlist (int index) const noexcept   { return setlists[index]; }
    Setlist& getMasterList() const noexcept          { return *setlists.getUnchecked (0); }
    Setlist* getActiveSetlist() const noexcept       { return setlists[activeSetlist]; }
    int getActiveSetlistIndex() const noexcept       { return activeSetlist; }

    bool isImporting() const noexcept                { return importing; }
    void setImporting (bool isImportingNow);

    //==============================================================================
    void clear() override;
    Setlist* createSetlist (const juce::String& name);
    void selectSetlist (int index);

    /** Deletes a setlist other than the master list; its songs stay in the master list. The
        active index is left for the caller to choose again; nothing is announced. */
    void removeSetlist (int index);
    juce::String makeUniqueSongName (const juce::String& name) const;
    juce::String makeUniqueSetlistName (const juce::String& name) const;
    std::unique_ptr<Song> duplicateSong (const Song& song, const juce::String& name);

    /** Runs the entry steps of a song that became active: part, transpose, program change. */
    void enterSong (Song& song, int partIndex);

    //==============================================================================
    /** Any thread. True when the active setlist takes the program change; the selection
        itself happens on the message thread (at once when called there). */
    bool selectByProgramChange (int program);

    void partRemoved (Song* song, int partIndex);

    /** Tells the songs that the show removed the rackspace at the index. */
    void rackspaceRemoved (int removedIndex) override;
    void variationRemoved (int rackspaceIndex, int removedVariation) override;

    /** Upkeep after the show moved a rackspace, or a variation inside a rackspace. */
    void rackspaceMoved (int from, int to) override;
    void variationMoved (int rackspaceIndex, int from, int to) override;

    /** Drops the widget's values from the snapshots of the parts on its rackspace. */
    void widgetRemoved (const VuxRackWidget& widget);

    /** The rackspaces predictive loading keeps loaded in setlist mode: those of the active
        song, then of the songs around it, whole songs at a time, until `maxRackSpaces`. */
    juce::Array<int> getWantedRackSpaces (int maxRackSpaces) const override;
    bool isRackspaceUsedInSongs (int rackspaceIndex, int variation, int& count, juce::String& firstSongName) const;

    /** Publishes the active setlist's program table for the MIDI input thread again. */
    void programTableChanged();

    //==============================================================================
    /** The `SETLISTS` element of the show. */
    std::unique_ptr<juce::XmlElement> createXml() const override;

    /** Rebuilds every setlist from the show's root element; without `SETLISTS` nothing
        changes. Call after the rackspaces are read. */
    void restoreFromXml (const juce::XmlElement& root) override;

    void describeForScripts (ScriptShowServices::State& state) const override;
    void moveForScripts (ScriptShowServices::SetlistMove move, int partIndex) override;

private:
    struct ProgramTable;

    static void applyProgramChange (int program, int bank);
    void resetToMasterList();
    void readSetlist (const juce::XmlElement& element);

    juce::OwnedArray<Setlist> setlists;
    int activeSetlist = 0;
    std::atomic<bool> importing { false };

    std::shared_ptr<const ProgramTable> programTable;

    // The process-wide manager outlives everything, so it carries no leak detector.
    JUCE_DECLARE_NON_COPYABLE (SetlistManager)
};

} // namespace vux
