// Looking around the program, without changing anything, leaves the show unchanged: the quit
// prompt must not ask to save what the user only browsed.
#include "document/RackSpaceManager.h"
#include "document/RackSpace.h"
#include "support/MainWindowFixture.h"
#include "support/WidgetTestSupport.h"
#include "support/MessageLoop.h"
#include "setlist/Setlist.h"
#include "setlist/Song.h"
#include "ui/common/CommandIDs.h"
#include "ui/plugin/PluginMenu.h"

#include <functional>

namespace vux
{
namespace
{
class BrowsingTheShow : public test::MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        if (IsSkipped())
            return;

        show().createNewRackSpace (true);
        ASSERT_TRUE (show().switchToRackSpace (0, -1, false));
        test::runPendingMessages();
        show().setChangedFlag (false);
        for (int i = 0; i < show().getNumRackSpaces(); ++i)
            show().getRackSpace (i)->setChangedFlag (false);
    }

    static void walk (const juce::PopupMenu& menu)
    {
        for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
            (void) it.getItem().text;
    }
};

TEST_F (BrowsingTheShow, OpeningWindowsAndMenusChangesNothing)
{
    for (auto id : { (juce::CommandID) CommandIDs::songLyrics, (juce::CommandID) CommandIDs::showScriptEditor,
                     (juce::CommandID) CommandIDs::showScriptLogger, (juce::CommandID) CommandIDs::showScriptHelper })
    {
        invoke (id);
        test::runPendingMessages();
        EXPECT_FALSE (show().hasChangedSinceSaved()) << "after command " << juce::String::toHexString (id);
    }

    const auto names = window->getMenuBarNames();
    for (int i = 0; i < names.size(); ++i)
    {
        walk (window->getMenuForIndex (i, names[i]));
        test::runPendingMessages();
        EXPECT_FALSE (show().hasChangedSinceSaved()) << "after menu " << names[i];
    }

    juce::PopupMenu plugins;
    PluginMenu::createPluginMenu (Globals::getInstance(), plugins);
    walk (plugins);
    test::runPendingMessages();
    EXPECT_FALSE (show().hasChangedSinceSaved()) << "after the plug-in menu";
}

TEST_F (BrowsingTheShow, PickingTheCurrentRackspaceOrVariationAgainChangesNothing)
{
    auto& rackSpace = *show().getRackSpace (0);
    rackSpace.addVariation ("Second");
    ASSERT_TRUE (show().switchToRackSpace (0, 0, true));
    test::runPendingMessages();
    show().setChangedFlag (false);

    // As a click on the rackspace's row, then on its current variation, does.
    ASSERT_TRUE (show().switchToRackSpace (0, -1, true));
    ASSERT_TRUE (show().switchToRackSpace (0, 0, true));
    test::runPendingMessages();
    EXPECT_FALSE (show().hasChangedSinceSaved());

    // Another variation is stored with the show: that is a change to save.
    ASSERT_TRUE (show().switchToRackSpace (0, 1, true));
    test::runPendingMessages();
    EXPECT_EQ (rackSpace.getCurrentVariation(), 1);
    EXPECT_TRUE (show().hasChangedSinceSaved());
}

TEST_F (BrowsingTheShow, AnOpenedShowPlaysAndShowsTheRackspaceItWasSavedOn)
{
    show().createNewRackSpace (false);
    ASSERT_EQ (show().getActiveIndex(), 1);
    const auto file = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("Two.vux");
    ASSERT_TRUE (show().saveAs (file, false, false, false) == juce::FileBasedDocument::savedOk);

    ASSERT_TRUE (show().loadFrom (file, false).wasOk());
    test::runPendingMessages();
    EXPECT_EQ (show().getActiveIndex(), 1);
    EXPECT_EQ (show().getCurrentRackSpace (false)->getName(), "Rackspace_1");
    EXPECT_EQ (panel().getRackspaceNameLabel().getText(), "Rackspace_1 : Default");
    EXPECT_FALSE (show().hasChangedSinceSaved());
}

TEST_F (BrowsingTheShow, SongsAndSetlistsChangeTheShowOnlyWhereItStoresThem)
{
    auto& master = setlists().getMasterList();
    auto* first = master.createSong ("First");
    first->addPart ("Verse");
    master.createSong ("Second");
    auto* gig = setlists().createSetlist ("Gig");
    gig->addSong (master.getSong (0), false);
    gig->addSong (master.getSong (1), false);
    test::runPendingMessages();

    struct Step { const char* what; std::function<void()> act; bool changes; };
    const Step steps[] = {
        { "another part of the same rackspace", [&] { first->selectPart (1); }, false },
        { "another song of the master list", [&] { master.selectSong (1, 0); }, false },
        { "another setlist", [&] { setlists().selectSetlist (setlists().getActiveSetlist() == gig ? 0 : 1); }, true },
        { "the active setlist again", [&] { setlists().selectSetlist (setlists().getActiveSetlist() == gig ? 1 : 0); }, false },
        { "the active song of a setlist again", [&] { gig->selectSong (gig->activeSong, 0); }, false },
        { "another song of a setlist", [&] { gig->selectSong (gig->activeSong == 0 ? 1 : 0, 0); }, true },
    };

    for (const auto& step : steps)
    {
        show().setChangedFlag (false);
        step.act();
        test::runPendingMessages();
        EXPECT_EQ (show().hasChangedSinceSaved(), step.changes) << step.what;
    }
}

TEST_F (BrowsingTheShow, TheQuestionBeforeClosingCountsWidgetsMovedAwayFromTheirVariation)
{
    auto& rackSpace = *show().getRackSpace (0);
    auto& knob = test::addWidget (rackSpace);
    knob.setWidgetValue ({}, 0.25f);
    auto& variation = *rackSpace.getVariations()[rackSpace.getCurrentVariation()];
    variation.captureWidgetValues();
    show().setChangedFlag (false);

    // The knob shows what its variation holds: nothing to ask about.
    EXPECT_FALSE (rackSpace.hasWidgetValuesToStore());
    EXPECT_EQ (show().saveIfNeededAndUserAgrees(), juce::FileBasedDocument::savedOk);
    EXPECT_FALSE (show().hasChangedSinceSaved());

    // Turned and turned back: a save writes the same.
    knob.setWidgetValue ({}, 0.8f);
    knob.setWidgetValue ({}, 0.25f);
    EXPECT_FALSE (rackSpace.hasWidgetValuesToStore());

    // Turned: a save would store the new value, so the show counts as changed.
    knob.setWidgetValue ({}, 0.8f);
    EXPECT_TRUE (rackSpace.hasWidgetValuesToStore());

    // In setlist mode a save leaves the variations as they are.
    Globals::getInstance().setSetlistMode (true);
    EXPECT_FALSE (rackSpace.hasWidgetValuesToStore());
    Globals::getInstance().setSetlistMode (false);
}

TEST_F (BrowsingTheShow, AKnobTurnedInARackspaceLeftSinceStillCountsAsAChange)
{
    auto& first = *show().getRackSpace (0);
    auto& knob = test::addWidget (first);
    knob.setWidgetValue ({}, 0.25f);
    first.getVariations()[first.getCurrentVariation()]->captureWidgetValues();
    show().createNewRackSpace (true);
    ASSERT_TRUE (show().switchToRackSpace (0, -1, false));
    test::runPendingMessages();
    show().setChangedFlag (false);

    // Switching away stores the turned knob in its variation, so nothing on the panels differs
    // from the variations any more; the show must still be saved or asked about.
    knob.setWidgetValue ({}, 0.8f);
    ASSERT_TRUE (show().switchToRackSpace (1, -1, false));
    test::runPendingMessages();
    EXPECT_TRUE (show().hasChangedSinceSaved());
}

} // namespace
} // namespace vux
