// The lyrics viewer's song list on the real setlists: the chooser's order, and a click that
// makes a song active as choosing it anywhere else does.
#include "app/Globals.h"
#include "ChordProViewerSupport.h"

#include "chordpro/SongListPanel.h"
#include "platform/MidiDevices.h"

namespace vux
{
namespace
{
struct SongListPanelTest : public test::LyricsFixture
{
    void SetUp() override
    {
        LyricsFixture::SetUp();
        output = "LyricsOut" + juce::String (juce::Random::getSystemRandom().nextInt (100000));
        Globals::getInstance().getMidiDevices().addVirtualOutput (output);
        Globals::getInstance().updateMidiOutputs (Globals::getInstance().getMidiDevices().getOutputNames());
        settings().setValue ("songMidiOutDev", output);
        settings().setValue ("songMidiOutCh", 1);
    }

    std::unique_ptr<SongListPanel> makePanel()
    {
        auto panel = std::make_unique<SongListPanel> (setlists(), Globals::getInstance().getActionBroadcaster());
        panel->setBounds (0, 0, 200, 300);
        panel->setVisible (true);
        return panel;
    }

    /** Three songs; the third transposes by 3 and sends program 7. */
    void makeSongs()
    {
        master().createSong ("One");
        master().createSong ("Two");
        auto* third = master().createSong ("Three");
        third->transpose = 3;
        third->sendPC = true;
        third->pcToSend = 7;
        master().activeSong = 0;
        show().setGlobalTranspose (0, false);
        show().setChangedFlag (false);
    }

    int programChangesSent() const
    {
        int count = 0;

        for (const auto& message : Globals::getInstance().getMidiDevices().getMessagesSentTo (output))
            count += message.isProgramChange() ? 1 : 0;

        return count;
    }

    juce::String output;
};

TEST_F (SongListPanelTest, ChooserListsTheMasterFirstThenByName)
{
    for (const auto* name : { "Zeta", "alpha", "Beta" })
        setlists().createSetlist (name);

    auto panel = makePanel();
    auto& chooser = panel->getSetlistChooser();
    juce::StringArray items;

    for (int i = 0; i < chooser.getNumItems(); ++i)
        items.add (chooser.getItemText (i) + " (" + juce::String (chooser.getItemId (i)) + ")");

    EXPECT_EQ (items.joinIntoString (", "), master().name + " (1), Beta (4), Zeta (2), alpha (3)");
    EXPECT_EQ (chooser.getSelectedId(), setlists().getActiveSetlistIndex() + 1);

    // Choosing a setlist makes it active; the chooser follows the change.
    chooser.setSelectedId (4);
    test::runPendingMessages();
    EXPECT_EQ (setlists().getActiveSetlistIndex(), 3);
    EXPECT_EQ (chooser.getSelectedId(), 4);
    EXPECT_EQ (chooser.getNumItems(), 4);
}

TEST_F (SongListPanelTest, ClickingASongMakesItActive)
{
    makeSongs();
    auto panel = makePanel();
    ASSERT_EQ (panel->getNumRows(), 3);

    const auto before = programChangesSent();
    auto& list = panel->getSongListBox();
    list.selectRow (2);   // what a click on the row does

    EXPECT_EQ (master().activeSong, 2);
    EXPECT_EQ (master().getSong (2)->currentPart, 0);
    EXPECT_EQ (show().getGlobalTranspose(), 3);
    EXPECT_EQ (programChangesSent(), before + 1);
    // The show does not store the master list's active song, and these songs' parts bring
    // no rackspace: a save would write the same show, so nothing asks to save it.
    EXPECT_FALSE (show().hasChangedSinceSaved());

    // The same row again does nothing.
    show().setChangedFlag (false);
    show().setGlobalTranspose (0, false);
    panel->selectedRowsChanged (2);
    EXPECT_EQ (show().getGlobalTranspose(), 0);
    EXPECT_EQ (programChangesSent(), before + 1);
    EXPECT_FALSE (show().hasChangedSinceSaved());

    // A switch made elsewhere selects the active song's row.
    master().selectSong (1, 0);
    test::runPendingMessages();
    EXPECT_EQ (list.getSelectedRow(), 1);
}

TEST_F (SongListPanelTest, WhileImportingAClickOnlyChangesTheActiveSong)
{
    makeSongs();
    auto panel = makePanel();
    const auto before = programChangesSent();

    setlists().setImporting (true);
    panel->getSongListBox().selectRow (2);
    setlists().setImporting (false);

    EXPECT_EQ (master().activeSong, 2);
    EXPECT_EQ (master().getSong (2)->currentPart, 0);
    EXPECT_EQ (show().getGlobalTranspose(), 0);
    EXPECT_EQ (programChangesSent(), before);
    EXPECT_FALSE (show().hasChangedSinceSaved());
}

TEST_F (SongListPanelTest, RowsOutsideTheSetlistDoNothing)
{
    makeSongs();
    auto panel = makePanel();
    setlists().selectSetlist (5);   // ignored: no such setlist
    panel->selectedRowsChanged (-1);
    panel->selectedRowsChanged (3);
    EXPECT_EQ (master().activeSong, 0);
    EXPECT_FALSE (show().hasChangedSinceSaved());

    // Painting a row past the end draws nothing and does not fail.
    juce::Image image (juce::Image::ARGB, 200, 22, true);
    juce::Graphics g (image);
    panel->paintListBoxItem (7, g, 200, 22, true);
    EXPECT_EQ (image.getPixelAt (10, 10).getAlpha(), 0);
}

} // namespace
} // namespace vux
