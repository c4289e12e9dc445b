// Note trackers: counts per channel and note, releases, pedal counts, resets and the used
// ranges that keep resets and scans short.
#include "midi/MultiChannelMidiEventTracker.h"

#include <gtest/gtest.h>

namespace vux
{
namespace
{
// Messages and direct counts go into a tracker covering 16 channels, and the tests read back
// per-channel counts, the range of channels and notes touched, and whether a release matched a
// held note. Counts go down on release but the ranges only widen until a reset, so a range says
// what may be held and the count says what is. Scans and resets depend on that difference.
juce::MidiMessage on (int channel, int note)  { return juce::MidiMessage::noteOn (channel, note, (juce::uint8) 100); }
juce::MidiMessage off (int channel, int note) { return juce::MidiMessage::noteOff (channel, note); }

TEST (NoteTrackers, CountReleasesAndResets)
{
    MultiChannelMidiEventTracker tracker;
    tracker.noteOn (on (1, 60));
    // The same note twice counts as two holds, so it takes two releases to free it.
    tracker.noteOn (on (1, 60));

    EXPECT_FALSE (tracker.noteOff (off (2, 60))) << "another channel's note";
    EXPECT_TRUE (tracker.noteOff (off (1, 60)));
    EXPECT_EQ (tracker.getChannel (1).getCount (60), 1) << "still held once";
    EXPECT_TRUE (tracker.noteOff (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 0))) << "a note-on at velocity 0 releases too";
    EXPECT_FALSE (tracker.noteOff (off (1, 60))) << "a third release finds nothing held";
    EXPECT_FALSE (tracker.noteOff (off (1, 61)));

    tracker.noteOn (on (3, 70));
    tracker.reset();
    EXPECT_FALSE (tracker.noteOff (off (3, 70))) << "nothing is held after a reset";
    // The empty range is lowest 17 and highest 0, so a loop from lowest to highest runs zero
    // times.
    EXPECT_EQ (tracker.getLowestChannel(), 17);
    EXPECT_EQ (tracker.getHighestChannel(), 0);
}

TEST (NoteTrackers, RangesWidenUntilAResetWhichClearsEveryUsedChannel)
{
    MultiChannelMidiEventTracker tracker;
    tracker.noteOn (on (16, 100));
    tracker.noteOn (on (1, 20));
    tracker.noteOn (on (1, 90));
    // Notes run from 0 to 127; 128 must neither be counted nor widen the range.
    tracker.countNoteOn (1, 128);

    EXPECT_EQ (tracker.getLowestChannel(), 1);
    EXPECT_EQ (tracker.getHighestChannel(), 16);
    EXPECT_EQ (tracker.getChannel (1).getLowestNote(), 20);
    EXPECT_EQ (tracker.getChannel (1).getHighestNote(), 90) << "note 128 is not counted";

    tracker.noteOff (off (1, 90));
    EXPECT_EQ (tracker.getChannel (1).getHighestNote(), 90) << "releases leave the range";

    juce::Array<int> held;
    tracker.forEachUsedChannel ([&] (int channel, const MidiEventTracker& notes)
    {
        // Channel and note are packed into one number: channel 16, note 100 becomes 16100. Note 90
        // on channel 1 is still inside the range but has a count of zero, so it is not visited.
        notes.forEachHeldNote ([&] (int note, int) { held.add (channel * 1000 + note); });
    });
    EXPECT_EQ (held, juce::Array<int> ({ 1020, 16100 }));

    const auto copy = tracker;
    tracker.reset();

    // Checks every channel and note, not just the used range, so a count left behind outside it
    // would show.
    for (int channel = 1; channel <= 16; ++channel)
        for (int note = 0; note < 128; ++note)
            EXPECT_EQ (tracker.getChannel (channel).getCount (note), 0);

    EXPECT_EQ (copy.getChannel (16).getCount (100), 1) << "a copy keeps its own counts";
}

TEST (NoteTrackers, PedalCountsNeverGoBelowZero)
{
    MultiChannelMidiEventTracker tracker;
    tracker.pedalUp (1);
    EXPECT_EQ (tracker.getChannel (1).getSustainCount(), 0);

    tracker.pedalDown (2);
    tracker.pedalDown (2);
    tracker.pedalUp (2);
    EXPECT_EQ (tracker.getChannel (2).getSustainCount(), 1);
    // A pedal alone marks its channel as used, although no note was played on it.
    EXPECT_EQ (tracker.getHighestChannel(), 2);

    tracker.reset();
    EXPECT_EQ (tracker.getChannel (2).getSustainCount(), 0);
}

} // namespace
} // namespace vux
