/*
 * Holds the fixed facts about each built-in block and turns them into JUCE plugin descriptions. A
 * Kind picks its row by position, and describe lays the row's values over those that fillInCommon
 * sets for all blocks.
 */
#include "internal/InternalBlockTable.h"

#include <array>

namespace vux
{

namespace
{
using Entry = InternalBlockTable::Entry;
// Ids do not tell the rows apart: the three gain rows share both id and identifier, as do the
// three mixers, and differ in name and channel counts. Pitch Detector is the one row with a state
// element of its own.
constexpr auto pluginState = InternalBlockTable::defaultStateTag;

// In the order of InternalBlockTable::Kind.
//   block name, listed name, descriptive name, category, id, identifier, ins, outs,
//   instrument, MIDI in, MIDI out, own OSC, state element
constexpr std::array<Entry, 12> entries { {
    { "MIDI In", "MIDI In", "", "MIDI IN Processor", 424242, "424242", 0, 0, false, false, true, false, pluginState },
    { "MIDI Out", "MIDI Out", "", "MIDI OUT Processor", 434343, "434343", 0, 0, false, true, false, false, pluginState },
    { "MIDI Filter", "MIDI Filter", "Midi Filter", "MIDI Utility", 424251, "424261", 0, 1, false, true, true, true, pluginState },
    { "MIDI Monitor", "MIDI Monitor", "Midi Monitor", "MIDI Utility", 424252, "424262", 0, 1, false, true, true, true, pluginState },
    { "Gain", "Gain Control (mono)", "Gain", "Gain Control", 4242, "4242", 1, 1, false, false, false, true, pluginState },
    { "Gain and Balance", "Gain and Balance Control", "Gain", "Gain Control", 4242, "4242", 2, 2, false, false, false, true, pluginState },
    { "Gain and Balance (m->s)", "Gain and Balance Control (mono to stereo)", "Gain", "Gain Control", 4242, "4242", 1, 2,
      false, false, false, true, pluginState },
    { "Pitch Detector", "Pitch Detector", "PitchDetector", "Pitch", 4242, "4242", 1, 1, false, false, false, true, "PITCHDETECTORSTATE" },
    { "Audio File Player", "Audio File Player", "Audio File Player", "Media Player", 424270, "424270", 0, 8, true, false, false,
      false, pluginState },
    { "Audio Mixer (4ch)", "Audio Mixer (4ch)", "Audio Mixer", "Audio Mixer", 4242, "424210", 4, 4, false, false, false, true, pluginState },
    { "Audio Mixer (8ch)", "Audio Mixer (8ch)", "Audio Mixer", "Audio Mixer", 4242, "424210", 8, 8, false, false, false, true, pluginState },
    { "Audio Mixer (16ch)", "Audio Mixer (16ch)", "Audio Mixer", "Audio Mixer", 4242, "424210", 16, 16, false, false, false,
      true, pluginState },
} };
} // namespace

// The kind's value is the row index and is not checked, so rows and Kind must change together. A
// missing row still compiles and leaves an empty entry at the end.
const InternalBlockTable::Entry& InternalBlockTable::get (Kind kind) noexcept
{
    return entries[(size_t) kind];
}

void InternalBlockTable::fillInCommon (juce::PluginDescription& description)
{
    description.pluginFormatName = "Internal";
    description.manufacturerName = "Kelvrin";
    description.version = "1.0";
    description.isInstrument = false;
    description.lastFileModTime = {};
    description.hasSharedContainer = false;
}

void InternalBlockTable::describe (const Entry& entry, juce::PluginDescription& description)
{
    // Must come first: it sets isInstrument to false, which would otherwise undo the true of Audio
    // File Player. The MIDI flags and state element are not copied, and fields that neither method
    // sets keep their previous values.
    fillInCommon (description);
    description.name = entry.name;
    description.descriptiveName = entry.descriptiveName;
    description.category = entry.category;
    description.uniqueId = entry.uniqueId;
    description.fileOrIdentifier = entry.identifier;
    description.numInputChannels = entry.inputs;
    description.numOutputChannels = entry.outputs;
    description.isInstrument = entry.isInstrument;
}

juce::PluginDescription InternalBlockTable::describe (Kind kind)
{
    juce::PluginDescription description;
    describe (get (kind), description);
    return description;
}

} // namespace vux
