/*
 * Lists the program's built-in blocks as JUCE plug-in descriptions and builds a block from such a
 * description. The constructor stores one template description per kind of block; getAllTypes
 * copies most of them and adds device names to the MIDI ones, and createBlock compares an incoming
 * name with the same templates to choose the class to construct. For MIDI blocks the name selects
 * the class, while the device travels in descriptiveName. Devices, exclusions and rig aliases are
 * read from Globals at each listing.
 */
#include "internal/InternalPluginFormat.h"

#include "app/Globals.h"
#include "midi/RigManager.h"
#include "engine/AudioProcessorGraph.h"
#include "internal/InternalBlockTable.h"
#include "internal/audio/AudioMixerProcessor.h"
#include "internal/audio/GainControlAudioProcessor.h"
#include "internal/audio/PitchDetectorAudioProcessor.h"
#include "internal/fileplayer/AudioFilePlayerAudioProcessor.h"
#include "internal/midi/MIDIMessageReceiver.h"
#include "internal/midi/MIDIMessageSender.h"
#include "internal/midi/MIDIMonitorProcessor.h"
#include "internal/midi/MidiFilterProcessor.h"
#include "platform/MidiDevices.h"

namespace vux
{

namespace
{
juce::PluginDescription describe (const juce::AudioPluginInstance& block)
{
    juce::PluginDescription description;
    block.fillInPluginDescription (description);
    return description;
}

// Makes a temporary graph node just to read its description, then zeroes both channel counts, so
// the stored template claims no channels of its own.
juce::PluginDescription describeIO (AudioProcessorGraph::AudioGraphIOProcessor::IODeviceType type)
{
    auto description = describe (AudioProcessorGraph::AudioGraphIOProcessor (type));
    description.numInputChannels = 0;
    description.numOutputChannels = 0;
    return description;
}

// Keeps the order of the names and any duplicates. The comparison is case-sensitive, so an
// exclusion has to match the device name exactly.
juce::StringArray usableNames (const juce::StringArray& names, const juce::StringArray& excluded)
{
    juce::StringArray usable;

    for (const auto& name : names)
        if (! excluded.contains (name))
            usable.add (name);

    return usable;
}

// Works on a by-value copy, so the template keeps the bare name createBlock needs for matching. An
// input "USB 1" with the alias "Pedal" gets " (Pedal)" appended to its name, while descriptiveName
// is "USB 1" and still identifies the device.
juce::PluginDescription withDevice (juce::PluginDescription description, const juce::String& device, const juce::String& shownName)
{
    description.descriptiveName = device;
    description.name = description.name + " (" + shownName + ")";
    return description;
}
} // namespace

InternalPluginFormat::InternalPluginFormat (Globals& servicesForBlocks) : globals (servicesForBlocks)
{
    audioInDesc = describeIO (AudioProcessorGraph::AudioGraphIOProcessor::audioInputNode);
    audioOutDesc = describeIO (AudioProcessorGraph::AudioGraphIOProcessor::audioOutputNode);
    using Kind = InternalBlockTable::Kind;
    midiInDesc = InternalBlockTable::describe (Kind::midiIn);
    midiOutDesc = InternalBlockTable::describe (Kind::midiOut);
    gainMonoDesc = InternalBlockTable::describe (Kind::gainMono);
    gainStereoDesc = InternalBlockTable::describe (Kind::gainStereo);
    gainMonoToStereoDesc = InternalBlockTable::describe (Kind::gainMonoToStereo);
    midiFilterDesc = InternalBlockTable::describe (Kind::midiFilter);
    pitchDetectorDesc = InternalBlockTable::describe (Kind::pitchDetector);
    midiMonitorDesc = InternalBlockTable::describe (Kind::midiMonitor);
    audioFilePlayerDesc = InternalBlockTable::describe (Kind::audioFilePlayer);
    mixer4Desc = InternalBlockTable::describe (Kind::mixer4);
    mixer8Desc = InternalBlockTable::describe (Kind::mixer8);
    mixer16Desc = InternalBlockTable::describe (Kind::mixer16);
}

InternalPluginFormat::~InternalPluginFormat() = default;

// The audio input, audio output and pitch detector descriptions are left out of the list, although
// createBlock accepts their names. Clearing the array deletes the descriptions it owned, so
// pointers kept from an earlier listing become invalid.
void InternalPluginFormat::getAllTypes (juce::OwnedArray<juce::PluginDescription>& results) const
{
    results.clear();

    for (const auto* fixed : { &gainStereoDesc, &gainMonoDesc, &gainMonoToStereoDesc, &midiFilterDesc, &midiMonitorDesc,
                               &audioFilePlayerDesc, &mixer4Desc, &mixer8Desc, &mixer16Desc })
        results.add (new juce::PluginDescription (*fixed));

    // OMNI here and OSC at the end are MIDI input entries with fixed device names: they are listed
    // whatever devices are present and do not pass through the exclusion lists.
    results.add (new juce::PluginDescription (withDevice (midiInDesc, "OMNI", "OMNI")));

    auto& devices = globals.getMidiDevices();

    // An input shows the name the current rig gives its device, when it gives one.
    const auto* rig = globals.getRigManager().getCurrentRig();

    for (const auto& input : usableNames (devices.getInputNames(), globals.getExcludedMidiInputs()))
    {
        // Without a current rig, or with an empty alias, the device's own name is shown.
        const auto alias = rig != nullptr ? rig->getDeviceAliasForMidiDevice (input) : juce::String();
        results.add (new juce::PluginDescription (withDevice (midiInDesc, input, alias.isNotEmpty() ? alias : input)));
    }

    for (const auto& output : usableNames (devices.getOutputNames(), globals.getExcludedMidiOutputs()))
        results.add (new juce::PluginDescription (withDevice (midiOutDesc, output, output)));

    results.add (new juce::PluginDescription (withDevice (midiInDesc, "OSC", "OSC")));
}

// Fixed blocks need an exact name, but MIDI blocks are matched by prefix, because withDevice
// appends a device name or alias that can be any text. The prefix tests come early in the chain: a
// new block whose name begins with a MIDI template's name would be taken for a MIDI block unless
// it is tested before them.
std::unique_ptr<juce::AudioPluginInstance> InternalPluginFormat::createBlock (const juce::PluginDescription& description,
                                                                             double initialSampleRate, int initialBufferSize,
                                                                             juce::String& error) const
{
    using IO = AudioProcessorGraph::AudioGraphIOProcessor;
    const auto& name = description.name;
    std::unique_ptr<juce::AudioPluginInstance> block;

    if (name == audioOutDesc.name)
        block = std::make_unique<IO> (IO::audioOutputNode);
    else if (name == audioInDesc.name)
        block = std::make_unique<IO> (IO::audioInputNode);
    else if (name.startsWith (midiInDesc.name))
        block = std::make_unique<MIDIMessageReceiver> (description.descriptiveName, globals);
    else if (name.startsWith (midiOutDesc.name))
        block = std::make_unique<MIDIMessageSender> (description.descriptiveName, globals);
    else if (name == midiFilterDesc.name)
        block = std::make_unique<MidiFilterProcessor>();
    else if (name == midiMonitorDesc.name)
        block = std::make_unique<MIDIMonitorProcessor>();
    else if (name == gainMonoDesc.name)
        block = std::make_unique<GainControlAudioProcessor> (GainControlAudioProcessor::mono, globals.getActionBroadcaster());
    else if (name == gainStereoDesc.name)
        block = std::make_unique<GainControlAudioProcessor> (GainControlAudioProcessor::stereo, globals.getActionBroadcaster());
    else if (name == gainMonoToStereoDesc.name)
        block = std::make_unique<GainControlAudioProcessor> (GainControlAudioProcessor::monoToStereo, globals.getActionBroadcaster());
    else if (name == pitchDetectorDesc.name)
        block = std::make_unique<PitchDetectorAudioProcessor>();
    else if (name == audioFilePlayerDesc.name)
        block = std::make_unique<AudioFilePlayerAudioProcessor> (false);
    else if (name == mixer4Desc.name)
        block = std::make_unique<AudioMixerProcessor> (AudioMixerProcessor::fourChannels, globals.getActionBroadcaster());
    else if (name == mixer8Desc.name)
        block = std::make_unique<AudioMixerProcessor> (AudioMixerProcessor::eightChannels, globals.getActionBroadcaster());
    else if (name == mixer16Desc.name)
        block = std::make_unique<AudioMixerProcessor> (AudioMixerProcessor::sixteenChannels, globals.getActionBroadcaster());

    if (block == nullptr)
    {
        error = "Error creating internal plugin.";
        return {};
    }

    // The block is prepared before the caller receives it, and the error text is emptied so that a
    // message left from an earlier attempt does not look like a failure.
    block->prepareToPlay (initialSampleRate, initialBufferSize);
    error.clear();
    return block;
}

// The callback runs exactly once and takes over the block. On failure it gets null with the error
// text, on success the block with an empty text.
void InternalPluginFormat::createPluginInstance (const juce::PluginDescription& description, double initialSampleRate,
                                                 int initialBufferSize, PluginCreationCallback callback)
{
    juce::String error;
    auto block = createBlock (description, initialSampleRate, initialBufferSize, error);
    callback (std::move (block), error);
}

} // namespace vux
