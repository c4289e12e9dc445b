// Song files: the written file, legal file names, and importing into the same or another show
// with the questions answered by the test.
#include "SetlistTestSupport.h"

#include "setlist/SongFileExchange.h"
#include "support/HostileFiles.h"

namespace vux
{
namespace
{
// Exports songs to files in a temporary folder and imports them again, checking which songs and
// rackspaces are created, reused or refused. SetUp replaces the prompts of the exchange with
// lambdas that record each question, message and progress text and answer from the fixture's
// fields. A test therefore sets exportChoice, importChoice, answerReimport or tickDoNotAskAgain
// before it calls the exchange, and reads the recorded lists afterwards. The files usually come
// from a song of the live show, so tests rename or remove songs and rackspaces between export and
// import to pick the case they need.
struct SongFiles : test::SetlistFixture
{
    void SetUp() override
    {
        SetlistFixture::SetUp();
        folder.createDirectory();
        // Both waiting times are zero, so the imports do not pause between rackspaces or files.
        exchange.rackspaceSettleMilliseconds = 0;
        exchange.fileSettleMilliseconds = 0;
        exchange.prompts.chooseExportFile = [this] (const juce::File& proposed) { proposedFiles.add (proposed); return exportChoice; };
        exchange.prompts.chooseImportFiles = [this] { return importChoice; };
        exchange.prompts.askReimport = [this] (const juce::String& message, bool* toggle)
        {
            questions.add (message);

            // The pointer is null when the question comes without a tick box. Otherwise the box is
            // set whatever the answer is.
            if (toggle != nullptr)
                *toggle = tickDoNotAskAgain;

            return answerReimport;
        };
        exchange.prompts.showInfoBox = [this] (const juce::String& title, const juce::String& message) { infoBoxes.add (title + "|" + message); };
        exchange.prompts.showProgress = [this] (const juce::String& text, double) { progressTexts.add (text); };
    }

    void TearDown() override
    {
        // The folder goes first, then the base class empties the show and lets waiting messages
        // through.
        folder.deleteRecursively();
        SetlistFixture::TearDown();
    }

    juce::File exportSong (const Song& song, const juce::String& fileName)
    {
        const auto file = folder.getChildFile (fileName);
        // A failed export is recorded as a test failure, but the file is returned all the same.
        EXPECT_TRUE (exchange.exportSongFile (song, file.getFullPathName()));
        return file;
    }

    /** Renames the song, then exports it. */
    juce::File exportAs (Song& song, const juce::String& name, const juce::String& fileName)
    {
        // The song keeps the new name after the export. Files made from one song in this way share
        // its uid and differ by name, which decides whether an import finds the song.
        song.songName = name;
        return exportSong (song, fileName);
    }

    juce::String import (const juce::File& file)
    {
        // A fresh state for each call, so a box ticked during one import does not silence the
        // next.
        int askState = SongFileExchange::ask;
        importChoice = { file };
        // The empty path makes the exchange ask for files, and the prompt answers with
        // importChoice.
        return exchange.importSongFiles ({}, askState);
    }

    // createTempFile only picks an unused name; the folder itself is made in SetUp.
    juce::File folder { juce::File::createTempFile ("songs") };
    SongFileExchange exchange;
    juce::File exportChoice;
    juce::Array<juce::File> importChoice;
    juce::Array<juce::File> proposedFiles;
    juce::StringArray questions, infoBoxes, progressTexts;
    bool answerReimport = false, tickDoNotAskAgain = false;
};

TEST_F (SongFiles, ExportWritesEachUsedRackspaceOnceThenTheSong)
{
    makeRackSpaces (4);
    // Rackspaces are written in the order the parts first use them, so 3, 1, 3 gives rackspace 3,
    // rackspace 1 and then the song: three children.
    auto& song = makeSong ("Tune", { 3, 1, 3 });
    const auto xml = juce::parseXML (exportSong (song, "tune.vxsong"));

    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "SONGFILE");
    ASSERT_EQ (xml->getNumChildElements(), 3);
    EXPECT_EQ (xml->getChildElement (0)->getTagName(), "RACKSPACE");
    EXPECT_EQ (xml->getChildElement (0)->getStringAttribute ("uid"), show().getRackSpace (3)->uid);
    EXPECT_EQ (xml->getChildElement (1)->getStringAttribute ("uid"), show().getRackSpace (1)->uid);
    EXPECT_EQ (xml->getChildElement (2)->getTagName(), "SONG");
    EXPECT_EQ (xml->getChildElement (2)->getStringAttribute ("uid"), song.uid);
    EXPECT_TRUE (folder.getChildFile ("tune.vxsong").loadFileAsString().startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
}

TEST_F (SongFiles, NamesBecomeSingleLegalPathComponents)
{
    // Separators, punctuation and control characters are removed, not replaced, and leading dots
    // go as well, so "../../etc/passwd" shrinks to "etcpasswd". Letters beyond ASCII stay. When
    // nothing is left, the name is "unnamed".
    const std::pair<const char*, const char*> cases[] = {
        { "A/B: live?", "AB live" },
        { "", "unnamed" },
        { "/?*", "unnamed" },
        { "../../etc/passwd", "etcpasswd" },
        { "..", "unnamed" },
        { "Tab\there", "Tabhere" },
        { "Caf\xc3\xa9 #1, \"best\"", "Caf\xc3\xa9 1 best" },
    };

    // The names hold UTF-8 bytes, which need fromUTF8; the plain constructor of juce::String is
    // for ASCII text.
    for (auto [name, expected] : cases)
        EXPECT_EQ (SongFileExchange::makeLegalFileName (juce::String::fromUTF8 (name)), juce::String::fromUTF8 (expected)) << name;

    EXPECT_EQ (SongFileExchange::makeLegalFileName (juce::String::repeatedString ("x", 300)).length(), 128);
}

TEST_F (SongFiles, ExportWithoutPathProposesTheSongsNameAndCancelWritesNothing)
{
    auto& song = makeSong ("A/B: live?", { 0 });
    // exportChoice is still an empty File, which is how the prompt reports a cancel.
    EXPECT_TRUE (exchange.exportSongFile (song, {})) << "cancelling counts as success";
    ASSERT_EQ (proposedFiles.size(), 1);
    EXPECT_EQ (proposedFiles[0].getFileName(), "AB live.vxsong");
    EXPECT_EQ (proposedFiles[0].getParentDirectory(), juce::File::getSpecialLocation (juce::File::userDocumentsDirectory));

    exportChoice = folder.getChildFile ("chosen");
    EXPECT_TRUE (exchange.exportSongFile (song, {}));
    EXPECT_TRUE (folder.getChildFile ("chosen.vxsong").existsAsFile()) << "a name without extension gets one";
}

TEST_F (SongFiles, ExportOfASetlistWritesOneLegalFilePerSongAndReportsFailures)
{
    makeSong ("A/B: live?", { 0 });
    makeSong ("..", { 0 });
    EXPECT_TRUE (exchange.exportSetlistSongs (master(), folder).isEmpty());
    EXPECT_TRUE (folder.getChildFile ("AB live.vxsong").existsAsFile());
    EXPECT_TRUE (folder.getChildFile ("unnamed.vxsong").existsAsFile());
    // Directories are counted too, so this also shows that the slash in the first name created
    // none.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 2);

    // The target folder does not exist, so both songs fail. The messages quote the song names as
    // they are, not the legal file names.
    EXPECT_EQ (exchange.exportSetlistSongs (master(), folder.getChildFile ("missing/deeper")),
               juce::StringArray ({ "Song: 'A/B: live?' could not be exported!", "Song: '..' could not be exported!" }));
}

TEST_F (SongFiles, ImportIntoTheSameShowFindsTheSong)
{
    makeRackSpaces (2);
    const auto file = exportSong (makeSong ("Tune", { 1 }), "tune.vxsong");
    // The uid is unchanged and the name differs from the file only in case, which still counts as
    // the same song.
    master().getSong (0)->songName = "TUNE";

    EXPECT_EQ (import (file), "Song already exists.");
    EXPECT_EQ (show().getNumRackSpaces(), 2) << "not even its rackspaces are imported";
    EXPECT_FALSE (setlists().isImporting());
}

TEST_F (SongFiles, ACopyWithAnotherNameReusesOrReimportsTheRackspaces)
{
    useAudioDevice();
    makeRackSpaces (3);
    auto& song = makeSong ("Tune", { 2, 1 });
    const auto file = exportSong (song, "tune.vxsong");
    // The uid in the file still matches this song but the name no longer does, so the import goes
    // on and creates a new song.
    song.songName = "Renamed";

    answerReimport = false;
    EXPECT_EQ (import (file), "");
    EXPECT_EQ (questions.size(), 1) << "one question covers the whole file";
    EXPECT_TRUE (questions[0].startsWith ("One or more rackspaces used in this song already exist in this vux file (Example: 'Rackspace_2')"));
    ASSERT_EQ (master().getNumSongs(), 2);
    const auto& reused = *master().getSong (1);
    // The original still holds the uid from the file, so the import needs a new one.
    EXPECT_NE (reused.uid, song.uid);
    EXPECT_EQ (reused.songName, "Tune");
    EXPECT_EQ (std::tuple (reused.parts[0]->rackspace, reused.parts[1]->rackspace), std::tuple (2, 1));
    EXPECT_EQ (show().getNumRackSpaces(), 3);
    EXPECT_EQ (reused.currentPart, 0);

    answerReimport = true;
    // By now one song has the file's uid and another its name. Neither has both, so the file is
    // accepted once more.
    EXPECT_EQ (import (file), "");
    EXPECT_EQ (show().getNumRackSpaces(), 5);
    const auto& reimported = *master().getSong (2);
    // Imported rackspaces are appended in file order: old 2 becomes 3, old 1 becomes 4, and the
    // parts are pointed at the new indexes.
    EXPECT_EQ (std::tuple (reimported.parts[0]->rackspace, reimported.parts[1]->rackspace), std::tuple (3, 4));
    EXPECT_NE (show().getRackSpace (3)->uid, show().getRackSpace (2)->uid) << "re-imported rackspaces get fresh uids";
    EXPECT_EQ (show().getActiveIndex(), 4) << "the last imported rackspace is active";
}

TEST_F (SongFiles, ImportIntoAnotherShowAddsToTheActiveSetlist)
{
    makeRackSpaces (2, 3);
    auto& song = makeSong ("Tune", { 1 });
    song.parts[0]->variation = 2;
    master().setPartProgram (0, 0, 9, 0, false);
    const auto file = exportSong (song, "tune.vxsong");

    // Songs and rackspaces both go, so no uid in the file is known to the show and no question is
    // asked.
    setlists().clear();
    while (show().getNumRackSpaces() > 0)
        show().removeRackSpace (0);

    auto& gig = *setlists().createSetlist ("Gig");
    EXPECT_EQ (import (file), "");
    EXPECT_TRUE (questions.isEmpty());
    ASSERT_EQ (gig.getNumSongs(), 1);
    // The imported song goes into the master list and the active setlist as one shared object.
    EXPECT_EQ (master().getSong (0), gig.getSong (0));
    EXPECT_EQ (gig.activeSong, 0);
    EXPECT_EQ (master().getPartProgram (0, 0), -1) << "stored keys are not imported";
    const auto& part = *gig.getSong (0)->parts[0];
    // The file's rackspace was number 1 in the old show and is the only one here, so the part now
    // points to 0.
    EXPECT_EQ (part.rackspace, 0);
    EXPECT_EQ (part.variation, 2) << "the rackspace came with its variations";
}

TEST_F (SongFiles, ImportedVariationsOutsideTheRackspaceReadAsTheFirst)
{
    makeRackSpaces (2, 3);
    const auto file = exportSong (makeSong ("Tune", { 1 }), "tune.vxsong");
    auto xml = juce::parseXML (file);
    auto* songElement = xml->getChildByName ("SONG");
    // No song has this name at first. The copies imported below get uids of their own, so the
    // later rounds are not taken for existing songs either.
    songElement->setAttribute ("songName", "Edited");

    // Variations 0 to 2 exist, so 9 and -4 become 0 and 2 stays. The rackspace is kept each time,
    // unlike when a show is read, where a bad variation drops the whole reference.
    for (auto [variation, expected] : { std::pair { 9, 0 }, { -4, 0 }, { 2, 2 } })
    {
        songElement->getChildByName ("SONG_PART")->setAttribute ("variation", variation);
        ASSERT_TRUE (xml->writeTo (file));
        EXPECT_EQ (import (file), "");
        const auto& part = *master().songs.getLast()->parts[0];
        EXPECT_EQ (std::tuple (part.rackspace, part.variation), std::tuple (1, expected)) << variation;
    }
}

TEST_F (SongFiles, DeepFilesFoldersAndPipesAreRefusedWithoutBlocking)
{
    makeRackSpaces (1);
    const auto refused = test::makeRefusedFiles (folder, "SONGFILE", ".vxsong", "Invalid song file.");

    for (const auto& [target, expected] : refused)
    {
        // The path is given directly here, so the file prompt is not involved.
        int askState = SongFileExchange::ask;
        const auto message = test::returnsWithoutBlocking<juce::String> (
            [&, &target = target] { return exchange.importSongFiles (target.getFullPathName(), askState); }, test::pipeOf (refused));
        EXPECT_EQ (message, expected);
    }

    EXPECT_EQ (master().getNumSongs(), 0);
}

TEST_F (SongFiles, BatchReportsBadFilesAndAsksUntilToldNotTo)
{
    makeRackSpaces (2);
    auto& song = makeSong ("Tune", { 1 });
    const auto good = exportAs (song, "Tune", "good.vxsong");
    const auto third = exportAs (song, "Third", "third.vxsong");
    // Exported last, so the song is still called "Other" during the import and this file is the
    // one that finds it.
    const auto second = exportAs (song, "Other", "second.vxsong");
    const auto bad = folder.getChildFile ("bad.vxsong");
    // Well-formed XML with the right root, but without a song.
    bad.replaceWithText ("<SONGFILE><RACKSPACE/></SONGFILE>");
    const auto notXml = folder.getChildFile ("broken.vxsong");
    notXml.replaceWithText ("this is not a song");
    // If this copy were read, it would pass as a new song, since no song has both its uid and its
    // name. The count of 3 below proves that it is skipped, and it gets no line in the report.
    const auto capitals = folder.getChildFile ("LOUD.VXSONG");
    good.copyFileTo (capitals);

    answerReimport = true;
    tickDoNotAskAgain = true;
    exchange.importSongFileList ({ good.getFullPathName(), bad.getFullPathName(), third.getFullPathName(),
                                   second.getFullPathName(), capitals.getFullPathName(), notXml.getFullPathName(),
                                   folder.getChildFile ("missing.vxsong").getFullPathName() });

    // One box covers the whole batch, in the order of the files given. The missing file is not
    // mentioned.
    EXPECT_EQ (infoBoxes, juce::StringArray ({ "Import issues|bad.vxsong : Invalid song file.\n"
                                               "second.vxsong : Song already exists.\n"
                                               "broken.vxsong : Invalid song file.\n" }));
    EXPECT_EQ (questions.size(), 1) << "the ticked toggle covers the rest of the batch";
    // The original plus "Tune" and "Third".
    EXPECT_EQ (master().getNumSongs(), 3) << "the capitals ending is skipped";
    // Each of the two imported songs uses one rackspace, and answering yes adds a copy each time:
    // 2 + 2.
    EXPECT_EQ (show().getNumRackSpaces(), 4) << "both songs' rackspaces were imported again";
    EXPECT_EQ (progressTexts[0], "Importing...");
    EXPECT_TRUE (progressTexts.contains ("Importing good.vxsong"));
    // An empty text comes last, after the final file.
    EXPECT_EQ (progressTexts[progressTexts.size() - 1], "");
    EXPECT_FALSE (setlists().isImporting());
}

TEST_F (SongFiles, ChoosingTwoFilesImportsThemAsABatch)
{
    makeRackSpaces (1);
    auto& song = makeSong ("Tune", { 0 });
    const auto first = exportAs (song, "Tune", "a.vxsong");
    const auto second = exportAs (song, "Other", "b.vxsong");
    // The song goes but its rackspace stays, so both files import as new songs and both raise the
    // question about the existing rackspace.
    master().removeSong (0);

    int askState = SongFileExchange::ask;
    importChoice = { first, second };
    answerReimport = false;
    // Problems in a batch would be shown in the info box, so the empty box list below is checked
    // along with this result.
    EXPECT_EQ (exchange.importSongFiles ({}, askState), "");
    EXPECT_EQ (master().getNumSongs(), 2);
    EXPECT_EQ (questions.size(), 2) << "without the toggle ticked each file asks";
    EXPECT_TRUE (infoBoxes.isEmpty());
}

} // namespace
} // namespace vux
