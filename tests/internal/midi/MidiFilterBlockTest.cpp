// The MIDI Filter block: what passes, what goes and what is turned into another kind of
// message, the parameters that switch it, and its saved table.
#include "MidiBlockTestSupport.h"

#include "internal/midi/MidiFilterProcessor.h"

namespace vux
{
namespace
{
using Filter = MidiFilterProcessor;

// Each row builds its own filter, sets the listed entries, runs the messages through it and
// compares what comes out as hex text. Entries 0 to 4 stand for pitch bend, aftertouch, poly
// pressure, program change and Notes, entry 5 + n for controller n, and 133 for note-ons. A value
// of 0 lets the message pass, 256 blocks it, and a value in between names a target as that
// target's entry plus one: controller 7 is entry 12, and value 17 turns it into entry 16,
// controller 11.
TEST (MidiFilterBlock, EntriesPassBlockOrRedirect)
{
    struct Case
    {
        const char* what;
        std::vector<std::pair<int, int>> entries;
        std::vector<juce::MidiMessage> in;
        // The surviving messages as hex bytes, separated by commas; empty when nothing gets
        // through.
        const char* out;
    };

    // createSysExMessage puts F0 and F7 around the two bytes, hence the five bytes expected in the
    // first row.
    const auto sysex = juce::MidiMessage::createSysExMessage (juce::String ("\x7d\x02").toRawUTF8(), 2);

    // Conversions between 14 and 7 bits have exact results: pitch 8192 of 16383 scales to 63.5 of
    // 127 and is cut to 63 (3F), while a controller value fills both pitch bytes, so 127 reaches
    // the full 7F 7F.
    const Case cases[] = {
        { "an empty table passes everything", {},
          { test::noteOn (1, 60, 100), test::controller (2, 7, 3), juce::MidiMessage::pitchWheel (1, 100), sysex },
          "90 3C 64, B1 07 03, E0 64 00, F0 7D 02 F7" },
        { "controller 7 mapped to controller 11", { { 12, 17 } }, { test::controller (3, 7, 100) }, "B2 0B 64" },
        { "pitch bend mapped to controller 0", { { 0, 6 } }, { juce::MidiMessage::pitchWheel (1, 8192) }, "B0 00 3F" },
        { "controller 1 mapped to pitch bend", { { 6, 1 } }, { test::controller (1, 1, 64), test::controller (1, 1, 127) }, "E0 40 40, E0 7F 7F" },
        { "note-ons blocked, releases pass", { { 133, 256 } },
          { test::noteOn (1, 60, 100), test::noteOff (1, 60), juce::MidiMessage::noteOn (1, 61, (juce::uint8) 0) },
          "80 3C 00, 90 3D 00" },
        { "Notes blocked takes the note-offs too", { { 4, 256 } }, { test::noteOn (1, 60, 100), test::noteOff (1, 60) }, "" },
        { "program change mapped to Notes goes", { { 3, 5 } }, { juce::MidiMessage::programChange (1, 3) }, "" },
        { "aftertouch mapped to program change keeps its channel", { { 1, 4 } }, { juce::MidiMessage::channelPressureChange (5, 33) }, "C4 21" },
        { "poly pressure mapped to aftertouch carries the pressure", { { 2, 2 } }, { juce::MidiMessage::aftertouchChange (1, 60, 90) }, "D0 5A" },
        { "values 136 to 255 and below 0 pass", { { 12, 200 }, { 13, -4 } }, { test::controller (1, 7, 1), test::controller (1, 8, 2) }, "B0 07 01, B0 08 02" },
    };

    for (const auto& c : cases)
    {
        Filter block;

        for (const auto& [entry, value] : c.entries)
            block.setEntry (entry, value);

        EXPECT_EQ (test::processThrough (block, c.in), juce::String (c.out)) << c.what;
    }
}

TEST (MidiFilterBlock, ParametersReadBackAsTheyWereSet)
{
    Filter block;

    // The trip through the float parameter must return the same integer for each value; an error
    // of one step would redirect messages to a neighbouring target.
    for (int value = 0; value <= 135; ++value)
    {
        block.setEntry (17, value);
        const auto asParameter = block.getParameterValue (17);
        block.setParameterValue (17, asParameter);
        EXPECT_EQ (block.getEntry (17), value) << "entry value " << value;
    }

    block.setEntry (17, 256);
    block.setParameterValue (17, block.getParameterValue (17));
    EXPECT_EQ (block.getEntry (17), 256);

    block.setParameterValue (Filter::noteOnEntry, 0.7f);
    EXPECT_EQ (test::processThrough (block, { test::noteOn (1, 60, 100) }), "") << "note-ons blocked";
    block.setParameterValue (Filter::noteOnEntry, 0.3f);
    EXPECT_EQ (test::processThrough (block, { test::noteOn (1, 60, 100) }), "90 3C 64") << "allowed again";

    const std::pair<int, const char*> texts[] = { { 0, "Allowed" }, { 1, "Mapped to Pitchbend" }, { 17, "Mapped to CC# 11 Expression" },
                                                  { 256, "Blocked" } };

    for (const auto& [value, text] : texts)
    {
        block.setEntry (3, value);
        EXPECT_EQ (block.getParameterValueText (3), juce::String (text)) << value;
    }

    // Controller names sit at 5 + n, so index 12 is controller 7 and 44 is controller 39. A
    // controller without a known name shows its number alone, and an index past the table gets a
    // generic name.
    EXPECT_EQ (block.getParameterNameOf (12), "CC# 7 Volume");
    EXPECT_EQ (block.getParameterNameOf (44), "CC# 39 Volume (fine)");
    EXPECT_EQ (block.getParameterNameOf (8), "CC# 3");
    EXPECT_EQ (block.getParameterNameOf (133), "Note On");
    EXPECT_EQ (block.getParameterNameOf (140), "Param 140");
}

TEST (MidiFilterBlock, TheTableIsItsState)
{
    Filter block;
    block.setEntry (0, 6);
    block.setEntry (12, 17);
    block.setEntry (133, 256);
    // A negative value acts like "allowed" but must still be saved and restored as it is, not
    // tidied to 0.
    block.setEntry (40, -3);

    juce::MemoryBlock saved;
    block.getStateInformation (saved);

    Filter copy;
    copy.setStateInformation (saved.getData(), (int) saved.getSize());

    for (int entry = 0; entry < Filter::numEntries; ++entry)
        EXPECT_EQ (copy.getEntry (entry), block.getEntry (entry)) << entry;

    // The copy already holds 17 in entry 12 from the first load, so reading 0 afterwards shows
    // that loading resets entries the state lacks.
    auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
    xml->removeAttribute ("param_12");
    juce::AudioProcessor::copyXmlToBinary (*xml, saved);
    copy.setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_EQ (copy.getEntry (12), 0) << "a missing entry reads as allowed";

    xml->setTagName ("SOMETHINGELSE");
    juce::AudioProcessor::copyXmlToBinary (*xml, saved);
    // Set after the earlier loads, so that a load which wrongly accepted the renamed element would
    // overwrite the 99.
    copy.setEntry (5, 99);
    copy.setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_EQ (copy.getEntry (5), 99) << "another element leaves the table alone";

    juce::PluginDescription description;
    block.fillInPluginDescription (description);
    EXPECT_EQ (description.descriptiveName, "Midi Filter");
    EXPECT_EQ (description.fileOrIdentifier, "424261");
    EXPECT_EQ (description.uniqueId, 424251);
}

} // namespace
} // namespace vux
