// The lyrics window: one for the program, placed where it was, following the active song
// while it is visible, saving pending edits when it is closed, and keeping text that is in
// no file until it is saved or let go at the quit.
#include "ChordProViewerSupport.h"

#include "chordpro/VXChordProWindow.h"

namespace vux
{
namespace
{
using test::readBytes;

struct VXChordProWindowTest : public test::LyricsFixture
{
    void TearDown() override
    {
        Globals::getInstance().deleteChordProWindow();
        LyricsFixture::TearDown();
    }

    static VXChordProWindow& window()  { return *Globals::getInstance().getChordProWindow(); }

    Song& addSong (const juce::String& name, const juce::String& lyricsReference)
    {
        auto* song = master().createSong (name);
        song->songCordsLyrics = lyricsReference;
        return *song;
    }

    /** Makes a song active as a switch from anywhere does, and lets the news arrive. */
    void activate (int index)
    {
        master().selectSong (index, 0);
        test::runPendingMessages();
    }
};

TEST_F (VXChordProWindowTest, OneWindowPlacedWhereItWas)
{
    settings().setValue ("chordProWindowPos", "120 140 700 500");
    auto* first = Globals::getInstance().getChordProWindow();
    EXPECT_EQ (first, Globals::getInstance().getChordProWindow());
    EXPECT_FALSE (first->isVisible());
    EXPECT_EQ (first->getName(), "Song Lyrics/Chords Editor");
    EXPECT_EQ (first->getTitle(), "Song Lyrics/Chords Editor");
    EXPECT_EQ (first->getConstrainer()->getMinimumWidth(), 530);
    EXPECT_EQ (first->getConstrainer()->getMinimumHeight(), 120);
    EXPECT_EQ (first->getBounds().getPosition(), juce::Point<int> (120, 140));
    EXPECT_EQ (first->getBounds().getWidth(), 700);

    // A switch announced anywhere reloads the active song's file from the disk.
    addSong ("A", "/a.pro");
    const auto file = writeLyrics ("a.pro", "[C]a\n");
    first->setVisible (true);
    EXPECT_EQ (first->getViewer().getCurrentFile(), file.getFullPathName());
    writeLyrics ("a.pro", "[D]changed\n");
    Globals::getInstance().getActionBroadcaster().sendActionMessage (MSG_SONG_OR_PART_SWITCHED);
    test::runPendingMessages();
    EXPECT_EQ (first->getViewer().getPage().codeDocument.getAllContent(), "[D]changed\n");
}

TEST_F (VXChordProWindowTest, FollowsSongSwitchesOnlyWhileVisible)
{
    const auto night = writeLyrics ("Ballads/Night.pro", "{title: Night}\n");
    writeLyrics ("Day.pro", "{title: Day}\n");
    addSong ("Night", "/Ballads/Night.pro");
    addSong ("Day", "Day.pro");   // without the leading slash
    addSong ("None", "");
    addSong ("Folder", "/Ballads");
    addSong ("Escape", "/../../outside.pro");
    master().activeSong = 0;

    window().setVisible (true);
    auto& viewer = window().getViewer();
    EXPECT_EQ (viewer.getCurrentFile(), night.getFullPathName());

    const std::pair<int, juce::String> switches[] = {
        { 1, lyrics.getChildFile ("Day.pro").getFullPathName() },
        { 2, {} }, { 3, {} }, { 4, {} },
    };

    for (const auto& [index, expected] : switches)
    {
        activate (index);
        EXPECT_EQ (viewer.getCurrentFile(), expected) << master().getSong (index)->songName;
    }

    // Hidden, the window ignores switches; shown again it opens the active song's file.
    window().setVisible (false);
    activate (0);
    EXPECT_TRUE (viewer.getCurrentFile().isEmpty());
    window().setVisible (true);
    EXPECT_EQ (viewer.getCurrentFile(), night.getFullPathName());
}

TEST_F (VXChordProWindowTest, AReferenceOutsideTheLyricsFolderIsNeverOpenedNorWritten)
{
    const auto outside = base.folder.getParentDirectory().getChildFile ("outside.pro");
    const auto sibling = (base / "LyricsX").getChildFile ("x.pro");
    sibling.getParentDirectory().createDirectory();
    ASSERT_TRUE (sibling.replaceWithText ("[C]sibling\n", false, false, "\n"));
    const bool madeOutside = ! outside.exists() && outside.replaceWithText ("[C]outside\n", false, false, "\n");

    addSong ("Escape", "/../../outside.pro");
    addSong ("Sibling", "/../LyricsX/x.pro");
    addSong ("Link", "/link.pro");
    ASSERT_TRUE (sibling.createSymbolicLink (lyrics.getChildFile ("link.pro"), true));
    master().activeSong = 0;

    window().setVisible (true);
    auto& viewer = window().getViewer();

    for (int index = 0; index < 3; ++index)
    {
        activate (index);
        EXPECT_TRUE (viewer.getCurrentFile().isEmpty()) << master().getSong (index)->songCordsLyrics;

        // Typing and hiding the window writes nowhere.
        viewer.getCodeEditor().insertTextAtCaret ("typed ");
        viewer.commitText();
    }

    window().setVisible (false);
    EXPECT_EQ (readBytes (sibling), "[C]sibling\n");

    if (madeOutside)
    {
        EXPECT_EQ (readBytes (outside), "[C]outside\n");
        outside.deleteFile();
    }
}

TEST_F (VXChordProWindowTest, ClosingSavesTheEditsAndThePlace)
{
    const auto file = writeLyrics ("Song.pro", "[C]one\n");
    addSong ("Song", "/Song.pro");
    master().activeSong = 0;

    window().setVisible (true);
    auto& viewer = window().getViewer();
    viewer.getTabs().setCurrentTabIndex (1);
    viewer.getCodeEditor().moveCaretToTop (false);
    viewer.getCodeEditor().insertTextAtCaret ("edited ");
    window().setTopLeftPosition (50, 60);

    window().closeButtonPressed();
    EXPECT_FALSE (window().isVisible());
    EXPECT_EQ (readBytes (file), "edited [C]one\r\n");
    EXPECT_TRUE (settings().getValue ("chordProWindowPos").startsWith ("50 60 "));

    // Moves of the hidden window are not stored.
    window().setTopLeftPosition (300, 300);
    EXPECT_TRUE (settings().getValue ("chordProWindowPos").startsWith ("50 60 "));
}

TEST_F (VXChordProWindowTest, TextInNoFileStaysThroughSwitchesAndTheQuitAsksAboutIt)
{
    writeLyrics ("Day.pro", "[C]day\n");
    addSong ("New", "");
    addSong ("Day", "/Day.pro");
    master().activeSong = 0;

    // Lyrics typed for a song that has no file yet, then the window closed and the song
    // switched: the text stays in the editor.
    window().setVisible (true);
    auto& viewer = window().getViewer();
    viewer.getTabs().setCurrentTabIndex (1);
    viewer.getCodeEditor().insertTextAtCaret ("[G]new words");
    window().closeButtonPressed();
    window().setVisible (true);
    activate (1);
    EXPECT_EQ (viewer.getPage().codeDocument.getAllContent(), "[G]new words");
    EXPECT_TRUE (viewer.hasUnsavedText());

    // The quit asks: "Cancel" keeps the program running, "Discard changes" lets it end, and
    // "Save" ends it once the text is in a file.
    test::ModalAnswers answers;
    answers.then ([] (juce::Component& modal) { test::ModalAnswers::clickButton (modal, "Cancel"); });
    EXPECT_FALSE (window().saveIfNeededAndUserAgrees());
    answers.then ([] (juce::Component& modal) { test::ModalAnswers::clickButton (modal, "Discard changes"); });
    EXPECT_TRUE (window().saveIfNeededAndUserAgrees());
    EXPECT_EQ (answers.getTitlesSeen(), juce::StringArray ({ "Unsaved lyrics", "Unsaved lyrics" }));

    const auto target = lyrics.getChildFile ("New.pro");
    answers.then ([] (juce::Component& modal) { test::ModalAnswers::clickButton (modal, "Save"); });
    answers.then ([&] (juce::Component& modal) { test::ModalAnswers::chooseFile (modal, target); });
    EXPECT_TRUE (window().saveIfNeededAndUserAgrees());
    EXPECT_EQ (readBytes (target), "[G]new words");
    EXPECT_FALSE (viewer.hasUnsavedText());

    // Nothing unsaved: nothing asked.
    EXPECT_TRUE (window().saveIfNeededAndUserAgrees());
    EXPECT_EQ (answers.getNumAnswered(), 4);
}

TEST_F (VXChordProWindowTest, KeepOnTopComesFromTheSettingsAndTheButton)
{
    settings().setValue ("cpStayOnTop", true);
    EXPECT_TRUE (window().isAlwaysOnTop());
    auto* button = dynamic_cast<juce::Button*> (window().getViewer().findControl ("btnStayOnTop"));
    EXPECT_TRUE (button->getToggleState());

    button->triggerClick();
    test::runPendingMessages();
    EXPECT_FALSE (window().isAlwaysOnTop());
    EXPECT_FALSE (button->getToggleState());
    EXPECT_FALSE (settings().getBoolValue ("cpStayOnTop", true));
}

} // namespace
} // namespace vux
