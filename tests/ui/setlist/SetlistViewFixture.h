#pragma once

#include "app/AppSettings.h"
#include "app/NotificationNames.h"
#include "document/RackSpace.h"
#include "setlist/Setlist.h"
#include "setlist/Song.h"
#include "setlist/SongPart.h"
#include "support/CommandTestSupport.h"
#include "support/MainWindowFixture.h"
#include "support/MessageLoop.h"
#include "ui/window/LeftPane.h"
#include "ui/setlist/SetlistPanel.h"
#include "ui/setlist/SetlistTreeView.h"

namespace vux::test
{

/** The real main window with its setlist view, over songs the tests make. Songs get the
    parts "Intro,Verse,Chorus" unless a test says otherwise. */
class SetlistViewFixture : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();

        if (IsSkipped())
            return;

        settings().setValue ("defaultParts", "Intro,Verse,Chorus");
        settings().setValue ("zeroBasedPC", false);
    }

    static juce::PropertiesFile& settings()      { return *AppSettings::getInstance().userSettings; }
    static Setlist& master()                     { return setlists().getMasterList(); }

    SetlistPanel& setlistPanel()                 { return panel().getLeftPane().getSetlistPanel(); }
    SetlistTreeView& tree()                      { return *setlistPanel().pnlSongs; }

    /** Songs made without switching anything: parts stay where they were made. */
    static Setlist& makeSongs (Setlist& setlist, const juce::StringArray& names)
    {
        setlists().setImporting (true);

        for (const auto& name : names)
            setlist.createSong (name);

        setlists().setImporting (false);
        return setlist;
    }

    /** Rackspaces with three variations each; the first is switched in. */
    static void makeRackSpaces (int count)
    {
        while (show().getNumRackSpaces() < count)
        {
            auto* rackSpace = show().getRackSpace (show().createNewRackSpace (true));

            while (rackSpace->getVariations().size() < 3)
                rackSpace->addVariation ("V" + juce::String (rackSpace->getVariations().size()));
        }

        show().switchToRackSpace (0, 0, false);
        runPendingMessages();
    }
};

} // namespace vux::test
