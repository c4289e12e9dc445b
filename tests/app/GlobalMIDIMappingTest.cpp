/*
 * Checks how global MIDI mappings, numbered 0 to 38, travel between the listeners held by Globals
 * and the user settings. A mapping's number selects a settings key, and the message text is stored
 * under that key, with the device, data, momentary flag and rig control uid under the same key
 * plus a suffix. Saving copies a listener into the settings, and loading copies back, asking the
 * rigs about a stored uid. Resetting changes the settings alone, so a listener keeps its
 * assignment until the next load. Tests that touch the settings hold a ScopedTestSettings for
 * their whole length and set up each listener before saving or loading it.
 */
#include "app/AppSettings.h"
#include "app/Globals.h"
#include "midi/MIDIControlListener.h"
#include "midi/RigManager.h"
#include "support/ScopedTestSettings.h"
#include "support/SettingsFileReader.h"

#include <gtest/gtest.h>

namespace vux
{
namespace
{
using test::readStoredValue;
using test::ScopedTestSettings;

// Returns the same object that saving and loading reach through Globals, so what a test sets
// through this reference is what the next save writes.
MIDIControlListener::GlobalMIDIListener& listenerOf (int number)
{
    auto* listener = Globals::getInstance().getMidiControlListener().getGlobalListener (number);
    EXPECT_NE (listener, nullptr);
    return *listener;
}

TEST (GlobalMIDIMapping, KeysOfTheMappingNumbers)
{
    // The cases include both ends of the song part range, where the part is the number less 14: 15
    // gives part 1 and 38 gives part 24. The numbers just outside the table, 39 and -1, have an
    // empty key.
    const std::pair<int, const char*> cases[] = {
        { 0, "variationMidiDown" }, { 3, "tapTempoMidi" }, { 6, "masterFaderMidi" },
        { 9, "rackspaceNext" }, { 14, "takeSnapshotMidi" }, { 15, "songPart1" },
        { 38, "songPart24" }, { 39, "" }, { -1, "" },
    };

    for (const auto& [number, key] : cases)
        EXPECT_EQ (AppSettings::getGlobalMIDIMappingKey (number), key) << number;
}

TEST (GlobalMIDIMapping, ResetOrderCoversEveryMappingOnce)
{
    const auto& order = AppSettings::getGlobalMIDIMappingOrder();
    // The first ten entries are a shuffled 0 to 9, and from position 10 on each entry equals its
    // position. Together that makes every mapping number appear exactly once. The copy needs at
    // least ten entries.
    const std::vector<int> head (order.begin(), order.begin() + 10);
    EXPECT_EQ (head, (std::vector<int> { 0, 1, 7, 9, 8, 2, 3, 6, 4, 5 }));

    for (int i = 10; i < AppSettings::numGlobalMIDIMappings; ++i)
        EXPECT_EQ (order[(size_t) i], i);
}

TEST (GlobalMIDIMapping, SavingWritesTheKeysToDiskAtOnce)
{
    ScopedTestSettings settings;
    // The third argument is the data, stored below as "7", and the fourth is the uid of a rig
    // control, stored under the Alias suffix, where 0 means none.
    listenerOf (6).setMIDIAssignment ("Keys:B0 07", "Keys", 7, 0, true, nullptr, nullptr, true);

    settings.get().saveGlobalMIDIMapping (Globals::getInstance(), 6);

    // The values are read from the file and not from the settings object, so a change still
    // waiting in memory would fail here.
    const auto file = settings.getFile();
    EXPECT_EQ (readStoredValue (file, "masterFaderMidi"), juce::String ("Keys:B0 07"));
    EXPECT_EQ (readStoredValue (file, "masterFaderMidiDevice"), juce::String ("Keys"));
    EXPECT_EQ (readStoredValue (file, "masterFaderMidiData"), juce::String ("7"));
    EXPECT_EQ (readStoredValue (file, "masterFaderMidiMomentary"), juce::String ("1"));
    EXPECT_EQ (readStoredValue (file, "masterFaderMidiAlias"), juce::String ("0"));
}

TEST (GlobalMIDIMapping, ResetWritesEmptyValuesButKeepsTheListener)
{
    ScopedTestSettings settings;
    listenerOf (0).setMIDIAssignment ("Pads:90 24", "Pads", 36, 0, true, nullptr, nullptr, true);
    settings.get().saveGlobalMIDIMapping (Globals::getInstance(), 0);

    settings.get().resetGlobalMIDIMapping (Globals::getInstance(), 0);

    const auto file = settings.getFile();
    EXPECT_EQ (readStoredValue (file, "variationMidiDown"), juce::String());
    EXPECT_EQ (readStoredValue (file, "variationMidiDownDevice"), juce::String());
    EXPECT_EQ (readStoredValue (file, "variationMidiDownData"), juce::String()) << "present, with an empty value";
    // The two flags-and-uid values go back to "0", while the text values and the data become
    // empty.
    EXPECT_EQ (readStoredValue (file, "variationMidiDownMomentary"), juce::String ("0"));
    EXPECT_EQ (readStoredValue (file, "variationMidiDownAlias"), juce::String ("0"));
    EXPECT_EQ (listenerOf (0).getDeviceName(), "Pads");
}

TEST (GlobalMIDIMapping, LoadingRestoresOrClearsTheAssignment)
{
    ScopedTestSettings settings;

    // A control name that the current rig binds to the pad, so a rig-bound mapping keeps it.
    auto& rigs = Globals::getInstance().getRigManager();
    const auto uid = rigs.addControlAlias ("Pad 1", false);
    auto* control = rigs.getCurrentRig()->findControlItem (uid);
    // These three values equal the ones given to the listener below, so the load must end with
    // them whether it takes them from the settings or from the rig.
    control->midiDevice = "Pads";
    control->midiMessage = "Pads:99 24";
    control->midiData = 36;

    auto& tap = listenerOf (3);
    tap.setMIDIAssignment ("Pads:99 24", "Pads", 36, uid, true, nullptr, nullptr, true);
    settings.get().saveGlobalMIDIMapping (Globals::getInstance(), 3);
    // Clears the listener, so the values checked after the load can't be left from the assignment
    // above.
    tap.setMIDIAssignment ({}, {}, 0, 0, true, nullptr, nullptr, false);

    settings.get().loadGlobalMIDIMapping (Globals::getInstance(), 3);
    EXPECT_EQ (tap.getMessageText(), "Pads:99 24");
    EXPECT_EQ (tap.getDeviceName(), "Pads");
    EXPECT_EQ (tap.getMessageCode(), 36);
    EXPECT_TRUE (tap.isMomentary());
    EXPECT_EQ (tap.getRigControlUid(), uid);

    rigs.removeControlAlias (uid);
    // Text that is not a number counts as uid 0, which means no rig control, so the stored message
    // is used as it stands.
    settings.user().setValue ("tapTempoMidiAlias", "twelve");
    settings.get().loadGlobalMIDIMapping (Globals::getInstance(), 3);
    EXPECT_EQ (tap.getRigControlUid(), 0u);
    EXPECT_EQ (tap.getMessageText(), "Pads:99 24");

    // This is 2^64 - 1, a number that parses but belongs to no control. Unlike uid 0, it does not
    // fall back to the stored message: the assignment is dropped.
    settings.user().setValue ("tapTempoMidiAlias", "18446744073709551615");
    settings.get().loadGlobalMIDIMapping (Globals::getInstance(), 3);
    EXPECT_EQ (tap.getRigControlUid(), 0u) << "a uid no rig knows binds nothing";
    EXPECT_EQ (tap.getMessageText(), "") << "and leaves no assignment";

    auto& songPart = listenerOf (20);
    // The placeholder text counts as no message at all. The device, the data and the flag are set
    // so that the load has something to clear.
    songPart.setMIDIAssignment ("(not assigned yet)", "Old", 5, 0, true, nullptr, nullptr, true);
    EXPECT_EQ (songPart.getMessageText(), "");
    // Number 20 is song part 6, for which this test has saved nothing, so loading it must clear
    // the listener.
    settings.get().loadGlobalMIDIMapping (Globals::getInstance(), 20);
    EXPECT_EQ (songPart.getDeviceName(), "");
    EXPECT_EQ (songPart.getMessageCode(), 0);
    EXPECT_FALSE (songPart.isMomentary());
    EXPECT_EQ (songPart.getRigControlUid(), 0u);
}

TEST (GlobalMIDIMapping, NumbersOutsideTheTableTouchNothing)
{
    ScopedTestSettings settings;
    // Numbers outside the table have an empty key, so a write under it would add entries made of
    // the bare suffixes. An unchanged count shows that none appeared.
    const auto before = settings.user().getAllProperties().size();

    for (int number : { -1, 39, 1000 })
    {
        settings.get().saveGlobalMIDIMapping (Globals::getInstance(), number);
        settings.get().resetGlobalMIDIMapping (Globals::getInstance(), number);
        settings.get().loadGlobalMIDIMapping (Globals::getInstance(), number);
    }

    EXPECT_EQ (settings.user().getAllProperties().size(), before);
}

} // namespace
} // namespace vux
