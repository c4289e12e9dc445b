// The lyrics viewer on the real setlists and settings: its control strip, transposing and
// respelling the page, the song list's width, opening and saving files under the lyrics
// folder, and the edits that must never be lost.
#include "ChordProViewerSupport.h"

#include "app/SplitComponent.h"
#include "chordpro/ChordProPageFolder.h"
#include "chordpro/SongListPanel.h"

namespace vux
{
namespace
{
using test::ModalAnswers;
using test::readBytes;

// Adds a viewer factory, an active song and a sample sheet to LyricsFixture. The viewers are built
// on the program's global settings and setlists, so one made later in a test sees what an earlier
// one stored.
struct ChordProViewerTest : public test::LyricsFixture
{
    // The caller owns the viewer and may destroy it halfway with reset(), which the tests of
    // stored settings and of the page folder depend on.
    std::unique_ptr<ChordProViewer> makeViewer()
    {
        auto made = std::make_unique<ChordProViewer> (services());
        made->setVisible (true);
        return made;
    }

    // Creates a song in the master list and makes it active by writing the index directly, without
    // going through selectSong. The index is looked up, so it is right even when the list already
    // holds songs.
    Song& makeActiveSong (const juce::String& name)
    {
        auto* song = master().createSong (name);
        master().activeSong = master().songs.indexOf (song);
        return *song;
    }

    // Four chords over two lines, with LF line ends. Saved files get CR LF, so the bytes on disk
    // tell an untouched file from a rewritten one.
    const juce::String amazing { "{title: Amazing Grace}\n[G]Amazing [C]grace, how [G]sweet\nthe [D7]sound\n" };
};

TEST_F (ChordProViewerTest, StripLayoutAndFreshSettings)
{
    auto viewer = makeViewer();
    // The bounds below hold for this size only, so a different one stops the test here.
    ASSERT_EQ (viewer->getBounds(), juce::Rectangle<int> (0, 0, 600, 400));

    const std::pair<const char*, juce::Rectangle<int>> places[] = {
        { "pnlMain", { 0, 48, 600, 353 } },
        { "btnLoad", { 148, 6, 32, 32 } },
        { "lblTransposeAmount", { 289, 10, 40, 24 } },
        { "btnFontBigger", { 562, 10, 24, 24 } },
        { "btnStayOnTop", { 514, 50, 78, 18 } },
    };

    for (const auto& [name, bounds] : places)
    {
        auto* control = viewer->findControl (name);
        // A missing control ends the test with its name instead of a null dereference on the next
        // line.
        ASSERT_NE (control, nullptr) << name;
        EXPECT_EQ (control->getBounds(), bounds) << name;
    }

    EXPECT_EQ (viewer->getTabs().getTabBackgroundColour (0), juce::Colour (0xff006000));
    EXPECT_EQ (viewer->getTabs().getTabNames(), juce::StringArray ({ "View", "Edit" }));

    // Without settings: the song list hidden (with its width buttons), 300 pixels kept for
    // it, and the window not kept on top.
    EXPECT_FALSE (viewer->areSongsVisible());
    // The remembered width and the bar's real position are two values: while the list is hidden
    // the first stays 300 and the second is 0.
    EXPECT_EQ (viewer->getSplitterPosition(), 300);
    EXPECT_EQ (viewer->getSplitter().getSplitPosition(), 0);
    EXPECT_FALSE (viewer->findControl ("btnEnlargeSongList")->isVisible());
    EXPECT_FALSE (dynamic_cast<juce::Button*> (viewer->findControl ("btnStayOnTop"))->getToggleState());
    EXPECT_TRUE (viewer->getCurrentFile().isEmpty());
}

TEST_F (ChordProViewerTest, TransposeStepsWrapToZero)
{
    auto viewer = makeViewer();
    auto* amount = dynamic_cast<juce::Label*> (viewer->findControl ("lblTransposeAmount"));
    juce::StringArray shown;

    // The twelfth step up goes from +11 to 0, because a whole octave brings back the same chords.
    for (int i = 0; i < 12; ++i)
    {
        press (*viewer, "btnTransposeUp");
        shown.add (amount->getText());
    }

    EXPECT_EQ (shown.joinIntoString (" "), "+1 +2 +3 +4 +5 +6 +7 +8 +9 +10 +11 0");

    // Starting again from 0, eleven steps down reach -11 and the twelfth gives 0. Both ends wrap
    // to 0, not to the opposite end of the range.
    for (int i = 0; i < 11; ++i)
        press (*viewer, "btnTransposeDown");

    EXPECT_EQ (amount->getText(), "-11");
    press (*viewer, "btnTransposeDown");
    EXPECT_EQ (amount->getText(), "0");
}

TEST_F (ChordProViewerTest, TransposeShowsOnThePageUntilMadePermanent)
{
    const auto file = writeLyrics ("Amazing.cho", amazing);
    auto viewer = makeViewer();
    ASSERT_TRUE (viewer->loadFile (file));
    // chordsOnPage reads the parsed page, not the editor's text, so it shows that loading has
    // already built the page.
    EXPECT_EQ (chordsOnPage (*viewer), juce::StringArray ({ "G", "C", "G", "D7" }));

    // Nothing happens to the text while the transpose is 0.
    press (*viewer, "btnMakeTransposePermanent");
    // The file still has its LF line ends. A save would have turned them into CR LF, so equal
    // bytes mean that nothing was written.
    EXPECT_EQ (readBytes (file), amazing.toStdString());

    press (*viewer, "btnTransposeUp");
    press (*viewer, "btnTransposeUp");
    // Two semitones up turn G into A, C into D and D7 into E7, keeping the suffix. Only the page
    // changes; the editor's text and the file keep the original chords.
    EXPECT_EQ (chordsOnPage (*viewer), juce::StringArray ({ "A", "D", "A", "E7" }));
    EXPECT_EQ (viewer->getPage().codeDocument.getAllContent(), amazing);
    EXPECT_EQ (readBytes (file), amazing.toStdString());

    // The page is the file the browser was sent to.
    EXPECT_EQ (viewer->getPageView().getCurrentURL(), "file://" + viewer->getPage().getPageFile().getFullPathName());

    // Moves the transposition into the text, saves it and sets the amount back to 0. If the amount
    // stayed at +2, the page would transpose the new text again and show B where A is expected.
    press (*viewer, "btnMakeTransposePermanent");
    const juce::String moved ("{title: Amazing Grace}\n[A]Amazing [D]grace, how [A]sweet\nthe [E7]sound\n");
    EXPECT_EQ (viewer->getPage().codeDocument.getAllContent(), moved);
    // The editor keeps LF line ends while the file gets CR LF, so the expected text is converted
    // before the comparison.
    EXPECT_EQ (readBytes (file), moved.replace ("\n", "\r\n").toStdString());
    EXPECT_EQ (dynamic_cast<juce::Label*> (viewer->findControl ("lblTransposeAmount"))->getText(), "0");
    EXPECT_EQ (chordsOnPage (*viewer), juce::StringArray ({ "A", "D", "A", "E7" }));

    // Respelling at 0 only changes the spelling.
    writeLyrics ("Flat.pro", "[Bb]one [Eb]two\n");
    ASSERT_TRUE (viewer->loadFile (lyrics.getChildFile ("Flat.pro")));
    // Bb becomes A# and Eb becomes D#, the same pitches under other names. The button saves at
    // once, hence the CR LF in the file.
    press (*viewer, "btnAllSharp");
    EXPECT_EQ (readBytes (lyrics.getChildFile ("Flat.pro")), "[A#]one [D#]two\r\n");
}

TEST_F (ChordProViewerTest, SongListWidthButtons)
{
    auto viewer = makeViewer();
    press (*viewer, "btnShowSongList");
    ASSERT_TRUE (viewer->areSongsVisible());
    EXPECT_TRUE (viewer->findControl ("btnEnlargeSongList")->isVisible());
    EXPECT_EQ (viewer->getSplitter().getSplitPosition(), 300);

    // A press moves the bar by 16 pixels, and enlarging stops at 512 while shrinking stops at 128:
    // 500 + 16 = 516 is cut to 512, and 140 - 16 = 124 is raised to 128. A bar beyond 512 is not
    // pulled back to the limit when shrunk, so 700 gives 684. The last case leaves the width that
    // the rest of the test expects.
    struct Case { int from; const char* button; int expected; };
    const Case cases[] = {
        { 500, "btnEnlargeSongList", 512 },
        { 512, "btnEnlargeSongList", 512 },
        { 140, "btnShrinkSongList", 128 },
        { 128, "btnShrinkSongList", 128 },
        { 700, "btnShrinkSongList", 684 },   // where the user dragged the bar
    };

    for (const auto& c : cases)
    {
        // Moves the bar without a button, as a drag does. The press must start from this position,
        // and then update both the bar and the remembered width.
        viewer->getSplitter().setSplitPosition (c.from);
        press (*viewer, c.button);
        EXPECT_EQ (viewer->getSplitter().getSplitPosition(), c.expected) << c.button << " at " << c.from;
        EXPECT_EQ (viewer->getSplitterPosition(), c.expected) << c.button << " at " << c.from;
    }

    // Hiding and showing again gives the list its width back.
    press (*viewer, "btnShowSongList");
    EXPECT_EQ (viewer->getSplitter().getSplitPosition(), 0);
    EXPECT_FALSE (viewer->findControl ("btnShrinkSongList")->isVisible());
    press (*viewer, "btnShowSongList");
    EXPECT_EQ (viewer->getSplitter().getSplitPosition(), 684);

    // The width and the list's state outlive the viewer.
    viewer.reset();
    // Read after the viewer is gone, so these values are what it left in the settings. The new
    // viewer below must start from them, with the list shown at 684.
    EXPECT_TRUE (settings().getBoolValue ("cpSongsVisible"));
    EXPECT_EQ (settings().getIntValue ("cpSplitterPos"), 684);
    EXPECT_EQ (makeViewer()->getSplitter().getSplitPosition(), 684);
}

TEST_F (ChordProViewerTest, LoadingTakesFilesFromTheLyricsFolderOnly)
{
    auto& song = makeActiveSong ("Tune");
    const auto inside = writeLyrics ("Sets/Song.pro", "[C]inside\n");
    // The path of "LyricsX" begins with the same characters as that of "Lyrics", so a plain
    // comparison of path prefixes would wrongly take this file as being inside.
    const auto sibling = (base / "LyricsX").getChildFile ("Song.pro");
    sibling.getParentDirectory().createDirectory();
    ASSERT_TRUE (sibling.replaceWithText ("[D]outside\n"));

    auto viewer = makeViewer();
    press (*viewer, "btnShowSongList");
    // Clears whatever the setup marked as changed, so that the flag checked at the end comes from
    // what follows.
    show().setChangedFlag (false);

    ModalAnswers answers;
    // Answers are queued before the call that opens the boxes. The first picks the file and the
    // second closes the message about the refusal, which is why the title is looked up at index 1.
    answers.then ([&] (juce::Component& modal) { ModalAnswers::chooseFile (modal, sibling); });
    answers.then (test::clickOK());
    viewer->loadFromFile();
    ASSERT_TRUE (test::dispatchUntil ([&] { return answers.allAnswered(); }));
    EXPECT_EQ (answers.getTitlesSeen()[1], "File not in the root lyrics/chord folder");
    EXPECT_TRUE (viewer->getCurrentFile().isEmpty());
    EXPECT_TRUE (song.songCordsLyrics.isEmpty());

    answers.then ([&] (juce::Component& modal) { ModalAnswers::chooseFile (modal, inside); });
    viewer->loadFromFile();
    EXPECT_EQ (viewer->getCurrentFile(), inside.getFullPathName());
    // The song stores the path relative to the lyrics folder, with a leading slash. The new
    // reference is part of the show, so the show now counts as changed.
    EXPECT_EQ (song.songCordsLyrics, "/Sets/Song.pro");
    EXPECT_TRUE (show().hasChangedSinceSaved());
}

TEST_F (ChordProViewerTest, SavingProposesTheSongsNameAndWritesWindowsText)
{
    makeActiveSong ("Blue Moon");
    auto viewer = makeViewer();
    viewer->getPage().codeDocument.replaceAllContent (juce::String::fromUTF8 ("[C]caf\xc3\xa9\nline two\n"));

    ModalAnswers answers;
    juce::String proposed;
    // Reads the file the browser has selected before anything is chosen, then cancels, so the
    // proposal is seen without a save.
    answers.then ([&] (juce::Component& modal)
    {
        auto* browser = ModalAnswers::find<juce::FileBrowserComponent> (modal);
        proposed = browser->getSelectedFile (0).getFullPathName();
        ModalAnswers::clickButton (modal, "Cancel");
    });
    viewer->saveToFile();
    const auto expected = lyrics.getChildFile ("Blue Moon.pro");
    EXPECT_EQ (proposed, expected.getFullPathName());
    // Even after Cancel the proposed path is the current file, although nothing exists there yet.
    EXPECT_EQ (viewer->getCurrentFile(), expected.getFullPathName());
    EXPECT_FALSE (expected.exists());

    answers.then ([&] (juce::Component& modal) { ModalAnswers::chooseFile (modal, expected); });
    viewer->saveToFile();
    EXPECT_EQ (readBytes (expected), "[C]caf\xc3\xa9\r\nline two\r\n") << "UTF-8, no byte-order mark, CR LF";
    EXPECT_EQ (master().getActiveSong()->songCordsLyrics, "/Blue Moon.pro");

    // Switching to the page afterwards writes nothing more.
    const auto written = expected.getLastModificationTime();
    // Going to the editor and back to the page is the step that commits edits. With the text
    // unchanged since the save, the file's time must stay the same.
    viewer->getTabs().setCurrentTabIndex (1);
    viewer->getTabs().setCurrentTabIndex (0);
    test::runPendingMessages();
    EXPECT_EQ (expected.getLastModificationTime(), written);
}

TEST_F (ChordProViewerTest, EditsReachTheFileWhenThePageIsShown)
{
    const auto file = writeLyrics ("Song.pro", "");
    auto viewer = makeViewer();

    // Typed text with nothing loaded goes nowhere.
    viewer->getTabs().setCurrentTabIndex (1);
    viewer->getCodeEditor().insertTextAtCaret ("[C]stray");
    viewer->getTabs().setCurrentTabIndex (0);
    test::runPendingMessages();
    EXPECT_EQ (readBytes (file), "");

    // An empty file is loaded all the same: its edits are saved before the next file opens.
    ASSERT_TRUE (viewer->loadFile (file));
    viewer->getTabs().setCurrentTabIndex (1);
    viewer->getCodeEditor().insertTextAtCaret ("[G]typed\n");
    // Other.pro is written before loadFile runs, as its argument. Loading it first saves the
    // pending edit of Song.pro.
    ASSERT_TRUE (viewer->loadFile (writeLyrics ("Other.pro", "[A]other\n")));
    EXPECT_EQ (readBytes (file), "[G]typed\r\n");

    viewer->getTabs().setCurrentTabIndex (1);
    viewer->getCodeEditor().moveCaretToTop (false);
    viewer->getCodeEditor().insertTextAtCaret ("more ");
    viewer->getTabs().setCurrentTabIndex (0);
    // The save may come after the tab call returns, so messages are dispatched until the file has
    // the expected bytes.
    ASSERT_TRUE (test::dispatchUntil ([&] { return readBytes (lyrics.getChildFile ("Other.pro")) == "more [A]other\r\n"; }));
}

TEST_F (ChordProViewerTest, AFailedSaveIsReportedAndKeepsTheEdit)
{
    const auto file = writeLyrics ("Locked.pro", "[C]one\n");
    auto viewer = makeViewer();
    ASSERT_TRUE (viewer->loadFile (file));
    // The hash of the text last saved. It must survive the failed save unchanged, or the next
    // commit would take the edit as already written and skip it.
    const auto hash = viewer->getPage().savedTextHash;
    ASSERT_TRUE (file.setReadOnly (true));

    ModalAnswers answers;
    answers.then (test::clickOK());
    viewer->getPage().codeDocument.insertText (0, "edit ");
    viewer->commitText();
    ASSERT_TRUE (test::dispatchUntil ([&] { return answers.allAnswered(); }));
    EXPECT_EQ (answers.getTitlesSeen(), juce::StringArray ({ "Lyrics file not saved" }));
    EXPECT_EQ (viewer->getCurrentFile(), file.getFullPathName());
    EXPECT_EQ (viewer->getPage().savedTextHash, hash);
    EXPECT_EQ (readBytes (file), "[C]one\n");

    // Once the file can be written, the next commit saves the edit.
    ASSERT_TRUE (file.setReadOnly (false));
    viewer->commitText();
    EXPECT_EQ (readBytes (file), "edit [C]one\r\n");
}

TEST_F (ChordProViewerTest, SavingIntoAReadOnlyLyricsFolderIsReportedAndKeepsTheText)
{
    auto& song = makeActiveSong ("Blue Moon");
    auto viewer = makeViewer();
    viewer->getTabs().setCurrentTabIndex (1);
    viewer->getCodeEditor().insertTextAtCaret ("[C]blue moon");
    ASSERT_TRUE (lyrics.setReadOnly (true));

    // Refused even where the system would let the program write (as the superuser).
    ModalAnswers answers;
    const auto target = lyrics.getChildFile ("Blue Moon.pro");
    answers.then ([&] (juce::Component& modal) { ModalAnswers::chooseFile (modal, target); });
    answers.then (test::clickOK());
    EXPECT_FALSE (viewer->saveToFile());
    ASSERT_TRUE (test::dispatchUntil ([&] { return answers.allAnswered(); }));
    // Made writable again before the checks, because the second half writes into this folder and
    // the fixture deletes it at the end.
    ASSERT_TRUE (lyrics.setReadOnly (false));

    EXPECT_EQ (answers.getTitlesSeen()[1], "Lyrics file not saved");
    EXPECT_FALSE (target.exists());
    EXPECT_EQ (viewer->getPage().codeDocument.getAllContent(), "[C]blue moon");
    EXPECT_TRUE (viewer->hasUnsavedText());
    EXPECT_TRUE (viewer->getCurrentFile().isEmpty());
    // The song must not refer to a file that was never created.
    EXPECT_TRUE (song.songCordsLyrics.isEmpty());

    // A loaded file's edits that cannot be written stay when another file is opened.
    const auto locked = writeLyrics ("Locked.pro", "[C]one\n");
    ASSERT_TRUE (viewer->loadFile (locked));
    viewer->getPage().codeDocument.insertText (0, "edit ");
    ASSERT_TRUE (locked.setReadOnly (true));
    answers.then (test::clickOK());
    // Returns false because the edit of the file being left cannot be saved. The viewer stays on
    // that file with the edited text, and Other.pro is not opened.
    EXPECT_FALSE (viewer->loadFile (writeLyrics ("Other.pro", "[D]other\n")));
    ASSERT_TRUE (test::dispatchUntil ([&] { return answers.allAnswered(); }));
    EXPECT_EQ (viewer->getCurrentFile(), locked.getFullPathName());
    EXPECT_EQ (viewer->getPage().codeDocument.getAllContent(), "edit [C]one\n");
    ASSERT_TRUE (locked.setReadOnly (false));
}

TEST_F (ChordProViewerTest, ThePageRunsNoScriptAndLoadsNothingFromTheNetwork)
{
    // Puts markup and network addresses into each place where a sheet's text reaches the page:
    // title, comment, image source and lyrics.
    const auto file = writeLyrics ("Hostile.pro",
        "{title: <script>alert(1)</script>}\n{comment: <script>fetch('http://example.com')</script>}\n"
        "{image: src=http://example.com/x.png}\n[C]<img src=http://example.com/y.png>\n");
    auto viewer = makeViewer();
    ASSERT_TRUE (viewer->loadFile (file));

    const auto pageText = juce::String (readBytes (viewer->getPage().getPageFile()));
    EXPECT_FALSE (pageText.containsIgnoreCase ("<script")) << pageText;
    EXPECT_FALSE (pageText.containsIgnoreCase ("<img src=http")) << pageText;
    // Under this content policy a browser blocks any kind of resource that the policy does not
    // allow separately.
    EXPECT_TRUE (pageText.contains ("default-src 'none'"));

    // The browser opens the viewer's own page files and nothing else.
    const auto pageURL = "file://" + viewer->getPage().getPageFile().getFullPathName();
    // Besides other schemes and hosts, the list has near misses: the lyrics file itself, the
    // page's own address with a query or a fragment, and a path that starts in the page folder but
    // leaves it through "..".
    const juce::String refused[] = { "http://example.com/", "https://example.com/", "file:///etc/passwd",
                                     "file://" + file.getFullPathName(), pageURL + "?x=1", pageURL + "#top",
                                     "file://" + ChordProPageFolder::get().getFullPathName() + "/../x/temp_1.html",
                                     "javascript:alert(1)", "data:text/html,hi" };

    for (const auto& url : refused)
        EXPECT_FALSE (VXChordProBrowser::isAllowedURL (url)) << url;

    EXPECT_TRUE (VXChordProBrowser::isAllowedURL (pageURL));
    EXPECT_TRUE (VXChordProBrowser::isAllowedURL ("about:blank"));

    // Compared with the count before the call, so earlier refusals don't matter. A refused address
    // also leaves the browser on the page it had.
    const auto refusedBefore = viewer->getPageView().getNumRefused();
    viewer->getPageView().goToURL ("http://example.com/");
    EXPECT_EQ (viewer->getPageView().getNumRefused(), refusedBefore + 1);
    EXPECT_EQ (viewer->getPageView().getCurrentURL(), pageURL);
}

TEST_F (ChordProViewerTest, DestroyingTheViewerRemovesThePageFolder)
{
    auto viewer = makeViewer();
    viewer->clear();
    // Kept as a value of its own, since it is still needed after the viewer is destroyed.
    const auto folder = viewer->getPage().getPageFile().getParentDirectory();
    ASSERT_TRUE (folder.isDirectory());
    EXPECT_EQ (folder.getFileName(), "vxchordprotemp");
    viewer.reset();
    EXPECT_FALSE (folder.exists());
}

} // namespace
} // namespace vux
