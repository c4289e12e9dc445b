#include "setlist/SetlistPanel.h"

#include "app/StandInCalls.h"
#include "setlist/SetlistManager.h"

namespace vux
{

std::function<int()> SetlistPanel::chosenItemId;

int SetlistPanel::getChosenSetlistItemId()
{
    if (chosenItemId != nullptr)
        return chosenItemId();

    auto* setlists = SetlistManager::getInstance();
    return setlists != nullptr ? setlists->getActiveSetlistIndex() + 1 : 0;
}

void QuickSongSelector::show (bool addMode)
{
    StandInCalls::record (juce::String ("QuickSongSelector::show ") + (addMode ? "add" : "find"));
}

} // namespace vux
