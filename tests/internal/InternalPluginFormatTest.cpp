// The built-in plug-in format: what it lists, in which order and under which names, and
// which blocks it makes from a description.
#include "app/Globals.h"
#include "internal/InternalPluginFormat.h"
#include "internal/audio/GainControlAudioProcessor.h"
#include "internal/audio/AudioMixerProcessor.h"
#include "internal/audio/PitchDetectorAudioProcessor.h"
#include "internal/midi/MIDIMessageReceiver.h"
#include "internal/midi/MIDIMessageSender.h"
#include "internal/midi/MIDIMonitorProcessor.h"
#include "internal/midi/MidiFilterProcessor.h"
#include "platform/MidiDevices.h"

#include <gtest/gtest.h>

namespace vux
{
namespace
{
// Gives one "name|descriptiveName" string per description in list order, so a test can check
// wording, order and position with plain string comparisons.
juce::StringArray namesOf (const juce::OwnedArray<juce::PluginDescription>& list)
{
    juce::StringArray names;

    for (auto* d : list)
        names.add (d->name + "|" + d->descriptiveName);

    return names;
}

TEST (InternalPluginFormat, ListsTheFixedBlocksThenOneEntryPerUsableDevice)
{
    // Globals is one shared instance, so the device registry changed here is the same one the
    // format built below reads.
    auto& devices = Globals::getInstance().getMidiDevices();
    devices.addVirtualInput ("Keys");
    devices.addVirtualInput ("Pads");
    devices.addVirtualOutput ("Synth");
    // An excluded input must not be listed. "Pads" is never removed from the names further down,
    // so an entry for it would break the comparison.
    Globals::getInstance().excludeMidiDevice ("Pads", true);

    InternalPluginFormat format { Globals::getInstance() };
    juce::OwnedArray<juce::PluginDescription> list;
    format.getAllTypes (list);

    // The system's own ports (none in CI) come before the virtual ones.
    auto names = namesOf (list);
    // "Keys" is taken out here because its place is checked on its own below, against the
    // unfiltered list.
    names.removeString ("MIDI In (Keys)|Keys", false);

    // Rebuilds the entries of whatever real ports this machine has, skipping the three names added
    // above, and strips them. The comparison then holds with or without MIDI hardware attached.
    juce::StringArray systemEntries;
    for (const auto& input : devices.getInputNames())
        if (input != "Keys" && input != "Pads")
            systemEntries.add ("MIDI In (" + input + ")|" + input);
    for (const auto& output : devices.getOutputNames())
        if (output != "Synth")
            systemEntries.add ("MIDI Out (" + output + ")|" + output);
    for (const auto& entry : systemEntries)
        names.removeString (entry, false);

    // Joining both sides into one string checks the order as well as the content, and a failure
    // prints both lists whole. The pitch detector and the audio input and output blocks are
    // absent, although the format has descriptions for them.
    EXPECT_EQ (names.joinIntoString ("\n"),
               juce::StringArray ({ "Gain and Balance Control|Gain", "Gain Control (mono)|Gain",
                                    "Gain and Balance Control (mono to stereo)|Gain", "MIDI Filter|Midi Filter",
                                    "MIDI Monitor|Midi Monitor", "Audio File Player|Audio File Player",
                                    "Audio Mixer (4ch)|Audio Mixer", "Audio Mixer (8ch)|Audio Mixer",
                                    "Audio Mixer (16ch)|Audio Mixer", "MIDI In (OMNI)|OMNI",
                                    "MIDI Out (Synth)|Synth", "MIDI In (OSC)|OSC" }).joinIntoString ("\n"));

    // indexOf gives -1 for a missing entry. That would satisfy the second check but fails the
    // first, so the pair also proves that "Keys" is listed.
    const auto keys = namesOf (list).indexOf ("MIDI In (Keys)|Keys");
    EXPECT_GT (keys, namesOf (list).indexOf ("MIDI In (OMNI)|OMNI")) << "after the OMNI entry";
    EXPECT_LT (keys, namesOf (list).indexOf ("MIDI Out (Synth)|Synth"));

    for (auto* d : list)
    {
        EXPECT_EQ (d->pluginFormatName, "Internal") << d->name;
        EXPECT_EQ (d->manufacturerName, "Kelvrin") << d->name;
        EXPECT_EQ (d->version, "1.0") << d->name;
    }

    // The exclusion lives in the shared Globals, so it is lifted again before other tests use the
    // same devices.
    Globals::getInstance().includeMidiDevice ("Pads", true);
}

TEST (InternalPluginFormat, DescriptionsCarryTheirIdentities)
{
    InternalPluginFormat format { Globals::getInstance() };

    // One row per description. The rows refer to the format's own members, so the format has to
    // outlive the table.
    struct Expected
    {
        const juce::PluginDescription& description;
        int uid;
        const char* identifier;
        const char* category;
        int ins, outs;
    };

    // The numeric id and the identifier text are independent values: the MIDI Filter has 424251
    // and "424261". Neither singles out a block, since the gains, mixers and pitch detector all
    // carry the id 4242. The ids of the audio input and output are hashes of their names, so a
    // renamed block would get another id.
    const Expected expected[] = {
        { format.gainMonoDesc, 4242, "4242", "Gain Control", 1, 1 },
        { format.gainStereoDesc, 4242, "4242", "Gain Control", 2, 2 },
        { format.gainMonoToStereoDesc, 4242, "4242", "Gain Control", 1, 2 },
        { format.midiInDesc, 424242, "424242", "MIDI IN Processor", 0, 0 },
        { format.midiFilterDesc, 424251, "424261", "MIDI Utility", 0, 1 },
        { format.midiMonitorDesc, 424252, "424262", "MIDI Utility", 0, 1 },
        { format.pitchDetectorDesc, 4242, "4242", "Pitch", 1, 1 },
        { format.audioFilePlayerDesc, 424270, "424270", "Media Player", 0, 8 },
        { format.mixer4Desc, 4242, "424210", "Audio Mixer", 4, 4 },
        { format.mixer8Desc, 4242, "424210", "Audio Mixer", 8, 8 },
        { format.mixer16Desc, 4242, "424210", "Audio Mixer", 16, 16 },
        { format.audioInDesc, juce::String ("Audio Input").hashCode(), "", "I/O devices", 0, 0 },
        { format.audioOutDesc, juce::String ("Audio Output").hashCode(), "", "I/O devices", 0, 0 },
    };

    for (const auto& e : expected)
    {
        EXPECT_EQ (e.description.uniqueId, e.uid) << e.description.name;
        EXPECT_EQ (e.description.fileOrIdentifier, e.identifier) << e.description.name;
        EXPECT_EQ (e.description.category, e.category) << e.description.name;
        EXPECT_EQ (e.description.numInputChannels, e.ins) << e.description.name;
        EXPECT_EQ (e.description.numOutputChannels, e.outs) << e.description.name;
    }

    // This is the bare description, without a device. The listed entries add the device in
    // parentheses, as in "MIDI In (OMNI)".
    EXPECT_EQ (format.midiInDesc.name, "MIDI In");
    EXPECT_TRUE (format.audioFilePlayerDesc.isInstrument);
    EXPECT_EQ (format.getName(), "Internal");
    EXPECT_FALSE (format.canScanForPlugins());
}

TEST (InternalPluginFormat, EveryBlockItMakesDescribesItselfAsListed)
{
    InternalPluginFormat format { Globals::getInstance() };

    // Compares two sources of the same facts: the description the format holds and the one a
    // finished block fills in. They have to be changed together.
    for (const auto* listed : { &format.midiFilterDesc, &format.midiMonitorDesc, &format.gainMonoDesc, &format.gainStereoDesc,
                                &format.gainMonoToStereoDesc, &format.pitchDetectorDesc, &format.audioFilePlayerDesc,
                                &format.mixer4Desc, &format.mixer8Desc, &format.mixer16Desc, &format.midiInDesc,
                                &format.midiOutDesc })
    {
        juce::String error;
        auto block = format.createBlock (*listed, 48000.0, 256, error);
        // A fatal check, because the block is dereferenced right after it.
        ASSERT_NE (block, nullptr) << listed->name;

        juce::PluginDescription own;
        block->fillInPluginDescription (own);
        // isDuplicateOf compares only the identifier and the ids, which are equal for all three
        // gain variants. The name, category and channel counts are therefore compared one by one
        // below.
        EXPECT_TRUE (own.isDuplicateOf (*listed)) << listed->name;
        EXPECT_EQ (own.name, listed->name);
        EXPECT_EQ (own.descriptiveName, listed->descriptiveName) << listed->name;
        EXPECT_EQ (own.category, listed->category) << listed->name;
        EXPECT_EQ (own.numInputChannels, listed->numInputChannels) << listed->name;
        EXPECT_EQ (own.numOutputChannels, listed->numOutputChannels) << listed->name;
        EXPECT_EQ (own.isInstrument, listed->isInstrument) << listed->name;
        EXPECT_EQ (own.manufacturerName, "Kelvrin") << listed->name;
    }
}

TEST (InternalPluginFormat, CreatesTheBlockADescriptionNames)
{
    InternalPluginFormat format { Globals::getInstance() };

    // Fills in nothing but the two names, so every block made through it shows that the choice
    // needs no id or identifier. Each call also checks that the error text is empty exactly when a
    // block was made.
    auto create = [&] (const juce::String& name, const juce::String& descriptiveName = {})
    {
        juce::PluginDescription description;
        description.name = name;
        description.descriptiveName = descriptiveName;
        juce::String error;
        auto block = format.createBlock (description, 48000.0, 256, error);
        EXPECT_EQ (error.isEmpty(), block != nullptr);
        return block;
    };

    const std::pair<const char*, int> gains[] = { { "Gain Control (mono)", GainControlAudioProcessor::mono },
                                                  { "Gain and Balance Control", GainControlAudioProcessor::stereo },
                                                  { "Gain and Balance Control (mono to stereo)", GainControlAudioProcessor::monoToStereo } };

    for (const auto& [name, variant] : gains)
    {
        auto block = create (name);
        // Only a borrowed view for the type check; the block keeps ownership and must stay alive
        // while it is used.
        auto* gain = dynamic_cast<GainControlAudioProcessor*> (block.get());
        ASSERT_NE (gain, nullptr) << name;
        EXPECT_EQ (gain->getVariant(), variant);
        // The test never prepares the block itself, so this step can only be right if createBlock
        // did so with the rate and size passed in.
        EXPECT_FLOAT_EQ (gain->getGainStep(), 0.1f) << "prepared with the requested block size";
    }

    // The text in parentheses differs from the device on purpose: only the start of the name picks
    // the block type.
    auto pads = create ("MIDI In (whatever follows)", "Pads");
    auto* receiver = dynamic_cast<MIDIMessageReceiver*> (pads.get());
    ASSERT_NE (receiver, nullptr);
    EXPECT_EQ (receiver->getDeviceName(), "Pads") << "the device comes from the descriptive name";

    auto synth = create ("MIDI Out (Synth)", "Synth");
    auto* sender = dynamic_cast<MIDIMessageSender*> (synth.get());
    ASSERT_NE (sender, nullptr);
    EXPECT_EQ (sender->getDeviceName(), "Synth");
    // The temporary block lives until the end of the whole expression, so the cast pointer is
    // still valid for the call. Without a descriptive name the device name stays empty.
    EXPECT_EQ (dynamic_cast<MIDIMessageSender*> (create ("MIDI Outboard").get())->getDeviceName(), "")
        << "every name that begins with \"MIDI Out\" makes an output block";

    EXPECT_NE (dynamic_cast<MidiFilterProcessor*> (create ("MIDI Filter").get()), nullptr);
    EXPECT_NE (dynamic_cast<MIDIMonitorProcessor*> (create ("MIDI Monitor").get()), nullptr);
    EXPECT_EQ (create ("MIDI Filters"), nullptr) << "other blocks need their exact name";

    EXPECT_NE (create ("Audio Input"), nullptr);
    EXPECT_NE (create ("Audio Output"), nullptr);
    EXPECT_NE (dynamic_cast<PitchDetectorAudioProcessor*> (create ("Pitch Detector").get()), nullptr);

    // The names count single audio channels, while the mixer counts stereo pairs: 4, 8 and 16
    // become 2, 4 and 8.
    const std::pair<const char*, int> mixers[] = { { "Audio Mixer (4ch)", 2 }, { "Audio Mixer (8ch)", 4 }, { "Audio Mixer (16ch)", 8 } };

    for (const auto& [name, channels] : mixers)
    {
        auto block = create (name);
        auto* mixer = dynamic_cast<AudioMixerProcessor*> (block.get());
        ASSERT_NE (mixer, nullptr) << name;
        EXPECT_EQ (mixer->getNumMixerChannels(), channels);
        EXPECT_EQ (mixer->getName(), name);
    }

    juce::PluginDescription unknown;
    unknown.name = "Frobnicator";
    // Starts with a text of its own, so the last check proves that the failure message was really
    // written.
    juce::String reported = "unset";
    const auto made = format.createInstanceFromDescription (unknown, 48000.0, 256, reported);
    EXPECT_EQ (made, nullptr);
    EXPECT_EQ (reported, "Error creating internal plugin.");
}

} // namespace
} // namespace vux
