#pragma once

#include "app/StandInList.h"

#include <functional>

namespace vux
{

/** Stand-in for the setlist panel of the left pane, for what the main window's commands read
    of it: the item chosen in its setlist chooser, whose ids are the setlist indexes plus one.
    Until the panel is built the chooser shows the active setlist; `chosenItemId` answers in
    its place where set (tests choose an item there). The page lists the active setlist's
    songs, and a click makes one the active song. */
class SetlistPanel : public StandInList
{
public:
    SetlistPanel();
    ~SetlistPanel() override;

    static int getChosenSetlistItemId();

    static std::function<int()> chosenItemId;
};

/** Stand-in for the quick song finder: the call is recorded (StandInCalls). In add mode it
    picks songs of the master list for the active setlist. */
class QuickSongSelector
{
public:
    static void show (bool addMode);
};

} // namespace vux
