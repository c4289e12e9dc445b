/*
 * Keeps an ordered list of songs, the active position, and the program numbers that select song
 * parts. Program assignments live in two tables, one from program key to song and part, the other
 * from song index to packed entries, and both must change together. Because they refer to songs by
 * position, removing, moving or reordering songs also renumbers them. The master list owns the
 * songs and the other lists only point to them, so a song enters the master list first and is
 * deleted only through it. Changes are announced by broadcasts and by notifying the manager.
 */
#include "setlist/Setlist.h"

#include "app/AppSettings.h"
#include "setlist/SetlistManager.h"
#include "setlist/SetlistServices.h"

#include <algorithm>

namespace vux
{

using namespace setlist;

namespace
{
SetlistManager& manager()
{
    return SetlistManager::createInstance();
}

// Read at each switch, so a changed setting applies to the next one. A missing setting counts as
// true, which keeps part switching inside the current song.
bool isSongPartSwitchingOnly()
{
    return settings().userSettings->getBoolValue ("songPartSwitchingOnly", true);
}
} // namespace

Setlist::Setlist (const juce::String& setlistName, bool isMaster)
    : name (setlistName), isMasterList (isMaster)
{
}

Setlist::~Setlist()
{
    // Only the master list deletes. Each song leaves the array first and is then destroyed with
    // the temporary pointer.
    if (isMasterList)
        for (int i = songs.size(); --i >= 0;)
            std::unique_ptr<Song> { songs.removeAndReturn (i) };
}

// Packs the part into the upper 32 bits and the key into the lower 32. Part 1 with key 517 gives
// 4294967813. The unsigned casts stop a negative key from spreading its sign into the part.
juce::int64 Setlist::makeEntry (int key, int partIndex) noexcept
{
    return (juce::int64) (((juce::uint64) (juce::uint32) partIndex << 32) | (juce::uint32) key);
}

//==============================================================================
void Setlist::addSong (Song* song, bool scroll)
{
    if (song == nullptr)
        return;

    // Registers the song with its owner before this list points to it. The master list ignores a
    // song it already has.
    if (! isMasterList)
        manager().getMasterList().addSong (song, false);

    if (songs.contains (song))
        return;

    songs.add (song);

    // The scrolling variant only sends its message; the new song is selected in the other case
    // alone.
    if (scroll)
    {
        broadcast (MSG_SCROLL_SETLIST_DOWN);
    }
    else
    {
        if (! isImporting())
            broadcast (MSG_SETLIST_CHANGED);

        selectSong (songs.size() - 1, 0);
    }

    manager().programTableChanged();
}

Song* Setlist::createSong (const juce::String& songName)
{
    auto* song = std::make_unique<Song> (manager().makeUniqueSongName (songName)).release(); // the master list owns it
    addSong (song, false);
    return song;
}

void Setlist::selectSong (int index, int partIndex)
{
    // An index outside the list yields null, so such a call, including one with -1, does nothing.
    if (auto* song = songs[index])
    {
        // A setlist stores its active song, the master list does not.
        const auto storedDifferently = index != activeSong && ! isMasterList;
        activeSong = index;
        manager().enterSong (*song, partIndex);

        if (storedDifferently && ! isImporting())
            markShowChanged();
    }
}

void Setlist::removeSong (int index)
{
    auto* song = songs[index];

    if (song == nullptr)
        return;

    const auto position = songs.indexOf (song);
    // Works on a copy, because reassignAll empties programLookup before it reads the keys it was
    // given.
    auto remaining = programLookup;

    for (auto it = remaining.begin(); it != remaining.end();)
        it = it->second.song == position ? remaining.erase (it) : std::next (it);

    // Songs behind the removed one move up: when song 2 goes, entries of song 3 now belong to song
    // 2 and those of song 1 stay.
    reassignAll (remaining, [position] (PartRef ref) { return PartRef { ref.song > position ? ref.song - 1 : ref.song, ref.part }; });

    std::unique_ptr<Song> owned;

    // The other lists must drop their pointers before the owner deletes the song. Their own
    // removeSong calls skip this branch, so nothing is deleted twice.
    if (isMasterList)
    {
        for (int i = 1; i < manager().getNumSetlists(); ++i)
            if (auto* other = manager().getSetlist (i); other != nullptr && other->songs.contains (song))
                other->removeSong (other->songs.indexOf (song));

        owned.reset (song);
    }

    songs.remove (index);
    owned.reset();
    broadcast (MSG_SETLIST_CHANGED);

    // Removing the last song of a list leaves -1 here, and selectSong then finds nothing to enter.
    if (activeSong >= songs.size())
        activeSong = songs.size() - 1;

    selectSong (activeSong, 0);
    manager().programTableChanged();
}

void Setlist::moveSong (int from, int to, bool quiet)
{
    if (from == to || ! juce::isPositiveAndBelow (from, songs.size()))
        return;

    if (! juce::isPositiveAndBelow (to, songs.size()))
        to = songs.size() - 1;

    // The active song is remembered by pointer, so it stays active wherever the move puts it.
    auto* active = songs[activeSong];
    songs.move (from, to);
    activeSong = songs.indexOf (active);

    // The moved song's entries are set aside now, since reassignAll clears both tables; they are
    // added again under the new position afterwards.
    std::vector<juce::int64> moved;

    if (auto found = partPrograms.find (from); found != partPrograms.end())
        moved = found->second;

    auto others = programLookup;

    for (auto it = others.begin(); it != others.end();)
        it = it->second.song == from ? others.erase (it) : std::next (it);

    // Shifts the songs between the two positions. Moving 1 to 3 turns songs 2 and 3 into 1 and 2;
    // moving 3 to 1 turns songs 1 and 2 into 2 and 3.
    reassignAll (others, [from, to] (PartRef ref)
    {
        if (from < ref.song && ref.song <= to)
            return PartRef { ref.song - 1, ref.part };

        if (to <= ref.song && ref.song < from)
            return PartRef { ref.song + 1, ref.part };

        return ref;
    });

    for (auto entry : moved)
        setPartProgram (to, entryPart (entry), entryKey (entry) & 0xff, entryKey (entry) >> 8, false);

    if (! quiet && ! isImporting())
    {
        markShowChanged();
        broadcast (MSG_SONG_CHANGED);
    }

    manager().programTableChanged();
}

//==============================================================================
void Setlist::nextSong()
{
    // Stops at the last song without wrapping. With no active song, the first one is selected.
    if (songs.size() > 1 && activeSong < songs.size() - 1)
        selectSong (activeSong < 0 ? 0 : activeSong + 1, 0);
}

void Setlist::previousSong()
{
    if (activeSong > 0)
        selectSong (activeSong - 1, 0);
}

void Setlist::nextSongPart()
{
    auto* song = getActiveSong();

    if (song == nullptr)
        return;

    if (song->currentPart < song->parts.size() - 1)
        song->nextPart();
    else if (! isSongPartSwitchingOnly())
        nextSong();
}

void Setlist::previousSongPart()
{
    auto* song = getActiveSong();

    if (song == nullptr)
        return;

    if (song->currentPart > 0)
    {
        song->previousPart();
        return;
    }

    if (isSongPartSwitchingOnly())
        return;

    previousSong();

    // Going back enters the previous song at its last part. At the first song previousSong changes
    // nothing, and the comparison with song prevents a jump to that same song's last part.
    if (auto* now = getActiveSong(); now != nullptr && now != song && ! now->parts.isEmpty())
        now->selectPart (now->parts.size() - 1);
}

juce::String Setlist::getNextSongName() const
{
    // Past the last song the array yields null, and the name is then empty.
    if (auto* next = songs[activeSong < 0 ? 0 : activeSong + 1])
        return next->songName;

    return {};
}

bool Setlist::selectSongByName (const juce::String& songName, int partIndex)
{
    for (int i = 0; i < songs.size(); ++i)
    {
        if (songs.getUnchecked (i)->songName.equalsIgnoreCase (songName))
        {
            selectSong (i, partIndex);
            return true;
        }
    }

    return false;
}

// The song name is matched without regard to case, the part name exactly. If no part matches, the
// song is still selected, with part index -1, and the result is true.
bool Setlist::selectSongAndPartByName (const juce::String& songName, const juce::String& partName)
{
    for (int i = 0; i < songs.size(); ++i)
    {
        auto* song = songs.getUnchecked (i);

        if (! song->songName.equalsIgnoreCase (songName))
            continue;

        int partIndex = -1;

        for (int p = 0; p < song->parts.size() && partIndex < 0; ++p)
            if (song->parts.getUnchecked (p)->songPartName == partName)
                partIndex = p;

        selectSong (i, partIndex);
        return true;
    }

    return false;
}

//==============================================================================
int Setlist::getPartProgram (int songIndex, int partIndex) const
{
    const auto found = partPrograms.find (songIndex);

    if (found == partPrograms.end())
        return -1;

    // Searches from the newest entry and returns the combined key of program and bank, or -1 when
    // the part has none.
    for (auto it = found->second.rbegin(); it != found->second.rend(); ++it)
        if (entryPart (*it) == partIndex)
            return entryKey (*it);

    return -1;
}

void Setlist::removeEntries (int songIndex, const std::function<bool (juce::int64)>& matches)
{
    const auto found = partPrograms.find (songIndex);

    if (found == partPrograms.end())
        return;

    auto& entries = found->second;

    // Runs backwards so that erasing an entry doesn't shift those still to be checked. Each match
    // leaves both tables.
    for (auto i = (int) entries.size(); --i >= 0;)
    {
        if (matches (entries[(size_t) i]))
        {
            programLookup.erase (entryKey (entries[(size_t) i]));
            entries.erase (entries.begin() + i);
        }
    }

    // An empty list must not remain, because findProgramTarget takes the mere presence of a song
    // here as a sign that it has programs.
    if (entries.empty())
        partPrograms.erase (found);
}

// Replaces the part's assignment; a negative program only clears it.
void Setlist::setPartProgram (int songIndex, int partIndex, int program, int bank, bool quiet)
{
    removeEntries (songIndex, [partIndex] (juce::int64 entry) { return entryPart (entry) == partIndex; });

    if (program >= 0)
    {
        // Program 5 in bank 2 becomes key 517. A key belongs to one part at a time, so an earlier
        // owner loses it before the new entry is stored.
        const auto key = program + bank * 256;

        if (auto owner = programLookup.find (key); owner != programLookup.end())
            removeEntries (owner->second.song, [key] (juce::int64 entry) { return entryKey (entry) == key; });

        programLookup[key] = { songIndex, partIndex };
        partPrograms[songIndex].push_back (makeEntry (key, partIndex));
    }

    if (! quiet && ! isImporting())
        broadcast (MSG_SONG_PART_CHANGED);

    manager().programTableChanged();
}

// Rebuilds both tables with each reference passed through mapping. The keys must be a copy and not
// programLookup itself, which is cleared first. Key 517 is split back into program 5 and bank 2.
void Setlist::reassignAll (const ProgramLookup& keys, const std::function<PartRef (PartRef)>& mapping)
{
    programLookup.clear();
    partPrograms.clear();

    for (const auto& [key, ref] : keys)
    {
        const auto target = mapping (ref);
        setPartProgram (target.song, target.part, key & 0xff, (key >> 8) & 0xffff, false);
    }
}

void Setlist::partMoved (Song* song, int from, int to)
{
    const auto position = songs.indexOf (song);

    if (position < 0 || from == to)
        return;

    const auto movedKey = getPartProgram (position, from);

    // The moved part's program is taken out first, so the renumbering below touches only the other
    // parts; it is put back under the new index at the end.
    if (movedKey >= 0)
        setPartProgram (position, from, -1, 0, false);

    const auto renumber = [from, to] (int part)
    {
        if (to < from && part >= to && part < from)
            return part + 1;

        if (from < to && part > from && part <= to)
            return part - 1;

        return part;
    };

    // Only part numbers change and the keys stay, so entries are rewritten in place, in both
    // tables. Moving part 0 to 2 turns parts 1 and 2 into 0 and 1.
    if (auto found = partPrograms.find (position); found != partPrograms.end())
    {
        for (auto& entry : found->second)
        {
            const auto part = renumber (entryPart (entry));
            entry = makeEntry (entryKey (entry), part);
            programLookup[entryKey (entry)] = { position, part };
        }
    }

    if (movedKey >= 0)
        setPartProgram (position, to, movedKey & 0xff, movedKey >> 8, false);

    broadcast (MSG_REBUILD_SONG_PART_PANELS);
    manager().programTableChanged();
}

void Setlist::clearPrograms()
{
    programLookup.clear();
    partPrograms.clear();
    manager().programTableChanged();
}

void Setlist::reorderSongs (const std::vector<int>& order)
{
    if ((int) order.size() != songs.size())
        return;

    // Inverts order, which gives the old index for each new position: 2, 0, 1 becomes 1, 2, 0. A
    // repeated or out-of-range index leaves some slot at -1, and the list is then left untouched.
    std::vector<int> newIndexOf ((size_t) songs.size(), -1);

    for (size_t i = 0; i < order.size(); ++i)
        if (juce::isPositiveAndBelow (order[i], songs.size()) && newIndexOf[(size_t) order[i]] < 0)
            newIndexOf[(size_t) order[i]] = (int) i;

    if (std::find (newIndexOf.begin(), newIndexOf.end(), -1) != newIndexOf.end())
        return; // not a permutation

    auto* active = songs[activeSong];
    juce::Array<Song*> reordered;

    for (auto index : order)
        reordered.add (songs.getUnchecked (index));

    songs.swapWith (reordered);
    activeSong = songs.indexOf (active);

    ProgramLookup lookup;
    PartPrograms programs;

    // Each stored song index must be valid in the old list, as it is used directly to look up the
    // new position.
    for (const auto& [key, ref] : programLookup)
    {
        const auto song = newIndexOf[(size_t) ref.song];
        lookup[key] = { song, ref.part };
        programs[song].push_back (makeEntry (key, ref.part));
    }

    programLookup.swap (lookup);
    partPrograms.swap (programs);
    manager().programTableChanged();
}

std::optional<Setlist::PartRef> Setlist::findProgramTarget (int program, int bank) const
{
    return findProgramTarget (programLookup, partPrograms, songs.size(), program, bank);
}

std::optional<Setlist::PartRef> Setlist::findProgramTarget (const ProgramLookup& lookup, const PartPrograms& programs,
                                                            int numSongs, int program, int bank)
{
    if (const auto found = lookup.find (program + bank * 256); found != lookup.end())
        return found->second;

    // Without a stored key, the number selects a song by position, 128 to a bank: program 5 in
    // bank 1 means song 133. A song with programs of its own is not reachable this way.
    const auto songIndex = program + bank * 128;

    if (songIndex >= numSongs || programs.count (songIndex) > 0)
        return std::nullopt;

    return PartRef { songIndex, 0 };
}

//==============================================================================
std::unique_ptr<juce::XmlElement> Setlist::createXml() const
{
    auto element = std::make_unique<juce::XmlElement> ("SETLIST");
    element->setAttribute ("name", name);
    element->setAttribute ("activeSong", activeSong);

    for (int s = 0; s < songs.size(); ++s)
    {
        auto* songElement = element->createNewChildElement ("SONG");
        songElement->setAttribute ("uid", songs.getUnchecked (s)->uid);

        for (int p = 0; p < songs.getUnchecked (s)->parts.size(); ++p)
        {
            if (const auto key = getPartProgram (s, p); key >= 0)
            {
                // Parts without a program are not written. The stored value is the combined key,
                // such as 517, so the bank is kept with the program.
                auto* partElement = songElement->createNewChildElement ("SONG_PART");
                partElement->setAttribute ("partIndex", p);
                partElement->setAttribute ("partPC", key);
            }
        }
    }

    return element;
}

} // namespace vux
