// The real Vuxstage executable under the test display opens a show whose active song has a
// lyrics file; Ctrl+E shows the lyrics window, which renders the song into a page file and
// shows it in its web view, and quitting removes the page files again. Lyrics typed for a
// song and saved come back when the program starts again; a save that fails is shown, the
// text stays, and the quit asks about it.
#include "support/DesktopTools.h"
#include "support/PrivateDisplay.h"
#include "support/ProgramRun.h"
#include "support/ScopedEnvironmentVariable.h"

#include "document/RackSpaceManager.h"
#include "setlist/SetlistManager.h"

#include <gtest/gtest.h>

namespace vux
{
namespace
{
using test::runTool;

// ChordPro source: a title directive in braces, and chords in square brackets in front of the
// syllable they fall on. SetUp writes it to Amazing.cho, and the first test looks for the title
// and the word "Amazing" in the page made from it.
const char* const amazingGrace =
    "{title: Amazing Grace}\n"
    "[G]Amazing [G7]grace, how [C]sweet the [G]sound\n"
    "That [G]saved a wretch like [D]me\n";

/** The text of a page with its character references decoded. */
juce::String decodeReferences (const juce::String& html)
{
    juce::String text;

    for (int i = 0; i < html.length(); ++i)
    {
        // Only numeric references are decoded here; any other character, a plain "&" included, is
        // copied as it stands.
        if (html.substring (i, i + 2) == "&#")
        {
            const auto end = html.indexOfChar (i, ';');
            const auto number = html.substring (i + 2, end);
            // A leading x marks a hexadecimal number, otherwise it is decimal: "&#x41;" gives
            // "x41", then 0x41 = 65, and "&#65;" gives 65 directly, so both become "A".
            text += juce::String::charToString ((juce::juce_wchar) (number.startsWithIgnoreCase ("x") ? number.substring (1).getHexValue32()
                                                                                                      : number.getIntValue()));
            // Leaves i on the semicolon, and the loop's own ++i steps past it. In "&#65;B" the
            // reference ends at index 4 and copying goes on with the B at 5.
            i = end;
        }
        else
        {
            text += html[i];
        }
    }

    // This named reference passes through the loop untouched. As a plain space it lets the tests
    // search for phrases such as "stars are out" however the page writes its gaps.
    return text.replace ("&nbsp;", " ");
}

// Each test works in the fixture's home, with one folder for lyrics and one for temporary files.
// The usual course is writeShow in the test process, TMPDIR set, then the program started on that
// show and driven from outside through its windows. Results are read from files: the pages, the
// saved lyrics and the show's XML.
class LyricsWindowRun : public test::ProgramRun
{
protected:
    void SetUp() override
    {
        ProgramRun::SetUp();

        // A skip or fatal failure in the base SetUp returns only from that function, so it has to
        // be asked about here before anything more is set up.
        if (IsSkipped() || HasFatalFailure())
            return;

        ASSERT_TRUE (lyrics.createDirectory());
        ASSERT_TRUE (temporary.createDirectory());
        ASSERT_TRUE (lyrics.getChildFile ("Amazing.cho").replaceWithText (amazingGrace));
        // Makes the lyrics folder the program's chord folder. A song refers to its file by a path
        // below that folder, with a leading slash: "/Amazing.cho" is Amazing.cho in lyrics.
        writeSettingsWithoutPluginScan ({ { "chordFolder", lyrics.getFullPathName() } });
    }

    void TearDown() override
    {
        // The read-only test may stop at a failed assertion while the folder is still locked, and
        // entries of a locked folder can't be deleted. Write permission therefore comes back
        // before the base class tears down.
        lyrics.setReadOnly (false);
        ProgramRun::TearDown();
    }

    /** One rackspace and one song, active, with the lyrics reference given. */
    juce::File writeShow (const juce::String& songName = "Amazing Grace", const juce::String& lyricsReference = "/Amazing.cho",
                          const juce::String& fileName = "Lyrics.vux") const
    {
        // The show is built with the program's own managers inside the test process, so these
        // shared instances are emptied first: newDocument for the rackspaces, clear for the
        // setlists.
        auto& manager = RackSpaceManager::createInstance();
        manager.prompts.showProgressWindow = false;
        manager.newDocument();

        auto& setlists = SetlistManager::createInstance();
        setlists.clear();
        auto& master = setlists.getMasterList();
        auto* song = master.createSong (songName);
        song->songCordsLyrics = lyricsReference;
        // The active song is stored as an index into the master list, so it can be set only after
        // the song has been created there.
        master.activeSong = master.songs.indexOf (song);

        const auto show = home.getChildFile (fileName);
        // An EXPECT, because the fatal ASSERT macros can't be used in a function that returns a
        // value.
        EXPECT_TRUE (manager.createXml (false)->writeTo (show));
        manager.removeAllRackSpaces (true);
        return show;
    }

    /** Starts the program on the show and opens the lyrics window with Ctrl+E. */
    juce::String openLyricsWindow (test::AppProcess& app, const juce::String& showTitle) const
    {
        const auto mainWindow = waitForStartUp (app, "^" + showTitle + "$");

        juce::String lyricsWindow;
        // Ctrl+E is pressed again whenever no window has come within 3 seconds, for up to a
        // minute, so one press that has no effect doesn't fail the test.
        test::waitFor ([&]
        {
            test::pressKeys (mainWindow, { "ctrl+e" });
            test::waitFor ([&] { return (lyricsWindow = app.findWindow ("Song Lyrics/Chords Editor")).isNotEmpty(); }, 3000);
            return lyricsWindow.isNotEmpty();
        }, 60000);

        // Failure is only recorded here and an empty id is returned, so callers must assert on the
        // result before they use the window.
        EXPECT_TRUE (lyricsWindow.isNotEmpty()) << "main window " << mainWindow << " of " << app.getProcessId() << "\n"
                                                << test::describeWindows();
        return lyricsWindow;
    }

    /** Whether the page's web view shows: a window of the program's page process. */
    static bool pageViewShows (const test::AppProcess& app)
    {
        // pgrep -P lists the direct children of the program, one id per line. A child counts when
        // xdotool finds a visible window for it; empty lines are passed over, as they hold no id.
        for (const auto& child : juce::StringArray::fromLines (runTool ({ "pgrep", "-P", juce::String (app.getProcessId()) })))
            if (child.isNotEmpty() && runTool ({ "xdotool", "search", "--onlyvisible", "--pid", child }).isNotEmpty())
                return true;

        return false;
    }

    /** The viewer's Edit tab (once the page has shown, and until the page gives way), a click
        into its text and the lines typed there. */
    static void typeLyrics (const test::AppProcess& app, const juce::String& lyricsWindow, const juce::StringArray& lines)
    {
        test::waitFor ([&] { return pageViewShows (app); }, 30000);
        // Clicks the tab, gives the page 2 seconds to disappear, and clicks again if it is still
        // there. Typing before the page has gone would not reach the editor.
        test::waitFor ([&]
        {
            clickIn (lyricsWindow, 75, 64);
            return test::waitFor ([&] { return ! pageViewShows (app); }, 2000);
        }, 30000);

        // The click puts the keyboard into the text, since the typing below goes to whatever has
        // the focus.
        clickIn (lyricsWindow, 300, 200);

        for (int i = 0; i < lines.size(); ++i)
        {
            // Return goes between lines, not after the last: two lines take one Return, and the
            // text ends without a line break.
            if (i > 0)
                runTool ({ "xdotool", "key", "Return" });

            runTool ({ "xdotool", "type", "--delay", "20", lines[i] });
        }
    }

    /** The viewer's save button, then Return in its chooser, which proposes the song's name. */
    static void saveLyrics (const test::AppProcess& app, const juce::String& lyricsWindow)
    {
        juce::String chooser;
        test::waitFor ([&]
        {
            // The button's place is counted from the right edge, so it follows the window's width:
            // in a window 1000 pixels wide the click lands at x = 594.
            clickIn (lyricsWindow, test::windowArea (lyricsWindow).getWidth() - 406, 22);
            test::waitFor ([&] { return (chooser = app.findWindow ("Select lyrics/chords file")).isNotEmpty(); }, 3000);
            return chooser.isNotEmpty();
        }, 30000);

        // A failed ASSERT leaves only this helper. The calling test runs on and fails again where
        // it looks for the result of the save.
        ASSERT_TRUE (chooser.isNotEmpty()) << test::describeWindows();
        test::pressKeys (chooser, { "Return" });
    }

    // Coordinates count from the window's own top left corner. The window is raised first so that
    // no other one takes the click, and --sync waits until it really has the focus.
    static void clickIn (const juce::String& window, int x, int y)
    {
        runTool ({ "xdotool", "windowraise", window });
        runTool ({ "xdotool", "windowfocus", "--sync", window });
        runTool ({ "xdotool", "mousemove", "--window", window, juce::String (x), juce::String (y) });
        runTool ({ "xdotool", "click", "1" });
    }

    /** Answers the question box with that title by a key; false when none showed. */
    static bool answer (const test::AppProcess& app, const juce::String& title, const juce::String& key)
    {
        juce::String box;
        test::waitFor ([&] { return (box = app.findWindow (title)).isNotEmpty(); }, 30000);

        if (box.isEmpty())
            return false;

        test::pressKeys (box, { key });
        return true;
    }

    // The page file modified last, or an empty File when there is none yet. Loading that gives
    // empty text, so callers can poll from the start and simply try again.
    juce::File newestPage() const
    {
        juce::File newest;

        for (const auto& page : temporary.getChildFile ("vxchordprotemp").findChildFiles (juce::File::findFiles, false, "temp_*.html"))
            if (newest == juce::File() || page.getLastModificationTime() > newest.getLastModificationTime())
                newest = page;

        return newest;
    }

    // These only name the paths below home; SetUp creates the folders. The third test leaves this
    // folder unused and turns to the default one.
    const juce::File lyrics { home.getChildFile ("Lyrics") };
    const juce::File temporary { home.getChildFile ("tmp") };
};

TEST_F (LyricsWindowRun, CtrlEShowsTheActiveSongsLyrics)
{
    // The file is real ChordPro: chordii formats it.
    const auto postscript = home.getChildFile ("amazing.ps");
    runTool ({ "chordii", "-o", postscript.getFullPathName(), lyrics.getChildFile ("Amazing.cho").getFullPathName() });
    EXPECT_TRUE (postscript.getSize() > 0) << "chordii could not format the file";

    // Must be set before the program starts, because a process takes its environment from its
    // parent at launch. It makes the page files land in this test's own folder, where newestPage
    // looks.
    const test::ScopedEnvironmentVariable tmpdir ("TMPDIR", temporary.getFullPathName());
    test::AppProcess app ({ writeShow().getFullPathName() }, home);
    const auto mainWindow = waitForStartUp (app, "^Lyrics$");
    ASSERT_TRUE (mainWindow.isNotEmpty());

    runTool ({ "xdotool", "windowfocus", "--sync", mainWindow });
    runTool ({ "xdotool", "key", "--clearmodifiers", "ctrl+e" });
    const auto lyricsWindow = test::waitForWindow ({ "Song Lyrics/Chords Editor", &app }, 30000);
    ASSERT_TRUE (lyricsWindow.isNotEmpty()) << app.getOutput();

    juce::String page;
    // Polled, since the window can show before the page file is complete; each round reads the
    // newest page afresh.
    EXPECT_TRUE (test::waitFor ([&]
    {
        page = decodeReferences (newestPage().loadFileAsString());
        return page.contains ("<div class=title>Amazing Grace</div>");
    }, 30000)) << page;
    EXPECT_TRUE (page.contains ("Amazing")) << page;

    // The web view draws the page: the area below the tabs comes to be more than one plain
    // colour.
    const auto shownWindow = test::waitForWindow ({ "Song Lyrics/Chords Editor", &app }, 10000);
    juce::Image shot;
    auto differing = 0;
    // Counts pixels that differ from the top left one of the page area, which stands for the
    // background. The tabs (90 pixels) and a 10 pixel margin are cut off, and every second pixel
    // each way is sampled: a picture of 800 x 600 leaves 780 x 490, or 390 x 245 samples.
    const auto differingPixels = [] (const juce::Image& picture)
    {
        const auto pageArea = picture.getClippedImage (picture.getBounds().withTrimmedTop (90).reduced (10));
        const auto corner = pageArea.getPixelAt (0, 0);
        auto count = 0;

        for (int y = 0; y < pageArea.getHeight(); y += 2)
            for (int x = 0; x < pageArea.getWidth(); x += 2)
                count += pageArea.getPixelAt (x, y) != corner ? 1 : 0;

        return count;
    };

    EXPECT_TRUE (test::waitFor ([&]
    {
        shot = test::screenshot (shownWindow, home.getChildFile ("lyrics.png"));
        // A screenshot that failed counts as blank, so the wait takes another one.
        differing = shot.isValid() ? differingPixels (shot) : 0;
        return differing > 50;
    }, 30000)) << "the page area is blank (" << differing << " pixels differ)";
    ASSERT_TRUE (shot.isValid()) << "window " << shownWindow << " at " << test::windowArea (shownWindow).toString()
                                 << ", screen " << juce::ImageFileFormat::loadFrom (home.getChildFile ("lyrics.png")).getBounds().toString();

    // When the variable names a folder, the picture is copied there under a name of its own, out
    // of the test's home.
    if (const auto keep = juce::SystemStats::getEnvironmentVariable ("VUX_KEEP_SCREENSHOTS", {}); keep.isNotEmpty())
        home.getChildFile ("lyrics.png").copyFileTo (juce::File (keep).getChildFile ("lyrics-window.png"));

    app.sendTerminationRequest();
    EXPECT_EQ (app.waitForExit(), std::optional<int> (0)) << app.getOutput();
    EXPECT_FALSE (temporary.getChildFile ("vxchordprotemp").exists()) << "the page files are removed at the end";

    // The web view's page process (this program started again) ends with it.
    EXPECT_TRUE (test::waitFor ([]
    {
        // The web view's child runs the same executable with this argument, so pgrep -f, which
        // matches whole command lines, finds it without taking the main program for it. The wait
        // allows it to end a little later than its parent.
        return runTool ({ "pgrep", "-f", juce::String (VUX_APP_EXECUTABLE) + " --juce-gtkwebkitfork-child" }).isEmpty();
    }, 10000)) << "a page process outlived the program";
}

TEST_F (LyricsWindowRun, LyricsTypedAndSavedComeBackWhenTheProgramStartsAgain)
{
    // The song starts without a lyrics reference, so the one read from the show further down can
    // only come from the save.
    const auto show = writeShow ("Night Song", {}, "Night.vux");
    const test::ScopedEnvironmentVariable tmpdir ("TMPDIR", temporary.getFullPathName());
    const auto saved = lyrics.getChildFile ("Night Song.pro");

    {
        // The block ends the first run before the second starts, so the text seen there must have
        // come from the files.
        test::AppProcess app ({ show.getFullPathName() }, home);
        const auto lyricsWindow = openLyricsWindow (app, "Night");
        ASSERT_TRUE (lyricsWindow.isNotEmpty()) << app.getOutput();

        typeLyrics (app, lyricsWindow, { "stars are out", "over the sea" });
        saveLyrics (app, lyricsWindow);
        EXPECT_TRUE (test::waitFor ([&] { return saved.loadFileAsString().contains ("stars are out"); }, 30000))
            << saved.loadFileAsString();

        // The song now names its lyrics file: the show changed, and the quit saves it.
        app.sendTerminationRequest();
        // Return takes the box's default answer, which saves the show; the reference read with
        // xmllint proves it.
        EXPECT_TRUE (answer (app, "Closing document", "Return")) << app.getOutput();
        EXPECT_EQ (app.waitForExit(), std::optional<int> (0)) << app.getOutput();
        EXPECT_EQ (runTool ({ "xmllint", "--xpath", "string(//SONG/@songCordsLyrics)", show.getFullPathName() }), "/Night Song.pro");
    }

    test::AppProcess app ({ show.getFullPathName() }, home);
    ASSERT_TRUE (openLyricsWindow (app, "Night").isNotEmpty()) << app.getOutput();

    juce::String page;
    EXPECT_TRUE (test::waitFor ([&]
    {
        page = decodeReferences (newestPage().loadFileAsString());
        return page.contains ("stars are out") && page.contains ("over the sea");
    }, 30000)) << page << show.loadFileAsString();

    // Nothing was changed in this run, so the program is expected to quit without a question.
    app.sendTerminationRequest();
    EXPECT_EQ (app.waitForExit(), std::optional<int> (0)) << app.getOutput();
}

TEST_F (LyricsWindowRun, OnAFreshAccountSavedLyricsLandInTheLyricsFolderUnderTheSongsName)
{
    // No lyrics folder chosen, and none made yet: the default one in the documents folder.
    writeSettingsWithoutPluginScan();
    const auto folder = home.getChildFile ("Documents").getChildFile ("Vuxstage Song Lyrics-Chords");
    const test::ScopedEnvironmentVariable tmpdir ("TMPDIR", temporary.getFullPathName());
    const auto show = writeShow ("Test Song", {}, "Test.vux");
    // The show as first written, without a lyrics reference. The first pass saves over it, so each
    // pass puts this text back.
    const auto unsaved = show.loadFileAsString();

    for (const auto withWindowManager : { false, true })
    {
        SCOPED_TRACE (withWindowManager ? "under a window manager" : "without a window manager");
        // Declared before the program, and so destroyed after it: the display outlives the process
        // that draws on it.
        test::PrivateDisplay display (withWindowManager);
        ASSERT_TRUE (display.start()) << display.getStartFailure();
        // Removes the whole documents folder, also what the pass before saved, so the program has
        // to create both levels itself.
        folder.getParentDirectory().deleteRecursively();
        ASSERT_TRUE (show.replaceWithText (unsaved));

        test::AppProcess app ({ show.getFullPathName() }, home);
        const auto lyricsWindow = openLyricsWindow (app, "Test");
        ASSERT_TRUE (lyricsWindow.isNotEmpty()) << app.getOutput();

        typeLyrics (app, lyricsWindow, { "a first verse" });
        saveLyrics (app, lyricsWindow);
        const auto saved = folder.getChildFile ("Test Song.pro");
        EXPECT_TRUE (test::waitFor ([&] { return saved.loadFileAsString().contains ("a first verse"); }, 30000))
            << "what is in the lyrics folder: "
            << folder.findChildFiles (juce::File::findFilesAndDirectories, true).size() << " entries, "
            << (folder.getChildFile ("Test Song.pro").isDirectory() ? "\"Test Song.pro\" a folder" : "");

        app.sendTerminationRequest();
        EXPECT_TRUE (answer (app, "Closing document", "Return")) << app.getOutput();
        EXPECT_EQ (app.waitForExit(), std::optional<int> (0)) << app.getOutput();
        EXPECT_EQ (runTool ({ "xmllint", "--xpath", "string(//SONG/@songCordsLyrics)", show.getFullPathName() }), "/Test Song.pro");
    }
}

TEST_F (LyricsWindowRun, ASaveIntoAReadOnlyLyricsFolderIsShownAndTheTextStaysForTheQuitToAskAbout)
{
    const auto show = writeShow ("Night Song", {}, "Night.vux");
    const test::ScopedEnvironmentVariable tmpdir ("TMPDIR", temporary.getFullPathName());
    const auto saved = lyrics.getChildFile ("Night Song.pro");
    // Locks the folder itself, which stops new files from being made in it.
    ASSERT_TRUE (lyrics.setReadOnly (true));

    test::AppProcess app ({ show.getFullPathName() }, home);
    const auto lyricsWindow = openLyricsWindow (app, "Night");
    ASSERT_TRUE (lyricsWindow.isNotEmpty()) << app.getOutput();

    typeLyrics (app, lyricsWindow, { "stars are out" });
    saveLyrics (app, lyricsWindow);
    EXPECT_TRUE (answer (app, "Lyrics file not saved", "Return")) << app.getOutput();
    EXPECT_FALSE (saved.exists());

    // The text is still there: the quit asks about it, and "Cancel" keeps the program.
    app.sendTerminationRequest();
    EXPECT_TRUE (answer (app, "Unsaved lyrics", "Escape")) << app.getOutput();
    // waitForExit (0) returns no value while the process runs. Checking this for a whole second
    // also catches a program that quits with a delay after the answer.
    EXPECT_TRUE (test::holdsThroughout ([&app] { return ! app.waitForExit (0).has_value(); }, 1000)) << "the program stays";

    // Once the folder can be written, the same text is saved.
    ASSERT_TRUE (lyrics.setReadOnly (false));
    // Nothing is typed again: the words found in the file below must be those kept in the editor
    // since the failed save.
    saveLyrics (app, lyricsWindow);
    EXPECT_TRUE (test::waitFor ([&] { return saved.loadFileAsString().contains ("stars are out"); }, 30000))
        << saved.loadFileAsString();

    app.sendTerminationRequest();
    // With the lyrics saved, the remaining question is about the show, which changed when the song
    // got its reference.
    EXPECT_TRUE (answer (app, "Closing document", "Return")) << app.getOutput();
    EXPECT_EQ (app.waitForExit(), std::optional<int> (0)) << app.getOutput();
}

} // namespace
} // namespace vux
