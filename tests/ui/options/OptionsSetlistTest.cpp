// The setlist page on the real settings file and MIDI control listener: the part layout,
// learning the setlist commands from the list, momentary and clearing, the song MIDI
// output, the default part names and the lyrics folder.
#include "app/AppSettings.h"
#include "support/ProgramServicesForTests.h"
#include "app/Globals.h"
#include "app/NotificationNames.h"
#include "midi/MIDIControlListener.h"
#include "document/RackSpaceManager.h"
#include "platform/MidiDevices.h"
#include "support/ModalAnswers.h"
#include "ui/options/OptionsMIDIMappings.h"
#include "ui/options/OptionsPageTesting.h"
#include "ui/options/OptionsSetlist.h"

#include <gtest/gtest.h>

namespace vux
{
namespace
{
using test::onDisk;
using test::settings;

/** Counts the notifications of one name. */
struct NotificationCounter : juce::ActionListener
{
    // Registers with the program-wide broadcaster. JUCE delivers action messages through the
    // message queue, so the count moves once pending messages have run, not at the moment of
    // sending.
    explicit NotificationCounter (juce::String nameToCount) : name (std::move (nameToCount))
    {
        Globals::getInstance().getActionBroadcaster().addActionListener (this);
    }

    // The broadcaster outlives a counter on a test's stack, so the registration has to end with
    // the counter.
    ~NotificationCounter() override { Globals::getInstance().getActionBroadcaster().removeActionListener (this); }

    void actionListenerCallback (const juce::String& message) override { count += message == name ? 1 : 0; }

    juce::String name;
    int count = 0;
};

class OptionsSetlistTest : public ::testing::Test
{
protected:
    // Without a display the skip leaves this method early and the test body does not run.
    // Otherwise one virtual output, "Synth", is registered and the names are handed to Globals,
    // which gives the device list an entry that does not depend on the machine.
    void SetUp() override
    {
        if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
            GTEST_SKIP() << "needs an X display (scripts/test starts Xvfb)";

        RackSpaceManager::createInstance();
        Globals::getInstance().getMidiDevices().addVirtualOutput ("Synth");
        Globals::getInstance().updateMidiOutputs (Globals::getInstance().getMidiDevices().getOutputNames());
    }

    // The page goes first, while the services it writes to are still as the test left them. A
    // learn still running is then ended, because the listener belongs to Globals and would carry
    // it into the next test.
    void TearDown() override
    {
        page.reset();

        if (midi().isLearning())
            midi().finishLearning();
    }

    // The new page is built before the assignment destroys the one held so far. A test that needs
    // the old page's closing writes to be on disk for the new one must therefore call page.reset()
    // first.
    void open()
    {
        page = std::make_unique<OptionsSetlist> (test::programServices());
        page->setSize (580, 600);
        test::runPendingMessages();
    }

    template <typename Type>
    Type& control (const juce::String& name)
    {
        // A control of another type counts as missing too, since the cast gives null for it; the
        // failure then names the control that was asked for.
        auto* found = dynamic_cast<Type*> (page->findControl (name));
        EXPECT_NE (found, nullptr) << name;
        return *found;
    }

    static MIDIControlListener& midi()  { return Globals::getInstance().getMidiControlListener(); }
    // The index runs ten ahead of the list's rows: row 2 is mapping 12 and row 28, "Song Part 24",
    // is mapping 38.
    static MIDIControlListener::GlobalMIDIListener& mapping (int index) { return *midi().getGlobalListener (index); }

    std::unique_ptr<OptionsSetlist> page;
};

// Needs no page and no display, because the normalising function is static; hence a plain test
// without the fixture.
TEST (DefaultSongParts, NamesAreSplitCleanedAndLimited)
{
    juce::StringArray thirty;

    for (int i = 1; i <= 30; ++i)
        thirty.add ("P" + juce::String (i));

    struct Case { juce::String typed, stored; };

    // Traced for the first case: both ";" and "," split, the empty piece and the lone space drop
    // out, and "verse" goes as a repeat of "Verse" whatever its case. A real name keeps its
    // leading space, as " Intro" shows. Of the thirty names the first 24 stay, one for each song
    // part that can be mapped.
    for (const auto& c : { Case { "Intro;Verse,;verse; ,Chorus", "Intro,Verse,Chorus" },
                           Case { " Intro,Outro", " Intro,Outro" },
                           Case { "", "" },
                           Case { ";;,", "" },
                           Case { thirty.joinIntoString (","), juce::StringArray (thirty.begin(), 24).joinIntoString (",") } })
        EXPECT_EQ (OptionsSetlist::normaliseDefaultParts (c.typed), c.stored) << c.typed;
}

TEST_F (OptionsSetlistTest, LayoutShowsStoredValuesAndStoresOnlyChanges)
{
    // Stored before the page opens, since it reads them then. The lists answer 12 and 17 with "5"
    // and "1", while the settings keep the old numbers until the user picks something.
    settings().setValue ("songPartsPerRow", 12);
    settings().setValue ("songMidiOutCh", 17);
    settings().setValue ("songMidiOutDev", "Gone");
    NotificationCounter rebuilds (MSG_REBUILD_SONG_PART_PANELS);
    open();

    auto& perRow = control<juce::ComboBox> ("cbSongPartsPerRow");
    EXPECT_EQ (perRow.getText(), "5");
    EXPECT_EQ (control<juce::ComboBox> ("cbMIDIOutChannel").getText(), "1");
    EXPECT_EQ (control<juce::ComboBox> ("cbMIDIOutDevice").getText(), "Gone (MISSING)");
    EXPECT_EQ (settings().getIntValue ("songPartsPerRow"), 12) << "shown, not stored";
    EXPECT_EQ (settings().getIntValue ("songMidiOutCh"), 17);

    // Id 3 is the entry already shown, so choosing it is no change and the odd 12 stays stored. Id
    // 4 is a real change and reaches the disk.
    perRow.setSelectedId (3, juce::sendNotificationSync);   // "5"
    EXPECT_EQ (settings().getIntValue ("songPartsPerRow"), 12);
    perRow.setSelectedId (4, juce::sendNotificationSync);   // "6"
    EXPECT_EQ (onDisk ("songPartsPerRow"), "6");
    // The rebuild message is queued, so it is counted after this call. One is expected, not two,
    // as the first choice changed nothing.
    test::runPendingMessages();
    EXPECT_EQ (rebuilds.count, 1);

    auto& device = control<juce::ComboBox> ("cbMIDIOutDevice");
    device.setText ("Synth", juce::sendNotificationSync);
    EXPECT_EQ (onDisk ("songMidiOutDev"), "Synth");
    device.setSelectedId (1, juce::sendNotificationSync);
    EXPECT_EQ (onDisk ("songMidiOutDev"), "");

    control<juce::ComboBox> ("cbMIDIOutChannel").setSelectedId (10, juce::sendNotificationSync);
    EXPECT_EQ (onDisk ("songMidiOutCh"), "10");

    // The switch has to reach both the running listener, which holds the flag as an atomic, and
    // the settings file.
    test::press (control<juce::Button> ("tglPCMessagesAlwaysControlSetlist"));
    EXPECT_TRUE (midi().getProgramChangeSettings().setlistAlwaysMidi.load());
    EXPECT_EQ (onDisk ("setlistAlwaysMidi"), "1");
}

TEST_F (OptionsSetlistTest, TheStoredSongOutputSelectsTheEntryOfTheSameName)
{
    // Every entry of the list counts, "<none>" included: a stored name equal to one selects
    // it; only a name the list lacks is shown as missing.
    struct Case { juce::String stored; int selectedId; juce::String shown; };

    for (const auto& c : { Case { {}, 1, "<none>" }, Case { "<none>", 1, "<none>" }, Case { "Synth", 2, "Synth" },
                           Case { "synth", 0, "synth (MISSING)" }, Case { "Gone", 0, "Gone (MISSING)" } })
    {
        settings().setValue ("songMidiOutDev", c.stored);
        open();
        auto& device = control<juce::ComboBox> ("cbMIDIOutDevice");
        EXPECT_EQ (device.getSelectedId(), c.selectedId) << c.stored;
        EXPECT_EQ (device.getText(), c.shown) << c.stored;
        EXPECT_EQ (settings().getValue ("songMidiOutDev"), c.stored) << "shown, not stored";
        // Closed before the next value is stored, so that the old page is gone when the next one
        // opens.
        page.reset();
    }
}

TEST_F (OptionsSetlistTest, DefaultPartsAreStoredWhenThePageGoes)
{
    open();
    control<juce::TextEditor> ("edtDefaultSongParts").setText ("Intro;Verse,;verse; ,Chorus");
    page.reset();
    EXPECT_EQ (onDisk ("defaultParts"), "Intro,Verse,Chorus");

    // Emptied, the next opening offers "Part 1".
    open();
    control<juce::TextEditor> ("edtDefaultSongParts").setText ("");
    page.reset();
    EXPECT_EQ (onDisk ("defaultParts"), "");
    open();
    EXPECT_EQ (control<juce::TextEditor> ("edtDefaultSongParts").getText(), "Part 1");
}

TEST_F (OptionsSetlistTest, LearningFollowsTheListAndMomentaryFollowsTheSelection)
{
    open();
    auto& list = page->getList();
    auto& learn = control<juce::Button> ("btnLearnMidi");
    auto& momentary = control<juce::Button> ("btnMidiMomentary");

    // A double click starts the learn for its row: row 2 gives mapping 12.
    list.doubleClickRow (2);
    EXPECT_TRUE (learn.getToggleState());
    EXPECT_EQ (midi().getLearnTarget(), &mapping (12));

    // While a learn runs, a single click moves it to the clicked row instead of ending it. Five
    // commands fill rows 0 to 4, so row 5 is song part 1 and row 7 is part 3.
    list.clickRow (7);
    EXPECT_EQ (list.getSelectedRow(), 7);
    EXPECT_EQ (midi().getLearnTarget(), &mapping (17)) << "song part 3";
    EXPECT_TRUE (learn.getToggleState());

    test::press (learn);
    EXPECT_FALSE (learn.getToggleState());
    EXPECT_FALSE (midi().isLearning());

    // Set before the row is clicked, because the button takes its state from the mapping when the
    // selection changes. Row 8 is mapping 18, song part 4, whose key is polled below since the
    // save comes later.
    mapping (18).setMomentary (true);
    list.clickRow (8);
    EXPECT_TRUE (momentary.getToggleState());
    test::press (momentary);
    EXPECT_FALSE (mapping (18).isMomentary());
    EXPECT_FALSE (momentary.getToggleState());
    ASSERT_TRUE (test::dispatchUntil ([] { return onDisk ("songPart4Momentary") == "0"; }));
}

TEST_F (OptionsSetlistTest, ClearAllAsksFirst)
{
    // Covers all 29 mappings of the page: five commands and 24 song parts. The message number
    // holds the status byte lowest and the controller above it, so index 10 gives 0x0AB0, and
    // every row gets a message of its own.
    for (int index = 10; index <= 38; ++index)
        mapping (index).setMIDIAssignment ("Keys : Controller " + juce::String (index) + ", Channel 1", "Keys",
                                           0xB0 | index << 8, 0, false, nullptr, nullptr, false);

    open();
    EXPECT_EQ (page->getList().getRowText (0), "Next Song --> Keys : Controller 10, Channel 1");

    test::ModalAnswers answers;
    // The answer is queued before the press, because the press brings up the question it is meant
    // for.
    answers.then ([] (juce::Component& modal) { test::ModalAnswers::clickButton (modal, "Cancel"); });
    test::press (control<juce::Button> ("btnClearAll"));
    EXPECT_EQ (mapping (38).getMessageText(), "Keys : Controller 38, Channel 1");

    answers.then ([] (juce::Component& modal) { test::ModalAnswers::clickButton (modal, "OK"); });
    test::press (control<juce::Button> ("btnClearAll"));
    EXPECT_EQ (answers.getTitlesSeen(), juce::StringArray ({ "Are you sure?", "Are you sure?" }));

    // An unassigned "Next Song" names the global assignments it falls back on, unlike the rows
    // below, which say that nothing is assigned.
    EXPECT_EQ (page->getList().getRowText (0), "Next Song --> Using global Up/Down assignments");
    EXPECT_EQ (page->getList().getRowText (4), "Capture Variation (Override) --> (not assigned yet)");
    EXPECT_EQ (page->getList().getRowText (28), "Song Part 24 --> (not assigned yet)");
    EXPECT_EQ (mapping (9).getMessageText(), "") << "untouched: it had none";
}

TEST_F (OptionsSetlistTest, ClearAllBesideTheGlobalPageSavesEveryMappingItCleared)
{
    for (int index = 10; index <= 38; ++index)
        mapping (index).setMIDIAssignment ("Keys : Controller " + juce::String (index) + ", Channel 1", "Keys",
                                           0xB0 | index << 8, 0, false, nullptr, nullptr, true);

    // Puts assignments on disk first; without them the empty values expected later would prove
    // nothing.
    AppSettings::getInstance().saveAllGlobalMIDIMappings (Globals::getInstance());
    ASSERT_EQ (onDisk ("songPart24"), "Keys : Controller 38, Channel 1");

    // As in the dialog: the global MIDI page is open too and saves the mappings after changes.
    OptionsMIDIMappings globalPage (test::programServices());
    open();
    // Called directly, past the button and its question, so no modal answer has to be prepared.
    page->clearAllAssignments();

    // The burst of 29 changes is saved in one go; none of them is lost on the way.
    ASSERT_TRUE (test::dispatchUntil ([] { return onDisk ("songPart24") == ""; }, 10000));

    // Waiting for the last key alone would not show a loss in the middle, so the text, the device
    // and the momentary flag of each mapping are read back: empty, empty and "0".
    for (int index = 10; index <= 38; ++index)
    {
        const auto key = AppSettings::getGlobalMIDIMappingKey (index);
        EXPECT_EQ (onDisk (key), "") << key;
        EXPECT_EQ (onDisk (key + "Device"), "") << key;
        EXPECT_EQ (onDisk (key + "Momentary"), "0") << key;
    }
}

TEST_F (OptionsSetlistTest, TheLyricsFolderMustExist)
{
    open();
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("lyrics", {});
    // The same path is refused now and accepted once the directory exists, so existence is the one
    // thing that differs between the two calls.
    EXPECT_FALSE (page->chooseChordProFolder (folder));
    ASSERT_TRUE (folder.createDirectory());
    EXPECT_TRUE (page->chooseChordProFolder (folder));
    EXPECT_EQ (control<juce::Label> ("lblChordProFolder").getText(), folder.getFullPathName());
    EXPECT_EQ (onDisk ("chordFolder"), folder.getFullPathName());
    folder.deleteRecursively();
}

} // namespace
} // namespace vux
