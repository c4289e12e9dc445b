// The recording page on the real settings file and audio device (the test device: two
// inputs at 48 kHz): what it stores at once, its space estimate and the start it offers on
// its own in the "Recording Options" window.
#include "app/AppSettings.h"
#include "support/ProgramServicesForTests.h"
#include "app/Globals.h"
#include "app/VuxAudioDeviceManager.h"
#include "support/ModalAnswers.h"
#include "support/NullAudioDevice.h"
#include "support/ScopedEnvironmentVariable.h"
#include "OptionsPageTestSupport.h"
#include "ui/options/OptionsPageTesting.h"
#include "ui/options/OptionsRecording.h"

#include <gtest/gtest.h>

#include <ctime>

namespace vux
{
namespace
{
using test::onDisk;
using test::settings;

// Opens the test audio device and points the record folder at a fresh temporary directory, so that
// pages built by the tests find two known inputs and a folder that exists. The pages are built in
// the tests themselves, after the settings they should read.
class OptionsRecordingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
            GTEST_SKIP() << "needs an X display (scripts/test starts Xvfb)";

        ASSERT_TRUE (test::NullAudioDeviceType::openOn (Globals::getInstance().getAudioDeviceManager()));
        // Picks a name not in use yet, so TearDown can delete the whole folder without touching
        // anything older.
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("takes", {});
        ASSERT_TRUE (folder.createDirectory());
        settings().setValue ("recordFolder", folder.getFullPathName());
    }

    void TearDown() override
    {
        Globals::getInstance().getAudioDeviceManager().closeAudioDevice();
        folder.deleteRecursively();
    }

    static juce::String storedChannels() { return settings().getValue ("recordChannels"); }

    juce::File folder;
};

TEST (RecordingEstimate, SpaceRequiredPerMinuteAndHour)
{
    // The sizes are decimal: 2 channels of 2 bytes at 48000 Hz are 192000 bytes a second, 11.52 MB
    // a minute and 691.2 MB an hour. From 1000 MB the unit becomes GB, so 24 channels at 24 bit
    // and 96 kHz take 414.72 MB a minute and 24.88 GB an hour. That warns with 20 GB free and not
    // with 30. Without channels there is no warning, even at 0 GB.
    struct Case { int channels, bits; double rate; juce::int64 freeGb; const char* text; bool warning; };

    for (const auto& c : {
             Case { 2, 16, 48000.0, 100, "Space required: 11.5 MB/min, 691.2 MB/hr", false },
             Case { 24, 24, 96000.0, 20, "Space required: 414.7 MB/min, 24.9 GB/hr (Less than 1Hr of space available!)", true },
             Case { 24, 24, 96000.0, 30, "Space required: 414.7 MB/min, 24.9 GB/hr", false },
             Case { 64, 32, 192000.0, 1000, "Space required: 2.9 GB/min, 176.9 GB/hr", false },
             Case { 1, 8, 44100.0, 0, "Space required: 2.6 MB/min, 158.8 MB/hr (Less than 1Hr of space available!)", true },
             Case { 0, 16, 48000.0, 0, "0 MB (no channels selected)", false } })
    {
        // Starts as the opposite of the expected value, so the function has to set the flag in
        // both directions.
        bool warning = ! c.warning;
        EXPECT_EQ (OptionsRecording::describeSpaceRequired (c.channels, c.bits, c.rate, c.freeGb, warning), c.text)
            << c.channels << " channels";
        EXPECT_EQ (warning, c.warning) << c.text;
    }
}

TEST (RecordingStartTime, AQuarterOfAnHourAheadCarriesIntoTheHourAndPastMidnight)
{
    struct Case { int hour, minute, expectedHour, expectedMinute; };

    for (const auto& c : { Case { 23, 50, 0, 5 }, Case { 0, 10, 0, 25 }, Case { 12, 44, 12, 59 },
                           Case { 12, 45, 13, 0 }, Case { 9, 59, 10, 14 } })
    {
        // 12:44 gives 12:59, the last result without a carry, and 12:45 gives 13:00. 23:50 wraps
        // to 0:05; the date is not part of the result, so getDelayedStartTime has to work out the
        // day.
        const auto [hour, minute] = OptionsRecording::getSuggestedStartTime (juce::Time (2026, 5, 3, c.hour, c.minute, 30, 0, true));
        EXPECT_EQ (hour, c.expectedHour) << c.hour << ":" << c.minute;
        EXPECT_EQ (minute, c.expectedMinute) << c.hour << ":" << c.minute;
    }
}

TEST (RecordingStartTime, APassedTimeMeansTomorrow)
{
    // The expected times below depend on Berlin's summer time, so the zone is fixed. tzset makes
    // the C library read the changed variable.
    const test::ScopedEnvironmentVariable zone ("TZ", "Europe/Berlin");
    tzset();

    // Later today stays today, at second 0 in local time (summer time: UTC+2).
    const auto evening = juce::Time (2026, 5, 14, 20, 50, 30, 0, true);
    // JUCE counts months from 0, so 5 is June. The last argument false means UTC: 21:05 in Berlin
    // is 19:05 UTC, and the 30 seconds of the current time must not carry over.
    EXPECT_EQ (OptionsRecording::getDelayedStartTime (evening, 21, 5).toMilliseconds(),
               juce::Time (2026, 5, 14, 19, 5, 0, 0, false).toMilliseconds());

    // 23:50 + 15 minutes is five past midnight tomorrow, across a month and a year.
    const auto newYearsEve = juce::Time (2026, 11, 31, 23, 50, 0, 0, true);
    const auto start = OptionsRecording::getDelayedStartTime (newYearsEve, 0, 5);
    EXPECT_EQ (start.getYear(), 2027);
    EXPECT_EQ (start.getMonth(), 0);
    EXPECT_EQ (start.getDayOfMonth(), 1);
    EXPECT_EQ (start.getHours(), 0);
    EXPECT_EQ (start.getMinutes(), 5);
    EXPECT_EQ ((start - newYearsEve).inMinutes(), 15.0);

    // The night the clocks go back (25 October 2026) still lands on the next date's hour.
    const auto beforeChange = juce::Time (2026, 9, 24, 22, 0, 0, 0, true);
    // 21:00 has already passed at 22:00, so the start moves to the 25th. That day has 25 hours:
    // adding a plain 24 to 21:00 on the 24th would give 20:00, so the date has to be advanced, not
    // the hours.
    const auto afterChange = OptionsRecording::getDelayedStartTime (beforeChange, 21, 0);
    EXPECT_EQ (afterChange.getDayOfMonth(), 25);
    EXPECT_EQ (afterChange.getHours(), 21);

    unsetenv ("TZ");
    tzset();
}

TEST_F (OptionsRecordingTest, InsideTheDialogItOnlyEditsSettings)
{
    settings().setValue ("recordMIDI", true);
    settings().setValue ("recordBitDepth", 24);
    // The second argument, true, means the page sits inside the options dialog, where it hides the
    // start controls and just edits settings.
    OptionsRecording page (test::programServices(), true);

    for (auto* hidden : { (juce::Component*) &page.getStartButton(), (juce::Component*) &page.getStartTypeBox(),
                          (juce::Component*) &page.getHoursSlider(), (juce::Component*) &page.getMinutesSlider() })
        EXPECT_FALSE (hidden->isVisible()) << hidden->getName();

    EXPECT_EQ (page.getRecordFolderText(), folder.getFullPathName());
    EXPECT_TRUE (page.getFreeSpaceText().endsWith (" GB available.")) << page.getFreeSpaceText();
    EXPECT_TRUE (page.getRecordMidiToggle().getToggleState());
    EXPECT_EQ (page.getBitDepthBox().getText(), "24bit");

    // Every change is stored and saved at once.
    page.getBitDepthBox().setSelectedId (8, juce::sendNotificationSync);
    // The toggle was on from the stored value, so this press turns it off and the file must hold
    // "0".
    test::press (page.getRecordMidiToggle());
    EXPECT_EQ (onDisk ("recordBitDepth"), "8");
    EXPECT_EQ (onDisk ("recordMIDI"), "0");
}

TEST_F (OptionsRecordingTest, ChannelsAreReadAndWrittenInTheStoredSet)
{
    // Channel 9 lies beyond the device's two inputs: "Select all" and "Clear all" leave it.
    settings().setValue ("recordChannels", "100000010");
    OptionsRecording page (test::programServices(), true);
    auto& list = page.getChannelList();
    // Two channels share a row, so the two inputs fill a single one.
    ASSERT_EQ (list.getChannelNames().size(), 2);
    EXPECT_EQ (list.getNumRows(), 1);
    // The stored text is a binary number with channel 1 as its rightmost digit, and the page
    // counts channels from 0. In "100000010", index 1 is on and index 0 off. An index of -1 is
    // simply not selected.
    EXPECT_FALSE (page.isRecordChannelSelected (0));
    EXPECT_TRUE (page.isRecordChannelSelected (1));
    EXPECT_FALSE (page.isRecordChannelSelected (-1));

    // The arguments are the row and whether the right-hand channel is meant. Row 0 left is the
    // lowest digit, so ...010 becomes ...011; row 0 right then clears the second digit and leaves
    // ...001.
    list.toggleChannel (0, false);
    EXPECT_EQ (storedChannels(), "100000011");
    list.toggleChannel (0, true);
    EXPECT_EQ (storedChannels(), "100000001");
    list.toggleChannel (1, false);   // no such row
    // Two toggles of the same channel cancel out, so the text must be unchanged after them and
    // after the call for the missing row.
    list.toggleChannel (0, true);
    list.toggleChannel (0, true);
    EXPECT_EQ (storedChannels(), "100000001");

    test::press (*test::ModalAnswers::findButton (page, "Clear all"));
    EXPECT_EQ (storedChannels(), "100000000");
    test::press (*test::ModalAnswers::findButton (page, "Select all"));
    EXPECT_EQ (storedChannels(), "100000011");
}

TEST_F (OptionsRecordingTest, AClickFlipsAChannelOnlyOnItsTickBox)
{
    settings().setValue ("recordChannels", "11");
    OptionsRecording page (test::programServices(), true);
    auto& list = page.getChannelList();
    list.setBounds (0, 0, 300, 136);
    ASSERT_EQ (list.getRowHeight(), 22) << "tick boxes are 16.5 pixels at this height";
    // The right-hand channel's tick box starts from the middle of the row, so its limits are
    // measured from here.
    const auto half = (float) (list.getVisibleRowWidth() / 2);

    // Across the one row: the left box ends before 4 + 16.5, the right one at half + 16.5.
    const std::pair<float, const char*> clicks[] = {
        { 0.0f, "10" }, { 20.0f, "11" }, { 21.0f, "11" }, { half, "11" }, { half + 1.0f, "1" },
        { half + 16.0f, "11" }, { half + 17.0f, "11" }, { half + 40.0f, "11" },
    };

    // The clicks build on one another. From "11", x 0 clears the left channel to "10", and x 20,
    // still below 20.5, sets it again; 21 misses the box. At half + 1 the right channel is
    // cleared, which stores "1" because leading zeros are dropped, and half + 16 restores it.
    for (const auto& [x, stored] : clicks)
    {
        list.listBoxItemClicked (0, test::mouseAt (list, x, 5.0f));
        EXPECT_EQ (storedChannels(), stored) << "x " << x;
    }
}

TEST_F (OptionsRecordingTest, OnItsOwnItEstimatesSpaceAndEnablesStart)
{
    settings().setValue ("recordChannels", "0");
    settings().setValue ("recordBitDepth", 16);
    // With false as the second argument the page stands on its own: the start button is shown, but
    // stays disabled until there is something to record.
    OptionsRecording page (test::programServices(), false);
    EXPECT_TRUE (page.getStartButton().isVisible());
    EXPECT_FALSE (page.getStartButton().isEnabled());
    EXPECT_EQ (page.getSpaceRequiredText(), "0 MB (no channels selected)");

    // Recording MIDI alone is something to start.
    test::press (page.getRecordMidiToggle());
    EXPECT_TRUE (page.getStartButton().isEnabled());
    test::press (page.getRecordMidiToggle());
    EXPECT_FALSE (page.getStartButton().isEnabled());

    page.getChannelList().setAllChannels (true);
    EXPECT_TRUE (page.getStartButton().isEnabled());
    // Two channels at 16 bit and the device's 48 kHz. Just the beginning is compared, because a
    // warning may follow when the test computer's disk is nearly full.
    EXPECT_TRUE (page.getSpaceRequiredText().startsWith ("Space required: 11.5 MB/min, 691.2 MB/hr")) << page.getSpaceRequiredText();

    page.getBitDepthBox().setSelectedId (24, juce::sendNotificationSync);
    // Three bytes a sample give 17.28 MB a minute and 1036.8 MB an hour, which is shown as "1 GB"
    // without a decimal.
    EXPECT_TRUE (page.getSpaceRequiredText().startsWith ("Space required: 17.3 MB/min, 1 GB/hr")) << page.getSpaceRequiredText();
}

TEST_F (OptionsRecordingTest, AnUnknownBitDepthShowsThirtyTwoButStaysStored)
{
    settings().setValue ("recordBitDepth", 20);
    OptionsRecording page (test::programServices(), true);
    // 20 is not among the choices, so the box falls back to 32bit. Opening the page must not write
    // that back; the stored value changes when the user picks a depth.
    EXPECT_EQ (page.getBitDepthBox().getText(), "32bit");
    EXPECT_EQ (settings().getIntValue ("recordBitDepth"), 20);
}

TEST_F (OptionsRecordingTest, TheFolderMustBeAnExistingDirectory)
{
    OptionsRecording page (test::programServices(), true);
    EXPECT_FALSE (page.chooseRecordFolder (folder.getChildFile ("missing")));
    // An empty path is refused like a missing folder, and neither refusal may touch the stored
    // setting.
    EXPECT_FALSE (page.chooseRecordFolder ({}));
    EXPECT_EQ (settings().getValue ("recordFolder"), folder.getFullPathName());

    const auto other = folder.getChildFile ("other");
    ASSERT_TRUE (other.createDirectory());
    EXPECT_TRUE (page.chooseRecordFolder (other));
    EXPECT_EQ (page.getRecordFolderText(), other.getFullPathName());
    EXPECT_EQ (settings().getValue ("recordFolder"), other.getFullPathName());

    // A folder not made yet takes the free space of its nearest existing parent.
    EXPECT_GT (OptionsRecording::getFreeBytesAt (folder.getChildFile ("a/b/c")), 0);
    // Seven levels are missing here and the nearest existing parent is the root itself; the result
    // is 0, while the three missing levels above still find the folder's disk.
    EXPECT_EQ (OptionsRecording::getFreeBytesAt (juce::File ("/nonexistent-root/a/b/c/d/e/f")), 0);
}

TEST_F (OptionsRecordingTest, TheWindowEndsWithTheStartModeAndTheTime)
{
    // An hour of -1 marks a case that leaves the sliders alone.
    struct Case { int mode; int hour, minute; };

    for (const auto& c : { Case { OptionsRecording::startNow, -1, -1 }, Case { OptionsRecording::startAtTime, 0, 5 },
                           Case { OptionsRecording::startAtTime, 23, 59 } })
    {
        test::ModalAnswers answers;
        // runModal does not return until the window closes, so the window is operated from this
        // answer, queued beforehand. The case is captured by value.
        answers.then ([c] (juce::Component& modal)
        {
            auto* page = test::ModalAnswers::find<OptionsRecording> (modal);
            ASSERT_NE (page, nullptr);
            page->getStartTypeBox().setSelectedId (c.mode, juce::sendNotificationSync);
            // The time sliders appear when the start at a set time is chosen and stay hidden for
            // an immediate start.
            EXPECT_EQ (page->getHoursSlider().isVisible(), c.mode == OptionsRecording::startAtTime);

            if (c.hour >= 0)
            {
                page->getHoursSlider().setValue (c.hour);
                page->getMinutesSlider().setValue (c.minute);
            }

            test::ModalAnswers::clickButton (modal, "Start");
        });

        // The time comes back through these two references. It is compared for the timed cases
        // alone, among them 0:05, where an hour of 0 is a real time and not a missing one.
        int hour = -1, minute = -1;
        EXPECT_EQ (OptionsRecording::runModal (test::programServices(), nullptr, hour, minute), c.mode);

        if (c.hour >= 0)
        {
            EXPECT_EQ (hour, c.hour);
            EXPECT_EQ (minute, c.minute);
        }
    }
}

} // namespace
} // namespace vux
