/*
 * Keeps the show's setlists in memory, turns them to and from XML, and brings a chosen song into
 * play. The master list owns the songs and the other lists borrow them, so it is built first and
 * destroyed last, and upkeep for rackspaces, variations and widgets walks the master list alone. A
 * MIDI program change is first tested against a published copy of the active setlist's keys, then
 * decided again on the message thread against the live lists. The importing flag spans these
 * paths: while it is up, program changes are refused and selecting a setlist or song stays silent.
 */
#include "setlist/SetlistManager.h"

#include "document/RackSpace.h"
#include "setlist/SetlistMidiCommands.h"
#include "setlist/SetlistServices.h"
#include "setlist/SetlistXml.h"

namespace vux
{

using namespace setlist;

namespace
{
std::atomic<SetlistManager*> processWideManager { nullptr };
constexpr const char* masterListName = "All Songs";
} // namespace

/** What the MIDI input thread may read of the active setlist: a copy, never changed. */
struct SetlistManager::ProgramTable
{
    Setlist::ProgramLookup lookup;
    Setlist::PartPrograms programs;
    // Bounds the fallback by song position. Program 5 on bank 1 means position 5 + 1 x 128 = 133,
    // which takes at least 134 songs.
    int numSongs = 0;
};

SetlistManager::SetlistManager()
{
    // getMasterList() reads index 0 unchecked, so the array must hold the master list from
    // construction on.
    setlists.add (new Setlist (masterListName, true));
}

SetlistManager::~SetlistManager()
{
    // Used for its order of deletion: borrowing lists go before the owner of the songs. The empty
    // master list it leaves behind is deleted with the array.
    resetToMasterList();
}

SetlistManager* SetlistManager::getInstance() noexcept
{
    return processWideManager.load();
}

SetlistManager& SetlistManager::createInstance()
{
    if (processWideManager.load() == nullptr)
    {
        auto* manager = std::make_unique<SetlistManager>().release(); // lives until the process ends
        processWideManager = manager;
        ShowSetlists::setCurrent (manager);

        // What MIDI control asks of the setlists; lives as long.
        MidiSetlistCommands::setCurrent (std::make_unique<SetlistMidiCommands> (*manager).release());
    }

    return *processWideManager.load();
}

void SetlistManager::setImporting (bool isImportingNow)
{
    // Lowering the flag also publishes the key table, so the MIDI side sees what the import built.
    importing = isImportingNow;

    if (! importing)
        programTableChanged();
}

//==============================================================================
void SetlistManager::resetToMasterList()
{
    // Other setlists point at the master list's songs: they go first.
    while (setlists.size() > 1)
        setlists.removeLast();

    // Song pointers and Setlist references taken earlier are dead from here on; fetch the master
    // list again after a reset, as restoreFromXml() does.
    setlists.clear();
    setlists.add (new Setlist (masterListName, true));
    activeSetlist = 0;
}

void SetlistManager::clear()
{
    resetToMasterList();
    broadcast (MSG_SETLIST_CHANGED);
    programTableChanged();
}

Setlist* SetlistManager::createSetlist (const juce::String& name)
{
    // The name is made unique before the list joins the array, so it is not compared with itself.
    auto* setlist = setlists.add (new Setlist (makeUniqueSetlistName (name), false));
    selectSetlist (setlists.size() - 1);
    return setlist;
}

void SetlistManager::removeSetlist (int index)
{
    // Index 0 is refused because the remaining setlists point at the master list's songs.
    if (index <= 0 || index >= setlists.size())
        return;

    setlists.remove (index);
    // After a removal the unchanged active index may name another setlist or none, so the MIDI
    // thread's copy is renewed at once.
    programTableChanged();
}

void SetlistManager::selectSetlist (int index)
{
    if (! juce::isPositiveAndBelow (index, setlists.size()))
        return;

    // Must be compared before the index is overwritten; the answer decides at the end whether the
    // show counts as changed.
    const auto isAnotherSetlist = index != activeSetlist;
    activeSetlist = index;
    // Published even during an import, ahead of the early return, so the table follows the active
    // index.
    programTableChanged();

    if (importing)
        return;

    broadcast (MSG_SETLIST_CHANGED);
    auto& setlist = *setlists.getUnchecked (index);

    if (auto* song = setlist.getActiveSong())
        enterSong (*song, 0);

    // Showing the active setlist again is browsing: only another one is stored differently.
    if (isAnotherSetlist)
        markShowChanged();
}

namespace
{
juce::String makeUniqueName (const juce::String& name, const juce::String& defaultName,
                             const std::function<bool (const juce::String&)>& isTaken)
{
    const auto base = name.isEmpty() ? defaultName : name;
    // The bare default name is numbered from the start: "Song" gives "Song 1", and "Song 2" if
    // that is taken. Another name stays as it is while free: "Intro", then "Intro 1", "Intro 2".
    auto candidate = base == defaultName ? base + " 1" : base;

    for (int n = 1; isTaken (candidate); ++n)
        candidate = base + " " + juce::String (n);

    return candidate;
}
} // namespace

juce::String SetlistManager::makeUniqueSongName (const juce::String& name) const
{
    return makeUniqueName (name, defaultSongName, [this] (const juce::String& candidate)
    {
        // Case is ignored, so "intro" clashes with "Intro". The master list is enough to search,
        // as other setlists borrow their songs from it.
        for (auto* song : getMasterList().songs)
            if (song->songName.equalsIgnoreCase (candidate))
                return true;

        return false;
    });
}

juce::String SetlistManager::makeUniqueSetlistName (const juce::String& name) const
{
    return makeUniqueName (name, defaultSetlistName, [this] (const juce::String& candidate)
    {
        // The master list takes part in the comparison: a new setlist called "all songs" becomes
        // "all songs 1".
        for (auto* setlist : setlists)
            if (setlist->name.equalsIgnoreCase (candidate))
                return true;

        return false;
    });
}

std::unique_ptr<Song> SetlistManager::duplicateSong (const Song& song, const juce::String& name)
{
    // Copies the song through its XML form with the importing flag raised. The earlier flag value
    // is put back, so a duplicate made inside an import does not end it, and the flag is set
    // directly because setImporting (false) would also publish the table.
    const auto wasImporting = importing.load();
    importing = true;
    const auto element = song.createXml();
    auto copy = Song::restoreFromXml (*element, true, nullptr);
    importing = wasImporting;

    copy->songName = makeUniqueSongName (name);
    markShowChanged();
    // The copy is in no setlist yet; the caller owns it and has to add it.
    return copy;
}

void SetlistManager::enterSong (Song& song, int partIndex)
{
    // The part is chosen even during an import; transpose and program change are left out then.
    song.selectPart (partIndex);

    if (importing)
        return;

    // The global transpose is touched only when it differs from the song's. Without a show this
    // step is skipped, but the program change below is still sent.
    if (auto* manager = show(); manager != nullptr && song.transpose != manager->getGlobalTranspose())
        manager->setGlobalTranspose (song.transpose, true);

    song.sendProgramChange();
}

//==============================================================================
void SetlistManager::programTableChanged()
{
    // Stays null when there is no active setlist, which makes selectByProgramChange() refuse
    // program changes.
    std::shared_ptr<const ProgramTable> table;

    if (auto* setlist = getActiveSetlist())
        table = std::make_shared<const ProgramTable> (ProgramTable { setlist->programLookup, setlist->partPrograms,
                                                                     setlist->getNumSongs() });

    // The table is swapped whole. A reader that loaded the old one keeps it alive through its
    // shared pointer, and it holds indices and keys, not song pointers, so deleted songs cannot
    // dangle in it.
    std::atomic_store (&programTable, std::move (table));
}

bool SetlistManager::selectByProgramChange (int program)
{
    auto* manager = show();

    if (manager == nullptr || manager->isLoading() || importing.load())
        return false;

    // Loaded once, so the whole decision rests on one table even if a new one is published
    // meanwhile.
    const auto table = std::atomic_load (&programTable);

    if (table == nullptr)
        return false;

    // Read on arrival and passed along by value, so a later bank change does not alter a selection
    // already posted.
    const auto bank = manager->getBank();

    if (! Setlist::findProgramTarget (table->lookup, table->programs, table->numSongs, program, bank).has_value())
        return false;

    // The song model belongs to the message thread: a program change from the MIDI input
    // thread only posts the selection, which is decided again against the model there.
    if (juce::MessageManager::existsAndIsCurrentThread())
        applyProgramChange (program, bank);
    else
        juce::MessageManager::callAsync ([program, bank] { applyProgramChange (program, bank); });

    return true;
}

void SetlistManager::applyProgramChange (int program, int bank)
{
    // A posted call runs later, when an import or load may have begun, so the conditions are
    // tested again. The manager is looked up afresh because the function is static and the message
    // carries only two numbers.
    auto* manager = processWideManager.load();
    auto* rackSpaces = show();

    if (manager == nullptr || manager->isImporting() || (rackSpaces != nullptr && rackSpaces->isLoading()))
        return;

    if (auto* setlist = manager->getActiveSetlist())
        if (const auto target = setlist->findProgramTarget (program, bank))
            setlist->selectSong (target->song, target->part);
}

void SetlistManager::partRemoved (Song* song, int partIndex)
{
    // Call this while the part is still in the song: the count must include it, or the last part's
    // key would not be shifted down.
    const auto partCount = song->parts.size();

    for (auto* setlist : setlists)
    {
        const auto position = setlist->songs.indexOf (song);

        if (position < 0)
            continue;

        // Program -1 only takes the key away, leaving this slot free for the next part's key.
        setlist->setPartProgram (position, partIndex, -1, 0, false);

        // Goes upwards so that slot k - 1 has already been emptied. Removing part 1 of 4 moves the
        // key of part 2 to 1, then that of part 3 to 2.
        for (int k = partIndex + 1; k < partCount; ++k)
        {
            if (const auto key = setlist->getPartProgram (position, k); key >= 0)
            {
                setlist->setPartProgram (position, k, -1, 0, false);
                // Splits the key again: 515 is program 3 on bank 2, as 2 x 256 + 3 = 515.
                setlist->setPartProgram (position, k - 1, key & 0xff, key >> 8, false);
            }
        }
    }
}

void SetlistManager::rackspaceRemoved (int removedIndex)
{
    for (auto* song : getMasterList().songs)
        for (auto* part : song->parts)
            part->rackspaceRemoved (removedIndex);
}

void SetlistManager::variationRemoved (int rackspaceIndex, int removedVariation)
{
    auto* rackSpace = getShowRackSpace (rackspaceIndex);

    for (auto* song : getMasterList().songs)
    {
        for (auto* part : song->parts)
        {
            if (part->rackspace != rackspaceIndex)
                continue;

            // With variation 2 removed, 3 becomes 2 and 1 stays. A part on 2 takes the rackspace's
            // current variation, which is not shifted afterwards and so must already be counted
            // without the removed one. If the rackspace is not found, that part keeps its number.
            if (part->variation == removedVariation && rackSpace != nullptr)
                part->variation = rackSpace->getCurrentVariation();
            else if (part->variation > removedVariation)
                --part->variation;
        }
    }
}

namespace
{
/** Where an index lands when the item at `from` moves to `to` and those between shift. */
int movedIndex (int index, int from, int to) noexcept
{
    if (index == from)
        return to;

    // Moving 3 to 1 turns 1 into 2 and 2 into 3; moving 1 to 3 turns 2 into 1 and 3 into 2.
    // Indices outside the range stay, including a negative one for no rackspace.
    if (to < from && index >= to && index < from)
        return index + 1;

    if (from < to && index > from && index <= to)
        return index - 1;

    return index;
}
} // namespace

void SetlistManager::rackspaceMoved (int from, int to)
{
    for (auto* song : getMasterList().songs)
        for (auto* part : song->parts)
            part->rackspace = movedIndex (part->rackspace, from, to);
}

void SetlistManager::variationMoved (int rackspaceIndex, int from, int to)
{
    for (auto* song : getMasterList().songs)
        for (auto* part : song->parts)
            if (part->rackspace == rackspaceIndex)
                part->variation = movedIndex (part->variation, from, to);
}

void SetlistManager::widgetRemoved (const VuxRackWidget& widget)
{
    // A snapshot only ever holds widgets of its own rackspace, so the others pass it by.
    for (auto* song : getMasterList().songs)
        for (auto* part : song->parts)
            if (part->snapshot != nullptr)
                part->snapshot->removeWidget (&widget);
}

void SetlistManager::describeForScripts (ScriptShowServices::State& state) const
{
    auto* setlist = getActiveSetlist();

    if (setlist == nullptr)
        return;

    state.hasSetlist = true;
    state.setlistName = setlist->name;

    for (auto* song : setlist->songs)
        state.songNames.add (song != nullptr ? song->songName : juce::String());

    if (auto* song = setlist->getActiveSong())
    {
        state.activeSong = setlist->activeSong;
        state.currentPart = song->currentPart;

        for (auto* part : song->parts)
            state.parts.add (part->songPartName);
    }
}

void SetlistManager::moveForScripts (ScriptShowServices::SetlistMove move, int partIndex)
{
    using Move = ScriptShowServices::SetlistMove;
    auto* setlist = getActiveSetlist();

    if (setlist == nullptr)
        return;

    switch (move)
    {
        case Move::nextPart:      setlist->nextSongPart(); break;
        case Move::previousPart:  setlist->previousSongPart(); break;
        case Move::nextSong:      setlist->nextSong(); break;
        case Move::previousSong:  setlist->previousSong(); break;
        case Move::selectPart:
            // An index outside the song's parts is ignored. The part is chosen on the song
            // directly, without the transpose and program change steps of enterSong().
            if (auto* song = setlist->getActiveSong(); song != nullptr && juce::isPositiveAndBelow (partIndex, song->parts.size()))
                song->selectPart (partIndex);
            break;
    }
}

juce::Array<int> SetlistManager::getWantedRackSpaces (int maxRackSpaces) const
{
    juce::Array<int> wanted;
    const auto* setlist = getActiveSetlist();

    if (setlist == nullptr)
        return wanted;

    const auto addSong = [&] (int songIndex)
    {
        // A missing song adds nothing. A song is added whole, so the result can exceed the
        // maximum, and duplicates are dropped while the order of need is kept.
        if (auto* song = setlist->getSong (songIndex))
            for (auto* part : song->parts)
                if (part->rackspace >= 0)
                    wanted.addIfNotAlreadyThere (part->rackspace);
    };

    const auto current = setlist->activeSong;
    const auto count = setlist->getNumSongs();
    // Caps the songs visited, since songs that share rackspaces or have none may never fill the
    // list: a maximum of 2 looks at no more than 6 songs.
    const auto limit = 3 * maxRackSpaces;
    // From song 3 the order is 3, 4, 2, then 5 and onwards, then 1 and 0. With no active song (-1)
    // this adds nothing and the walk begins at song 0.
    addSong (current);
    int visited = 1;

    if (wanted.size() < maxRackSpaces && juce::isPositiveAndBelow (current + 1, count))
    {
        addSong (current + 1);
        visited = 2;
    }

    if (current > 0 && wanted.size() < maxRackSpaces)
    {
        addSong (current - 1);
        ++visited;
    }

    for (int i = current + 2; i < count && wanted.size() < maxRackSpaces && visited < limit; ++i, ++visited)
        addSong (i);

    if (wanted.size() < maxRackSpaces && visited < limit)
    {
        for (int i = current - 2; i >= 0; --i)
        {
            addSong (i);

            if (visited + 1 >= limit || wanted.size() >= maxRackSpaces || i == 0)
                break;

            ++visited;
        }
    }

    return wanted;
}

bool SetlistManager::isRackspaceUsedInSongs (int rackspaceIndex, int variation, int& count, juce::String& firstSongName) const
{
    count = 0;
    firstSongName.clear();

    for (auto* song : getMasterList().songs)
    {
        // A negative variation matches any variation of the rackspace.
        const auto uses = std::any_of (song->parts.begin(), song->parts.end(), [&] (const SongPart* part)
        {
            return part->rackspace == rackspaceIndex && (variation < 0 || part->variation == variation);
        });

        // Counts songs, not parts; the old count of 0 marks the first song found, whose name is
        // kept.
        if (uses && count++ == 0)
            firstSongName = song->songName;
    }

    return count > 0;
}

//==============================================================================
std::unique_ptr<juce::XmlElement> SetlistManager::createXml() const
{
    auto element = std::make_unique<juce::XmlElement> ("SETLISTS");
    element->setAttribute ("activeSetlist", activeSetlist);

    for (auto* song : getMasterList().songs)
        element->addChildElement (song->createXml().release());

    // Starts at 1 because the master list's songs were written above as direct children.
    for (int i = 1; i < setlists.size(); ++i)
        element->addChildElement (setlists.getUnchecked (i)->createXml().release());

    return element;
}

void SetlistManager::restoreFromXml (const juce::XmlElement& root)
{
    const auto* element = SetlistXml::findChild (root, "SETLISTS");

    if (element == nullptr)
        return;

    // Raised before the reset so that program changes are refused while the lists are rebuilt.
    importing = true;
    resetToMasterList();
    auto& master = getMasterList();

    SetlistXml::forEachChild (*element, "SONG", [&] (const juce::XmlElement& songElement)
    {
        master.addSong (Song::restoreFromXml (songElement, false, nullptr).release(), false);
        const auto songIndex = master.getNumSongs() - 1;
        int partIndex = 0;

        SetlistXml::forEachChild (songElement, "SONG_PART", [&] (const juce::XmlElement& partElement)
        {
            // A stored 261 gives program 5 on bank 1, as 1 x 256 + 5 = 261. A missing or negative
            // value leaves the part without a key.
            if (const auto key = SetlistXml::readInt (partElement, "partPC", -1); key >= 0)
                master.setPartProgram (songIndex, partIndex, key & 0xff, (key >> 8) & 0xffff, false);

            // Counts parts without a key too, so the index keeps matching the part's position in
            // the song.
            ++partIndex;
        });
    });

    if (master.getNumSongs() > 0)
    {
        master.activeSong = 0;
        master.getSong (0)->selectPart (0);
    }

    // Read after the master list is complete, because the setlists find their songs there by uid.
    SetlistXml::forEachChild (*element, "SETLIST", [this] (const juce::XmlElement& setlistElement)
    {
        readSetlist (setlistElement);
    });

    // Has to come before selectSetlist(), which would otherwise return before announcing the
    // setlist and entering its song.
    setImporting (false);
    selectSetlist (SetlistXml::readInt (*element, "activeSetlist", 0));
}

void SetlistManager::readSetlist (const juce::XmlElement& element)
{
    auto setlist = std::make_unique<Setlist> (element.getStringAttribute ("name"), false);
    const auto& master = getMasterList();

    SetlistXml::forEachChild (element, "SONG", [&] (const juce::XmlElement& songElement)
    {
        const auto uid = songElement.getStringAttribute ("uid");
        const auto found = std::find_if (master.songs.begin(), master.songs.end(),
                                         [&uid] (const Song* song) { return song->uid == uid; });

        // An entry whose song is not in the master list is skipped, which is why the song index
        // below comes from the list and not from the element's position.
        if (found == master.songs.end())
            return;

        setlist->addSong (*found, false);
        const auto songIndex = setlist->getNumSongs() - 1;

        SetlistXml::forEachChild (songElement, "SONG_PART", [&] (const juce::XmlElement& partElement)
        {
            // Here the part's index is stored with its key, unlike in the master list, where it
            // follows from the order of the elements.
            const auto partIndex = SetlistXml::readInt (partElement, "partIndex", -1);
            const auto key = SetlistXml::readInt (partElement, "partPC", -1);

            if (partIndex >= 0 && key >= 0)
                setlist->setPartProgram (songIndex, partIndex, key & 0xff, (key >> 8) & 0xffff, false);
        });
    });

    const auto active = SetlistXml::readInt (element, "activeSong", 0);

    // An index out of range yields null, and the setlist then keeps -1, no active song.
    if (auto* song = setlist->getSong (active))
    {
        setlist->activeSong = active;
        song->selectPart (0);
    }

    setlists.add (setlist.release());
}

} // namespace vux
