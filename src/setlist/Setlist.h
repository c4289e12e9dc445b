#pragma once

#include "setlist/Song.h"

#include <map>
#include <optional>
#include <vector>

namespace vux
{

/** A named running order of songs with one active song, and the program keys
    (bank x 256 + program) that select its song parts.

    The master list "All Songs" owns every song of the show; other setlists point at songs
    of the master list. In one setlist each key selects at most one part and each part holds
    at most one key. Message thread only.
*/
class Setlist
{
public:
    Setlist (const juce::String& setlistName, bool isMaster);
    ~Setlist();

    struct PartRef
    {
        int song = -1;
        int part = -1;
    };

    using ProgramLookup = std::map<int, PartRef>;
    using PartPrograms = std::map<int, std::vector<juce::int64>>;

    juce::Array<Song*> songs;
    juce::String name;
    const bool isMasterList;
    int activeSong = -1;

    ProgramLookup programLookup;
    PartPrograms partPrograms;

    Song* getSong (int index) const noexcept  { return songs[index]; }
    Song* getActiveSong() const noexcept      { return songs[activeSong]; }
    int getNumSongs() const noexcept          { return songs.size(); }

    //==============================================================================
    void addSong (Song* song, bool scroll);
    Song* createSong (const juce::String& name);
    void removeSong (int index);
    void moveSong (int from, int to, bool quiet);

    /** Makes the song at the index active and enters it at the part. */
    void selectSong (int index, int partIndex);

    void nextSong();
    void previousSong();
    void nextSongPart();
    void previousSongPart();
    juce::String getNextSongName() const;
    bool selectSongByName (const juce::String& songName, int partIndex);
    bool selectSongAndPartByName (const juce::String& songName, const juce::String& partName);

    //==============================================================================
    int getPartProgram (int songIndex, int partIndex) const;

    /** Gives the part the key bank x 256 + program, taking it from any other part; a
        negative program only removes the part's key. */
    void setPartProgram (int songIndex, int partIndex, int program, int bank, bool quiet);
    void partMoved (Song* song, int from, int to);

    /** Drops every key of the setlist at once. */
    void clearPrograms();

    /** Puts the songs into a new order in one step: order[newIndex] is the song's old index,
        each old index once. The keys stay on their parts and the active song stays the same
        song; nothing is announced. */
    void reorderSongs (const std::vector<int>& order);

    /** What an incoming program change on a bank selects: a part holding the key, else the
        song at position program + bank x 128 when that song holds no key. */
    std::optional<PartRef> findProgramTarget (int program, int bank) const;

    static std::optional<PartRef> findProgramTarget (const ProgramLookup& lookup, const PartPrograms& programs,
                                                     int numSongs, int program, int bank);

    //==============================================================================
    std::unique_ptr<juce::XmlElement> createXml() const;

    static juce::int64 makeEntry (int key, int partIndex) noexcept;
    static int entryKey (juce::int64 entry) noexcept    { return (int) (juce::uint32) (entry & 0xffffffff); }
    static int entryPart (juce::int64 entry) noexcept   { return (int) (entry >> 32); }

private:
    /** Removes the entries of a song that match, keeping both maps in step. */
    void removeEntries (int songIndex, const std::function<bool (juce::int64 entry)>& matches);

    /** Clears both maps and gives every key of the copy again, to the part the mapping names. */
    void reassignAll (const ProgramLookup& keys, const std::function<PartRef (PartRef)>& mapping);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Setlist)
};

} // namespace vux
