// Song files and ChordPro files through the main window: exporting a setlist's songs into a
// folder named after it (kept inside the chosen folder), and making or updating songs from
// ChordPro files, copying outside files into the lyrics folder without overwriting.
#include "app/AppSettings.h"
#include "support/CommandTestSupport.h"
#include "support/MainWindowFixture.h"
#include "ui/common/CommandIDs.h"
#include "ui/commands/ProgressAlertWindow.h"
#include "chordpro/VXChordProWindow.h"
#include "ui/commands/SongFileCommands.h"

namespace vux
{
namespace
{
using test::click;

// Only one test reads this file, and it skips itself where the file is absent.
const juce::File swingLow ("/usr/share/doc/chordii/examples/swing-low.cho");

// Gives each test a temporary folder with a Lyrics folder inside it, which is registered as the
// program's chord folder. Whatever a test puts elsewhere under base therefore counts as an outside
// file.
class SongFileCommandsTest : public test::MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        ProgressAlertWindow::stepMilliseconds = 1;
        Globals::getInstance().setSetlistMode (true);
        ASSERT_TRUE (base.createDirectory());
        ASSERT_TRUE (lyrics.createDirectory());
        // The setting lives in the AppSettings singleton and would outlast the test, so TearDown
        // removes it again.
        AppSettings::getInstance().userSettings->setValue ("chordFolder", lyrics.getFullPathName());
    }

    // Takes back what SetUp did, in reverse: first the setting that points into the temporary
    // folder, then the folder itself, and the base fixture last.
    void TearDown() override
    {
        AppSettings::getInstance().userSettings->removeValue ("chordFolder");
        base.deleteRecursively();
        MainWindowFixture::TearDown();
    }

    // The import returns no songs to these tests, so they look them up by title. The comparison is
    // case-sensitive, the first match wins, and the result is null when there is none. The song
    // still belongs to the master list.
    Song* findSong (const juce::String& name) const
    {
        for (auto* song : setlists().getMasterList().songs)
            if (song->songName == name)
                return song;

        return nullptr;
    }

    // createTempFile only picks an unused name; nothing exists on disk until SetUp creates the
    // folder. base has to be declared before lyrics, because members are initialised in
    // declaration order and lyrics is built from base.
    const juce::File base { juce::File::createTempFile ("songfiles") };
    const juce::File lyrics { base.getChildFile ("Lyrics") };
};

TEST_F (SongFileCommandsTest, ASetlistsSongsGoIntoAFolderNamedAfterIt)
{
    // Both names hold characters that cannot go into a file name as they are. The colon and the
    // slash are dropped, which gives the folder "Show Friday" and the file "AB.vxsong".
    auto* show = setlists().createSetlist ("Show: Friday");
    show->createSong ("A/B");
    show->createSong ("Encore");

    juce::String report;
    test::ModalAnswers answers;
    // The chooser is answered with the parent folder; the command makes the setlist's own folder
    // below it.
    answers.then ([this] (juce::Component& modal) { test::ModalAnswers::chooseFile (modal, base); });
    answers.then ([&report] (juce::Component& modal)
    {
        report = test::messageOf (modal);
        test::ModalAnswers::clickButton (modal, "OK");
    });

    EXPECT_TRUE (invoke (CommandIDs::exportSetlistSongs));
    const auto folder = base.getChildFile ("Show Friday");
    EXPECT_TRUE (folder.getChildFile ("AB.vxsong").existsAsFile());
    EXPECT_TRUE (folder.getChildFile ("Encore.vxsong").existsAsFile());
    // Only the file name is reduced. The song's real name, slash included, is kept inside the
    // file.
    EXPECT_EQ (test::xpath (folder.getChildFile ("AB.vxsong"), "string(/SONGFILE/SONG/@songName)"), "A/B");
    EXPECT_EQ (report, "2 songs exported to '" + folder.getFullPathName() + "'");
}

TEST_F (SongFileCommandsTest, TheExportFolderStaysInsideTheChosenOne)
{
    struct Case { const char* name; const char* folder; };
    // Separators and colons are removed, not replaced: "../../x" loses its two slashes and becomes
    // the plain name "....x", which no longer climbs anywhere. "/" has nothing left after that and
    // is refused like the empty name. "." and ".." survive the removal but name the folder itself
    // and its parent, so they are refused too.
    const Case cases[] = { { "../../x", "....x" }, { "a\\b", "ab" }, { "Show: Friday", "Show Friday" },
                           { "..", nullptr }, { ".", nullptr }, { "", nullptr }, { "/", nullptr } };

    for (const auto& c : cases)
    {
        const auto folder = SongFileCommands::makeExportFolder (base, c.name);

        if (c.folder == nullptr)
        {
            // An empty juce::File is how makeExportFolder signals a refusal.
            EXPECT_EQ (folder, juce::File()) << c.name << " is refused";
        }
        else
        {
            EXPECT_EQ (folder, base.getChildFile (c.folder)) << c.name;
            EXPECT_TRUE (folder.isAChildOf (base)) << c.name;
        }
    }
}

TEST_F (SongFileCommandsTest, AFailedSongIsReportedAndTheCountLeavesItOut)
{
    auto* show = setlists().createSetlist ("Blocked");
    show->createSong ("One");
    // The folder is handed to exportSetlistSongs directly, so no folder chooser appears and the
    // only dialogs are the two reports.
    const auto folder = base.getChildFile ("Blocked");
    // A folder that holds a file stands where the song file would go.
    ASSERT_TRUE (folder.getChildFile ("One.vxsong/keep").create());

    juce::StringArray messages;
    test::ModalAnswers answers;

    // The same answer is queued twice: once for the message about the failed song and once for the
    // closing summary.
    for (int i = 0; i < 2; ++i)
        answers.then ([&messages] (juce::Component& modal)
        {
            messages.add (test::messageOf (modal));
            test::ModalAnswers::clickButton (modal, "OK");
        });

    SongFileCommands::exportSetlistSongs (window->getServices(), folder);
    EXPECT_EQ (answers.getTitlesSeen(), juce::StringArray ({ "Export faild", "Song export" })) << "the text as it stands";
    EXPECT_EQ (messages[0], "Song: 'One' could not be exported!");
    // A failure does not suppress the summary; it still appears, with the failed song left out of
    // the count.
    EXPECT_TRUE (messages[1].startsWith ("0 songs exported to '"));
}

TEST_F (SongFileCommandsTest, AnOutsideChordProFileIsCopiedAfterOneQuestion)
{
    if (! swingLow.existsAsFile())
        GTEST_SKIP() << "needs Debian's chordii (scripts/setup installs it)";

    // A second outside file is needed to show that the question is asked once for the whole import
    // and not once per file.
    const auto other = base.getChildFile ("outside/second.cho");
    ASSERT_TRUE (other.create());
    ASSERT_TRUE (other.replaceWithText ("{title:Blue Moon}\n{st:Someone}\nBlue [C]moon\n"));

    juce::String question;
    test::ModalAnswers answers;
    answers.then ([&question] (juce::Component& modal)
    {
        question = test::messageOf (modal);
        test::ModalAnswers::clickButton (modal, "OK");
    });

    // Called directly with the file list, so there is no file chooser to answer first.
    SongFileCommands::importChordProFiles (window->getServices(), { swingLow, other });
    EXPECT_EQ (answers.getTitlesSeen()[0], "Importing external ChordPro files");
    EXPECT_EQ (question, "External ChordPro files will be copied to '" + lyrics.getFullPathName() + "'\n\nContinue with import?");
    EXPECT_EQ (answers.getNumAnswered(), 1) << "asked once for both files";

    auto* song = findSong ("Swing Low Sweet Chariot");
    ASSERT_NE (song, nullptr);
    EXPECT_EQ (song->songArtist, "Traditional");
    // The stored reference is the path below the chord folder with a leading slash, not the place
    // the file was copied from.
    EXPECT_EQ (song->songCordsLyrics, "/swing-low.cho");
    EXPECT_TRUE (lyrics.getChildFile ("swing-low.cho").hasIdenticalContentTo (swingLow));
    // The song is named after the title inside the file, not after the file name second.cho.
    ASSERT_NE (findSong ("Blue Moon"), nullptr);
    EXPECT_EQ (findSong ("Blue Moon")->songCordsLyrics, "/second.cho");
}

TEST_F (SongFileCommandsTest, ACopyNeverOverwritesADifferentFileOfTheSameName)
{
    // create() also makes the missing "outside" folder above the file.
    const auto outside = base.getChildFile ("outside/song.cho");
    ASSERT_TRUE (outside.create());
    ASSERT_TRUE (outside.replaceWithText ("{title:New Song}\n"));
    const auto existing = lyrics.getChildFile ("song.cho");
    ASSERT_TRUE (existing.replaceWithText ("{title:Old Song}\n"));

    test::ModalAnswers answers;
    answers.then (click ("OK"));
    SongFileCommands::importChordProFiles (window->getServices(), { outside });

    EXPECT_EQ (existing.loadFileAsString().trim(), "{title:Old Song}") << "the file already there is kept";
    auto* song = findSong ("New Song");
    ASSERT_NE (song, nullptr);
    // The test only demands a name other than the taken one, and leaves open which free name the
    // copy gets.
    EXPECT_NE (song->songCordsLyrics, "/song.cho");
    // The leading slash is cut off first, because getChildFile would take a path that starts with
    // one as absolute and leave the lyrics folder.
    EXPECT_EQ (lyrics.getChildFile (song->songCordsLyrics.substring (1)).loadFileAsString().trim(), "{title:New Song}");
}

TEST_F (SongFileCommandsTest, AFolderBesideTheLyricsFolderIsOutsideIt)
{
    // "Lyrics2" begins with the whole path of "Lyrics", so a plain comparison of path beginnings
    // would wrongly take it for a folder inside.
    const auto beside = base.getChildFile ("Lyrics2/Song.pro");
    ASSERT_TRUE (beside.create());
    ASSERT_TRUE (beside.replaceWithText ("{t:Beside}\n"));
    // A file in a subfolder of the lyrics folder needs no copy, and its reference keeps the
    // subfolder: "/Set 1/Blue.pro".
    const auto inside = lyrics.getChildFile ("Set 1/Blue.pro");
    ASSERT_TRUE (inside.create());
    ASSERT_TRUE (inside.replaceWithText ("{t:Inside}\n"));

    test::ModalAnswers answers;
    answers.then (click ("Cancel"));
    // The inside file comes first in the list, and its song is expected to exist although the user
    // cancels the question about the other one.
    SongFileCommands::importChordProFiles (window->getServices(), { inside, beside });

    ASSERT_NE (findSong ("Inside"), nullptr);
    EXPECT_EQ (findSong ("Inside")->songCordsLyrics, "/Set 1/Blue.pro");
    EXPECT_EQ (answers.getTitlesSeen(), juce::StringArray ({ "Importing external ChordPro files" }))
        << "Lyrics2 is not inside Lyrics";
    EXPECT_EQ (findSong ("Beside"), nullptr) << "Cancel ends the import";
}

TEST_F (SongFileCommandsTest, ExistingSongsAreUpdatedOnlyWhenTheUserAgrees)
{
    // Both songs differ from the titles in the files only in upper and lower case, so the import
    // has to ignore case to find them.
    auto* blue = setlists().getMasterList().createSong ("blue moon");
    auto* red = setlists().getMasterList().createSong ("Red");
    const auto first = lyrics.getChildFile ("blue.cho");
    const auto second = lyrics.getChildFile ("red.cho");
    ASSERT_TRUE (first.replaceWithText ("{title:Blue Moon}\n{st:Artist}\n"));
    ASSERT_TRUE (second.replaceWithText ("{title:RED}\n"));

    // "Do this for all other existing songs." ticked, then Cancel: no second question.
    test::ModalAnswers answers;
    answers.then ([] (juce::Component& modal)
    {
        // The notification is sent so that listeners of the tick box hear the change as they would
        // after a real click.
        test::ModalAnswers::find<juce::ToggleButton> (modal)->setToggleState (true, juce::sendNotification);
        test::ModalAnswers::clickButton (modal, "Cancel");
    });

    SongFileCommands::importChordProFiles (window->getServices(), { first, second });
    EXPECT_EQ (answers.getTitlesSeen(), juce::StringArray ({ "Please confirm" }));
    // Cancel leaves the existing names as they were, "blue moon" and not the file's "Blue Moon".
    EXPECT_EQ (blue->songName, "blue moon");
    EXPECT_EQ (red->songName, "Red");
    EXPECT_EQ (blue->songCordsLyrics, "/blue.cho") << "the reference is taken either way";
    EXPECT_EQ (red->songCordsLyrics, "/red.cho");

    // The ticked choice lasts for one import only. The next import asks again, and OK now lets the
    // file's title and artist through.
    answers.then (click ("OK"));
    SongFileCommands::importChordProFiles (window->getServices(), { first });
    EXPECT_EQ (blue->songName, "Blue Moon");
    EXPECT_EQ (blue->songArtist, "Artist");
}

TEST_F (SongFileCommandsTest, LyricsLoadAndSaveNeedTheWindowShowing)
{
    // Opens the lyrics window, which has to be showing before loadLyrics does anything.
    EXPECT_TRUE (invoke (CommandIDs::songLyrics));
    EXPECT_TRUE (Globals::getInstance().getChordProWindow()->isVisible());

    test::ModalAnswers answers;
    // One answer is enough: loading opens a file chooser, while saving with the window hidden
    // opens nothing.
    answers.then (click ("Cancel"));
    EXPECT_TRUE (invoke (CommandIDs::loadLyrics));
    Globals::getInstance().getChordProWindow()->setVisible (false);
    // Even with the window hidden the command reports itself as handled; only the missing second
    // title shows that nothing was opened.
    EXPECT_TRUE (window->perform (juce::ApplicationCommandTarget::InvocationInfo (CommandIDs::saveLyrics)));
    EXPECT_EQ (answers.getTitlesSeen(), juce::StringArray ({ "Select lyrics/chords file" }));
    // The window is held by Globals and not by the main window, so the test has to delete it
    // itself.
    Globals::getInstance().deleteChordProWindow();
}

} // namespace
} // namespace vux
