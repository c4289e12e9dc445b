// The Vux file: save and load round trips, the root element, refused and damaged files
// (the open show survives them), values checked on reading, the channel question counted
// from the parsed connections, a new document, and loads that cannot go ahead.
#include "ShowFixture.h"
#include "support/HostileFiles.h"
#include "support/LockHeldElsewhere.h"
#include "support/ScopedEnvironmentVariable.h"

#include "app/Globals.h"
#include "app/NotificationNames.h"
#include "app/Settling.h"
#include "plugins/KnownPluginList.h"
#include "plugins/PluginServices.h"

#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vux
{
namespace
{
using test::ShowFixture;

struct VuxDocument : ShowFixture
{
    // Returns what is on disk and not what the manager meant to write, so round trips compare real
    // files.
    juce::String saveText (const juce::String& name)
    {
        const auto target = file (name);
        EXPECT_TRUE (manager.saveDocument (target).wasOk());
        return target.loadFileAsString();
    }

    // Takes any text, valid or not, and hands the result back unchecked because some tests expect
    // a refusal. Each call overwrites the same file unless a name is given. loadFrom, unlike
    // loadDocument, also looks after the document's file and changed flag; false keeps it from
    // showing a message on failure.
    juce::Result loadText (const juce::String& text, const juce::String& name = "written.vux")
    {
        const auto target = file (name);
        target.replaceWithText (text);
        return manager.loadFrom (target, false);
    }

    /** Everything a user would call "the show that was open". */
    struct OpenShow
    {
        juce::String text;
        juce::File file;
        bool changed;
        int active;

        // The tests for failed loads rest on this comparison: a field added above has to be added
        // here too, or a load that damages it goes unnoticed.
        bool operator== (const OpenShow& o) const { return text == o.text && file == o.file && changed == o.changed && active == o.active; }
    };

    // The values must stay in the order of the fields. They are copies, so a snapshot taken before
    // a load can be compared after it.
    OpenShow openShow() { return { showText(), manager.getFile(), manager.hasChangedSinceSaved(), manager.getActiveIndex() }; }
};

TEST_F (VuxDocument, SaveLoadSaveGivesTheSameFileAndTheRootAttributesInOrder)
{
    ASSERT_TRUE (deviceOpen);
    buildShow (3);
    // Program number, active rackspace, variation and tempo all get values a new show wouldn't
    // have, so a load that falls back to defaults is caught. The number read back as 300 is 256 +
    // 44.
    manager.assignProgramChange (2, 1, 44, 1, false);
    manager.switchToRackSpace (1, 1, true);
    manager.setTempo (97.0f);

    const auto first = saveText ("first.vux");
    ASSERT_TRUE (manager.loadFrom (file ("first.vux"), false).wasOk());
    EXPECT_FALSE (manager.hasChangedSinceSaved());
    EXPECT_EQ (manager.getNumRackSpaces(), 3);
    EXPECT_EQ (manager.getActiveIndex(), 1);
    EXPECT_EQ (manager.getRackSpace (1)->getCurrentVariation(), 1);
    EXPECT_EQ (manager.getProgramChangeForVariation (2, 1), 300);
    EXPECT_FALSE (manager.isLoading());

    const auto second = saveText ("second.vux");
    // Comparing whole files catches whatever is written but not read back, without naming each
    // attribute.
    EXPECT_EQ (first, second);

    const auto root = juce::parseXML (second);
    ASSERT_NE (root, nullptr);
    juce::StringArray names;

    for (int i = 0; i < root->getNumAttributes(); ++i)
        names.add (root->getAttributeName (i));

    // The joined string fixes the order and also rules out any further attribute.
    EXPECT_EQ (names.joinIntoString (","), "activeRackSpace,gbpm,gtimeNum,gtimeDen,version");
    // Compared as float: the double nearest to 3.4 is not equal to 3.4f.
    EXPECT_EQ ((float) root->getDoubleAttribute ("version"), 3.4f);
    EXPECT_EQ (root->getNumChildElements(), 4) << "three RACKSPACE and SETLISTS";
    EXPECT_NE (root->getChildByName ("SETLISTS"), nullptr);
}

TEST_F (VuxDocument, LoadedShowKeepsNodesConnectionsHandlesVariationValuesAndScripts)
{
    buildShow (2);
    auto& before = *manager.getRackSpace (1);
    // Copied now, because the load replaces the rackspaces and the reference "before" must not be
    // used after it.
    const auto connections = before.getGraph().getNumConnections();
    const auto uid = before.uid;
    saveText ("show.vux");

    ASSERT_TRUE (manager.loadFrom (file ("show.vux"), false).wasOk());
    auto& after = *manager.getRackSpace (1);
    EXPECT_EQ (after.getName(), "Rackspace_1");
    EXPECT_EQ (after.uid, uid);
    EXPECT_EQ (after.getGraph().getNumConnections(), connections);
    EXPECT_NE (after.getNodeIdForHandleName ("level1"), 0u);
    EXPECT_TRUE (after.scriptText.contains ("Print(\"1\")"));
    ASSERT_EQ (after.getVariations().size(), 2);
    EXPECT_EQ (after.getVariations()[1]->name, "Verse");
    ASSERT_EQ (after.getPanelWidgets().size(), 2);
    ASSERT_EQ (after.getVariations()[0]->values.size(), 2);
    // Compares pointers: the entries must lead to the widgets of the newly loaded panel, not
    // merely hold the right numbers.
    EXPECT_EQ (after.getVariations()[0]->values[0].widget, after.getPanelWidgets()[0]);
    EXPECT_EQ (after.getVariations()[0]->values[0].onLoadValue, 0.25f);
}

TEST_F (VuxDocument, SetlistsOfAShowAreReadAndWrittenBack)
{
    // "s1" occurs twice: directly under SETLISTS with its name and part, and in the setlist
    // "Friday" as a bare reference by uid. Saving must keep that split.
    const juce::String show = "<VUXRACK activeRackSpace=\"0\"><RACKSPACE name=\"A\"/>"
                              "<SETLISTS activeSetlist=\"1\"><SONG uid=\"s1\" songName=\"Intro\"><SONG_PART partPC=\"3\"/></SONG>"
                              "<SETLIST name=\"Friday\" activeSong=\"0\"><SONG uid=\"s1\"/></SETLIST></SETLISTS></VUXRACK>";
    ASSERT_TRUE (loadText (show).wasOk());
    const auto saved = juce::parseXML (saveText ("again.vux"));
    ASSERT_NE (saved, nullptr);
    const auto* setlists = saved->getChildByName ("SETLISTS");
    ASSERT_NE (setlists, nullptr);
    EXPECT_EQ (saved->getChildElement (saved->getNumChildElements() - 1), setlists) << "the last child of the show";
    EXPECT_EQ (setlists->getIntAttribute ("activeSetlist"), 1);

    // getChildByName looks at direct children only, so this is the full song and not the reference
    // inside "Friday".
    const auto* song = setlists->getChildByName ("SONG");
    ASSERT_NE (song, nullptr);
    EXPECT_EQ (song->getStringAttribute ("uid"), "s1");
    EXPECT_EQ (song->getStringAttribute ("songName"), "Intro");
    ASSERT_NE (song->getChildByName ("SONG_PART"), nullptr);
    EXPECT_EQ (song->getChildByName ("SONG_PART")->getIntAttribute ("partPC"), 3);

    const auto* friday = setlists->getChildByName ("SETLIST");
    ASSERT_NE (friday, nullptr);
    EXPECT_EQ (friday->getStringAttribute ("name"), "Friday");
    EXPECT_EQ (friday->getIntAttribute ("activeSong"), 0);
    EXPECT_EQ (friday->getChildByName ("SONG")->getStringAttribute ("uid"), "s1");
}

TEST_F (VuxDocument, FilesThatAreNoShowAreRefusedAndTheOpenShowStays)
{
    buildShow (2);
    // saveAs gives the show a file and clears the changed flag; the renamed handle sets it again.
    // So the snapshot has a file and unsaved work that a refused load could lose.
    ASSERT_TRUE (manager.saveAs (file ("open.vux"), false, false, false) == juce::FileBasedDocument::savedOk);
    manager.getRackSpace (0)->setNodeHandleName (manager.getRackSpace (0)->getNodeIdForHandleName ("level0"), "changed");
    const auto before = openShow();
    ASSERT_TRUE (before.changed);

    // In turn: a well-formed file with another root, an empty one, plain text, a show cut off
    // before its end tags, and a root whose name only resembles the right one.
    const juce::String refused[] = {
        "<RACKSPACE name=\"A\"/>",
        "",
        "not xml at all",
        "<VUXRACK><RACKSPACE name=\"A\">",
        "<?xml version=\"1.0\"?><vuxrackk/>",
    };

    for (const auto& text : refused)
    {
        SCOPED_TRACE (text);
        const auto result = loadText (text);
        EXPECT_EQ (result.getErrorMessage(), "Not a valid Vux file");
        EXPECT_TRUE (openShow() == before);
        EXPECT_FALSE (manager.isLoading());
    }
}

TEST_F (VuxDocument, DeepShowsFoldersAndPipesAreRefusedWithoutBlockingAndTheOpenShowStays)
{
    buildShow (2);
    const auto before = openShow();
    const auto refused = test::makeRefusedFiles (folder.getFile(), "VUXRACK", ".vux", "Not a valid Vux file");

    for (const auto& [target, expected] : refused)
    {
        // Opening a pipe without a writer can wait forever, so the load runs inside a helper that
        // is told which file is the pipe. loadDocument is called directly because loadFrom has its
        // own answer for a path that is no file. The capture "&target = target" is needed because
        // a structured binding can't be captured by name alone before C++20.
        const auto result = test::returnsWithoutBlocking<juce::Result> ([this, &target = target] { return manager.loadDocument (target); },
                                                                        test::pipeOf (refused));
        EXPECT_EQ (result.getErrorMessage(), expected);
        EXPECT_TRUE (openShow() == before);
    }
}

TEST_F (VuxDocument, NewerVersionsWarnAndStillLoad)
{
    // The current version is 3.4. A higher minor number gives the mild warning, a higher major
    // number the strong one, and a file without a version counts as nothing to warn about.
    const struct { const char* version; const char* expectedStart; } cases[] = {
        { nullptr, nullptr },
        { "3.4", nullptr },
        { "3.5", "This file was created with a newer version of Vuxstage.\n" },
        { "4.0", "This file was created with a MAJOR new version of Vuxstage.\n" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.version != nullptr ? c.version : "none");
        warnings.clear();
        juce::XmlElement root ("VUXRACK");

        if (c.version != nullptr)
            root.setAttribute ("version", c.version);

        root.createNewChildElement ("RACKSPACE")->setAttribute ("name", "Organ");
        ASSERT_TRUE (loadText (root.toString()).wasOk());
        EXPECT_EQ (manager.getRackSpace (0)->getName(), "Organ");
        // Whatever the file said, even 4.0, the show counts as the current version once it is
        // loaded.
        EXPECT_EQ (manager.getLoadedVersion(), RackSpaceManager::currentFileVersion);

        if (c.expectedStart == nullptr)
            EXPECT_TRUE (warnings.isEmpty());
        else
            EXPECT_TRUE (warnings.size() == 1 && warnings[0].startsWith (c.expectedStart)) << warnings.joinIntoString ("\n");
    }
}

TEST_F (VuxDocument, TempoAndTimeSignatureAreReadCheckedAndMadeSafe)
{
    // Fractions are cut off, not rounded: 120.7 gives 120. A tempo out of range becomes 120
    // instead of the nearest limit. The time signature stands or falls as a pair: with gtimeNum 3
    // and gtimeDen 0 the valid 3 is dropped too, giving 4/4.
    const struct { const char* attributes; double bpm; int num, den; } cases[] = {
        { "gbpm=\"97.5\"", 97.0, 4, 4 },
        { "gbpm=\"120.7\" gtimeNum=\"7\" gtimeDen=\"8\"", 120.0, 7, 8 },
        { "gbpm=\"0\" gtimeNum=\"0\"", 120.0, 4, 4 },
        { "gbpm=\"-5\" gtimeDen=\"3\"", 120.0, 4, 4 },
        { "gbpm=\"100000\" gtimeNum=\"3\" gtimeDen=\"0\"", 120.0, 4, 4 },
        { "", 120.0, 4, 4 },
        { "gbpm=\"1e9999999999\" gtimeNum=\"-2147483648\" gtimeDen=\"99999999999999\"", 120.0, 4, 4 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.attributes);
        // The rackspace has no time of its own, so the show's is in force.
        ASSERT_TRUE (loadText ("<VUXRACK " + juce::String (c.attributes) + "><RACKSPACE resetTimeInfo=\"0\"/></VUXRACK>").wasOk());
        EXPECT_EQ (manager.getTempo(), c.bpm);
        EXPECT_EQ (manager.getShowTempo(), c.bpm);
        EXPECT_EQ (manager.getTimeSigNumerator(), c.num);
        EXPECT_EQ (manager.getTimeSigDenominator(), c.den);
    }
}

TEST_F (VuxDocument, ActiveRackspaceFollowsTheFileOrTheSetting)
{
    const auto show = [] (int active)
    {
        return "<VUXRACK activeRackSpace=\"" + juce::String (active) + "\"><RACKSPACE name=\"A\"/><RACKSPACE name=\"B\"/><RACKSPACE name=\"C\"/></VUXRACK>";
    };

    ASSERT_TRUE (loadText (show (2)).wasOk());
    EXPECT_EQ (manager.getActiveIndex(), 2);

    // An index beyond the three rackspaces doesn't fail the load and isn't moved to the nearest
    // one: everything is read and none is active.
    ASSERT_TRUE (loadText (show (5)).wasOk());
    EXPECT_EQ (manager.getNumRackSpaces(), 3);
    EXPECT_EQ (manager.getActiveIndex(), -1);

    // With the setting off the file's index 2 is ignored and the first rackspace opens.
    settings().setValue ("switchToLastRackspace", false);
    ASSERT_TRUE (loadText (show (2)).wasOk());
    EXPECT_EQ (manager.getActiveIndex(), 0);
}

TEST_F (VuxDocument, DamagedCopiesOfAShowNeverCrashAndAFailedLoadLeavesTheOpenShow)
{
    buildShow (3);
    saveText ("whole.vux");
    const auto whole = file ("whole.vux").loadFileAsString();

    juce::StringArray damaged;

    // Cuts the file at 0 to 90 percent of its length. The multiplication has to come first, since
    // tenth / 10 is 0 in integers for every pass.
    for (int tenth = 0; tenth < 10; ++tenth)
        damaged.add (whole.substring (0, whole.length() * tenth / 10));

    // A fixed seed, so a damaged copy that causes a failure comes back on the next run.
    juce::Random random (7);

    for (int copy = 0; copy < 6; ++copy)
    {
        auto bytes = whole.toStdString();

        // Overwrites four characters with printable ASCII, 32 to 126, as the end of the range is
        // excluded. Such a copy may still be a readable show.
        for (int flip = 0; flip < 4; ++flip)
            bytes[(size_t) random.nextInt ((int) bytes.size())] = (char) random.nextInt ({ 32, 127 });

        damaged.add (bytes);
    }

    manager.setFile (file ("whole.vux"));
    manager.setChangedFlag (true);

    for (const auto& text : damaged)
    {
        // Taken anew for each text, because a damaged copy that does load replaces the show the
        // next one is compared with. What such a load contains is left open; only a failed one
        // must change nothing.
        const auto before = openShow();
        const auto result = loadText (text, "damaged.vux");
        EXPECT_FALSE (manager.isLoading());

        if (result.failed())
        {
            EXPECT_TRUE (openShow() == before) << result.getErrorMessage();
        }
    }
}

TEST_F (VuxDocument, ChannelQuestionCountsParsedConnectionsOnly)
{
    // Channels count from 0, so the highest source channel 5 asks for 6 inputs and the highest
    // destination channel 9 for 10 outputs, gathered from two different connections.
    const juce::String wiring = "<CONNECTION srcID=\"1\" srcChannel=\"5\" dstID=\"2\" dstChannel=\"0\"/>"
                                "<CONNECTION srcID=\"3\" srcChannel=\"0\" dstID=\"2\" dstChannel=\"9\"/>";
    ASSERT_TRUE (loadText ("<VUXRACK><RACKSPACE>" + wiring + "</RACKSPACE></VUXRACK>").wasOk());
    ASSERT_EQ (questions.size(), 1);
    EXPECT_TRUE (questions[0].startsWith ("Enable virtual audio channels?|"));
    EXPECT_TRUE (questions[0].contains ("with 6 input and 10 output channel(s) while your current audio interface has 2 input and 2 output"));

    // The same text inside a script is no connection, and so are channels no interface has.
    questions.clear();
    // The escaped brackets make the first CONNECTION plain script text; a search through the raw
    // file might take its channel 40 for a real one. The second is a real element, but neither
    // 99999999 nor -3 may count.
    const juce::String script = "<SCRIPT_CONTENT>&lt;CONNECTION srcID=\"1\" srcChannel=\"40\" dstID=\"2\" dstChannel=\"40\"&gt;</SCRIPT_CONTENT>"
                                "<CONNECTION srcID=\"1\" srcChannel=\"99999999\" dstID=\"2\" dstChannel=\"-3\"/>";
    ASSERT_TRUE (loadText ("<VUXRACK><RACKSPACE>" + script + "</RACKSPACE></VUXRACK>").wasOk());
    EXPECT_TRUE (questions.isEmpty()) << questions.joinIntoString ("\n");
}

TEST_F (VuxDocument, YesToVirtualChannelsAddsTheMissingOnes)
{
    // Replaces the prompt's answer with yes. Channel 3 then needs 4 inputs and channel 5 needs 6
    // outputs, so with the device's 2 and 2 the load adds 2 virtual inputs and 4 virtual outputs.
    manager.prompts.askYesNo = [] (const juce::String&, const juce::String&) { return true; };
    ASSERT_TRUE (loadText ("<VUXRACK><RACKSPACE><CONNECTION srcID=\"1\" srcChannel=\"3\" dstID=\"2\" dstChannel=\"5\"/></RACKSPACE></VUXRACK>").wasOk());
    EXPECT_EQ (Globals::getInstance().getNumInputChannels(), 4);
    EXPECT_EQ (Globals::getInstance().getNumOutputChannels(), 6);
    EXPECT_EQ (manager.getRackSpace (0)->getGraph().getNumConnections(), 1) << "the connection to a virtual channel is kept";
    // Globals outlives the test, so the virtual channels would otherwise still be there for the
    // next one.
    Globals::getInstance().setVirtualChannels (0, 0, false);
}

TEST_F (VuxDocument, NewDocumentHoldsOneUnchangedRackspaceWithoutFile)
{
    buildShow (3);
    // Gives the manager a file to forget: the new document must end up with an empty one, or a
    // later save would overwrite the old show.
    manager.setFile (file ("some.vux"));
    manager.newDocument();

    EXPECT_EQ (manager.getNumRackSpaces(), 1);
    EXPECT_EQ (manager.getRackSpace (0)->getName(), "Rackspace");
    EXPECT_EQ (manager.getActiveIndex(), 0);
    EXPECT_EQ (manager.getProgramChangeForVariation (0, 0), 0);
    EXPECT_FALSE (manager.hasChangedSinceSaved());
    EXPECT_EQ (manager.getFile(), juce::File());
    EXPECT_EQ (manager.getDocumentTitle(), "Untitled");
}

TEST_F (VuxDocument, ASecondLoadWhileOneRunsIsRefused)
{
    buildShow (2);
    saveText ("show.vux");
    // Settling runs the message loop between rackspaces, which is the gap through which the second
    // load gets in.
    manager.settleMillisecondsPerRackSpace = 30;

    juce::Result inner = juce::Result::ok();
    bool innerRan = false;
    // Only posts the call; it runs while the outer load is settling. The locals it refers to are
    // still alive then.
    juce::MessageManager::callAsync ([&]
    {
        inner = manager.loadDocument (file ("show.vux"));
        innerRan = true;
    });

    EXPECT_TRUE (manager.loadDocument (file ("show.vux")).wasOk());
    // Stops here if the posted load didn't run, since "inner" would still hold its initial ok and
    // say nothing about a refusal.
    ASSERT_TRUE (innerRan);
    EXPECT_TRUE (inner.failed());
    EXPECT_FALSE (manager.isLoading());
    EXPECT_EQ (manager.getNumRackSpaces(), 2);
}

namespace settlingCounts
{
std::vector<int> asked;
// Stands in for the settling loop: it notes the time asked for and returns at once, so no messages
// run. The record lives outside the tests and has to be cleared before use.
void count (int milliseconds) { asked.push_back (milliseconds); }
} // namespace settlingCounts

TEST_F (VuxDocument, ALoadSettlesOnlyThroughTheInstalledLoopAndRunsNoneWithoutIt)
{
    buildShow (3);
    saveText ("show.vux");
    manager.settleMillisecondsPerRackSpace = 30;
    bool postedRan = false;
    // Posted before either load and used as a probe: it stays false as long as nothing runs the
    // message loop.
    juce::MessageManager::callAsync ([&] { postedRan = true; });

    // install returns the loop that was in place, which is kept so it can be put back after the
    // second load.
    const auto previous = Settling::install (nullptr);
    const auto withoutLoop = manager.loadDocument (file ("show.vux"));
    EXPECT_FALSE (postedRan) << "nothing runs the message loop inside the load";

    settlingCounts::asked.clear();
    Settling::install (&settlingCounts::count);
    const auto throughCounter = manager.loadDocument (file ("show.vux"));
    Settling::install (previous);
    manager.settleMillisecondsPerRackSpace = 0;

    EXPECT_TRUE (withoutLoop.wasOk());
    EXPECT_TRUE (throughCounter.wasOk());
    EXPECT_EQ (settlingCounts::asked, std::vector<int> ({ 30, 30, 30 })) << "one settle after each rackspace read";
    EXPECT_EQ (manager.getNumRackSpaces(), 3);

    // The message is still waiting. It has to run before the test returns, because it writes to a
    // local variable.
    test::runPendingMessages();
    EXPECT_TRUE (postedRan);
}

TEST_F (VuxDocument, LoadFailsWithUnknownErrorWhileTheSwitchLockStaysBusyAndKeepsTheShow)
{
    buildShow (2);
    saveText ("show.vux");
    const auto before = openShow();
    // Limits how often the load tries for the lock, so the test gives up after three attempts.
    manager.switchLockAttempts = 3;

    // The lambda bounds the time the lock is held: "busy" is destroyed once the result exists, so
    // the lock is free again before the show is inspected.
    const auto result = [this]
    {
        const test::LockHeldElsewhere busy (manager.getSwitchLock());
        return manager.loadDocument (file ("show.vux"));
    }();

    EXPECT_EQ (result.getErrorMessage(), "Unknown error.");
    EXPECT_TRUE (openShow() == before);
    EXPECT_FALSE (manager.isLoading());
}

TEST_F (VuxDocument, SaveIntoAMissingFolderFailsAndClearsTheLegacyFlag)
{
    buildShow (1);
    manager.setSaveLegacy (true);
    // The save fails because the folder isn't created on the way. It must still use up the legacy
    // flag, or the next ordinary save would be written in the legacy form, without
    // PROCESSORSTATEZ.
    const auto result = manager.saveDocument (file ("missing").getChildFile ("show.vux"));
    EXPECT_EQ (result.getErrorMessage(), "Couldn't write to the file");

    saveText ("plain.vux");
    EXPECT_TRUE (file ("plain.vux").loadFileAsString().contains ("PROCESSORSTATEZ")) << "the legacy flag served one save only";
    EXPECT_EQ (file ("plain.vux").getParentDirectory().findChildFiles (juce::File::findFiles, false, "*.tmp").size(), 0);
}

TEST_F (VuxDocument, SavesKilledAtAnyMomentLeaveTheShowWholeAndAtMostOneTemporaryFile)
{
    // A show of some megabytes, so a kill often lands in the middle of writing it.
    buildShow (2);
    // 350000 lines of 23 characters make 8050000, just over the size asserted below.
    manager.getRackSpace (0)->scriptText = juce::String::repeatedString ("// a long comment line\n", 350000);
    const auto show = file ("Gig.vux");
    ASSERT_TRUE (manager.saveDocument (show).wasOk());
    const auto complete = show.loadFileAsString();
    ASSERT_GT (complete.length(), 8000000);

    juce::Random random (56);

    for (int round = 0; round < 30; ++round)
    {
        const auto child = ::fork();
        ASSERT_GE (child, 0);

        // The child is a copy of the test process and must not return into the test, so it saves
        // over and over until it is killed.
        if (child == 0)
        {
            for (;;)
                manager.saveDocument (show);
        }

        juce::Thread::sleep (random.nextInt (250));
        ::kill (child, SIGKILL);
        // Waiting for the child makes sure it is gone before the folder is examined. WIFSIGNALED
        // tells that the signal ended it and that it hadn't stopped by itself during the saves.
        int status = 0;
        ::waitpid (child, &status, 0);
        ASSERT_TRUE (WIFSIGNALED (status));

        // The limit holds over all 30 rounds, not per kill: leftovers from earlier rounds must be
        // cleared by later saves or they would pile up.
        const auto files = folder.getFile().findChildFiles (juce::File::findFiles, false, "*", juce::File::FollowSymlinks::no);
        ASSERT_LE (files.size(), 2) << "round " << round << ": the show and at most one temporary file";

        for (const auto& f : files)
            if (f != show)
                EXPECT_FALSE (f.hasFileExtension (".vux")) << f.getFileName() << " could be taken for a show";

        // Parent and child save the same show, so old and new versions have the same size and any
        // other size means a torn file. The content itself is compared once, after the loop.
        ASSERT_EQ (show.getSize(), (juce::int64) complete.getNumBytesAsUTF8()) << "round " << round;
    }

    // The next start opens the show, which removes what the killed save left.
    ASSERT_TRUE (manager.loadFrom (show, false).wasOk());
    EXPECT_EQ (folder.getFile().getNumberOfChildFiles (juce::File::findFiles, "*"), 1);
    EXPECT_EQ (show.loadFileAsString(), complete);
    // loadFrom entered the show among the recent files, and that setting would reach later tests.
    settings().removeValue ("recentVuxRackFiles");
}

TEST_F (VuxDocument, AReadOnlyShowIsRefusedAndKeptAndSaveAsStillWrites)
{
    buildShow (1);
    const auto show = file ("Locked.vux");
    // The short text differs from what a save would write, so an overwrite can't go unnoticed.
    // Moving a finished temporary file over the target needs only a writable folder, so the file's
    // own read-only state has to be honoured separately.
    ASSERT_TRUE (show.replaceWithText ("<VUXRACK/>"));
    ASSERT_TRUE (show.setReadOnly (true));

    const auto result = manager.saveDocument (show);
    EXPECT_EQ (result.getErrorMessage(), "The file is read-only: " + show.getFullPathName());
    EXPECT_EQ (show.loadFileAsString(), "<VUXRACK/>");
    // Asks the system for the permission bits, since a file that was replaced could have the right
    // text but new permissions. The mask removes the bits for the file type.
    struct stat info {};
    ASSERT_EQ (::stat (show.getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_EQ (info.st_mode & 0777, 0444u) << "still read-only";
    EXPECT_EQ (folder.getFile().getNumberOfChildFiles (juce::File::findFiles, "*"), 1) << "nothing left beside it";

    EXPECT_TRUE (manager.saveDocument (file ("Elsewhere.vux")).wasOk()) << "another file is written";
    show.setReadOnly (false);
}

TEST_F (VuxDocument, OnlyARackspaceWithADelayedLoadingPlugInIsGivenLongerToSettle)
{
    PluginDescription slow;
    slow.name = "Slow Starter";
    slow.pluginFormatName = "LV2";
    slow.fileOrIdentifier = "urn:vux:test:slow-starter";
    slow.useDelayedLoading = true;
    // The delay is a property of the known plug-in, not of the show: the PLUGIN element below
    // doesn't mention it. So the description must be registered before the load looks it up.
    auto& known = Globals::getInstance().getPluginServices().getKnownPluginList();
    ASSERT_TRUE (known.addType (slow));

    const juce::String processor = "<PROCESSOR id=\"5\"><PLUGIN name=\"Slow Starter\" format=\"LV2\" file=\"urn:vux:test:slow-starter\"/></PROCESSOR>";
    ASSERT_TRUE (loadText ("<VUXRACK><RACKSPACE name=\"Plain\"/><RACKSPACE name=\"Slow\">" + processor + "</RACKSPACE></VUXRACK>").wasOk());
    // The list is shared through Globals, so the entry goes before an assertion below can end the
    // test. Counting down keeps the remaining indices valid while entries are removed.
    for (int i = known.getNumTypes(); --i >= 0;)
        if (known.getTypes()[i].fileOrIdentifier == slow.fileOrIdentifier)
            known.removeType (i);

    ASSERT_EQ (manager.getNumRackSpaces(), 2);
    EXPECT_FALSE (manager.getRackSpace (0)->restoredDelayedLoadingPlugin);
    EXPECT_TRUE (manager.getRackSpace (1)->restoredDelayedLoadingPlugin);
}

TEST_F (VuxDocument, RecentFilesPutTheLatestFirst)
{
    // With no recent file the answer is a default name. Afterwards the latest comes first, and the
    // setting keeps one path per line. Neither file exists on disk; their folder does, and that is
    // enough.
    EXPECT_EQ (manager.getLastDocumentOpened().getFileName(), "New Vux.vux");
    manager.setLastDocumentOpened (file ("a.vux"));
    manager.setLastDocumentOpened (file ("b.vux"));
    EXPECT_EQ (manager.getLastDocumentOpened(), file ("b.vux"));
    EXPECT_EQ (settings().getValue ("recentVuxRackFiles"), file ("b.vux").getFullPathName() + "\n" + file ("a.vux").getFullPathName());
}

TEST_F (VuxDocument, TheShowsChoosersStartInAFolderThatExists)
{
    // A fresh account: no documents folder yet.
    const auto home = file ("home");
    ASSERT_TRUE (home.createDirectory());
    // Points the home folder into the test's own folder until the end of the test, so the real
    // documents folder is not touched.
    const test::ScopedEnvironmentVariable homeVariable ("HOME", home.getFullPathName());
    const auto documents = home.getChildFile ("Documents");
    settings().removeValue ("recentVuxRackFiles");

    // The question itself creates the folder, so the check for it must come second.
    EXPECT_EQ (manager.getLastDocumentOpened(), documents.getChildFile ("New Vux.vux"));
    EXPECT_TRUE (documents.isDirectory()) << "the open and save choosers start there";

    // "Save a Vux" of an untitled show proposes "Untitled.vux" where it can be written.
    ASSERT_TRUE (documents.deleteRecursively());
    EXPECT_EQ (manager.getSuggestedSaveAsFile (documents.getChildFile ("Untitled")), documents.getChildFile ("Untitled.vux"));
    EXPECT_TRUE (documents.isDirectory());

    // A recent show whose folder went: its name in the nearest folder that is still there.
    manager.setLastDocumentOpened (home.getChildFile ("Gig/Old/Show.vux"));
    EXPECT_EQ (manager.getLastDocumentOpened(), home.getChildFile ("Show.vux"));
    settings().removeValue ("recentVuxRackFiles");
}

} // namespace
} // namespace vux
