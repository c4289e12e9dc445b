#include "setlist/SetlistPanel.h"

#include "app/StandInCalls.h"
#include "setlist/Setlist.h"
#include "setlist/SetlistManager.h"
#include "setlist/Song.h"

namespace vux
{

namespace
{
Setlist* activeSetlist()
{
    auto* setlists = SetlistManager::getInstance();
    return setlists != nullptr ? setlists->getActiveSetlist() : nullptr;
}

StandInList::Source songList()
{
    StandInList::Source source;
    source.title = []
    {
        auto* setlist = activeSetlist();
        return setlist != nullptr ? "Setlist: " + setlist->name : juce::String ("Setlist");
    };
    source.names = []
    {
        juce::StringArray names;

        if (auto* setlist = activeSetlist())
            for (int i = 0; i < setlist->getNumSongs(); ++i)
                names.add (setlist->getSong (i)->songName);

        return names;
    };
    source.currentRow = []
    {
        auto* setlist = activeSetlist();
        return setlist != nullptr ? setlist->activeSong : -1;
    };
    source.rowClicked = [] (int row)
    {
        // A click on a row starts the song at part 0.
        if (auto* setlist = activeSetlist())
            setlist->selectSong (row, 0);
    };
    return source;
}
} // namespace

SetlistPanel::SetlistPanel() : StandInList (songList())
{
    setSize (600, 400);
}

SetlistPanel::~SetlistPanel() = default;

std::function<int()> SetlistPanel::chosenItemId;

int SetlistPanel::getChosenSetlistItemId()
{
    if (chosenItemId != nullptr)
        return chosenItemId();

    auto* setlists = SetlistManager::getInstance();
    // Index 0 gives id 1, which leaves 0 for the case without a manager.
    return setlists != nullptr ? setlists->getActiveSetlistIndex() + 1 : 0;
}

void QuickSongSelector::show (bool addMode)
{
    StandInCalls::record (juce::String ("QuickSongSelector::show ") + (addMode ? "add" : "find"));
}

} // namespace vux
