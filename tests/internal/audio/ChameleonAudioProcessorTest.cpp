/*
 * Checks the placeholder block that is built from the description of a missing plug-in: what it
 * does to audio and MIDI, which state, description and bus layout it hands back, how it names pins
 * and parameters, and what its editor shows. missingPlugin() makes the description, and runBlock()
 * sends one block through and returns both buffers for comparison with the known ramp and note.
 * The tests build their own blocks and share no state, except that the last one swaps the
 * process-wide default look and feel and has to put it back.
 */
#include "internal/audio/ChameleonAudioProcessor.h"
#include "ui/blocks/ChameleonEditor.h"
#include "widgets/DefaultLookAndFeel.h"

#include <gtest/gtest.h>

namespace vux
{
namespace
{

// The channel counts go into the description unchecked, so a test can pass absurd ones to see what
// the block makes of them.
PluginDescription missingPlugin (int ins, int outs)
{
    PluginDescription desc;
    desc.name = "Gone Synth";
    desc.manufacturerName = "Departed";
    desc.pluginFormatName = "AudioUnit";
    desc.fileOrIdentifier = "AudioUnit:Synths/aumu,gone,dprt";
    desc.setUid (-12345);
    desc.numInputChannels = ins;
    desc.numOutputChannels = outs;
    desc.isEnabled = false;
    desc.useDelayedLoading = true;
    return desc;
}

/** Runs one block through the placeholder: input channels hold a ramp, MIDI one note. */
struct BlockResult
{
    juce::AudioBuffer<float> audio;
    juce::MidiBuffer midi;
};

BlockResult runBlock (ChameleonAudioProcessor& block)
{
    BlockResult result;
    // Two channels at least, so that a test can read channels 0 and 1 whatever the block's output
    // count. The size does not follow the inputs: a block with more of them needs a larger buffer.
    result.audio.setSize (juce::jmax (2, block.getTotalNumOutputChannels()), 64);

    // Every channel gets the same ramp from 0.01 up to 0.01 * 64 = 0.64, so sample 63 reads 0.64
    // where the block passed the channel on and 0 where it silenced it.
    for (int channel = 0; channel < result.audio.getNumChannels(); ++channel)
        for (int i = 0; i < 64; ++i)
            result.audio.setSample (channel, i, 0.01f * (float) (i + 1));

    // The position is not 0, so an event moved to the start of the block would be noticed.
    result.midi.addEvent (juce::MidiMessage::noteOn (3, 64, (juce::uint8) 90), 5);
    block.processBlock (result.audio, result.midi);
    return result;
}

TEST (ChameleonAudioProcessorTest, PassesSharedChannelsAndMidiSilencesTheRest)
{
    struct Case { const char* what; int ins, outs; float expectedChannel0, expectedChannel1; };
    // A channel passes only if it is both an input and an output. With 1 in and 2 out, channel 0
    // keeps its 0.64 and channel 1 is cleared; the instrument has no inputs, so the ramp has to go
    // from both.
    const Case cases[] = { { "2-in 2-out effect", 2, 2, 0.64f, 0.64f },
                           { "instrument", 0, 2, 0.0f, 0.0f },
                           { "1-in 2-out", 1, 2, 0.64f, 0.0f } };

    for (const auto& c : cases)
    {
        ChameleonAudioProcessor block ("Gone", missingPlugin (c.ins, c.outs), false);
        EXPECT_EQ (block.getTotalNumInputChannels(), c.ins) << c.what;
        EXPECT_EQ (block.getTotalNumOutputChannels(), c.outs) << c.what;

        const auto result = runBlock (block);
        EXPECT_FLOAT_EQ (result.audio.getSample (0, 63), c.expectedChannel0) << c.what;
        EXPECT_FLOAT_EQ (result.audio.getSample (1, 63), c.expectedChannel1) << c.what;
        // Has to stop the test on failure, as the next lines dereference begin().
        ASSERT_EQ (result.midi.getNumEvents(), 1) << c.what;
        EXPECT_EQ ((*result.midi.begin()).getMessage().getNoteNumber(), 64);
        EXPECT_EQ ((*result.midi.begin()).samplePosition, 5);
    }
}

TEST (ChameleonAudioProcessorTest, KeepsStateBytesAndTheWholeDescription)
{
    ChameleonAudioProcessor block ("Gone", missingPlugin (0, 2), true);

    // Starts with one byte in it, so a size of 0 shows that the call emptied the block and did not
    // just leave it alone.
    juce::MemoryBlock empty ("x", 1);
    block.getStateInformation (empty);
    EXPECT_EQ (empty.getSize(), 0u) << "no state was handed over yet";

    // The zero at the front would cut the state to nothing if it were handled as a C string
    // anywhere; 0xff at the end covers a byte outside ASCII.
    const char bytes[] = "\0\1\2state bytes\xff";
    const juce::MemoryBlock state (bytes, sizeof (bytes) - 1); // the text read one byte past its end before
    block.setStateInformation (state.getData(), (int) state.getSize());
    juce::MemoryBlock out;
    block.getStateInformation (out);
    EXPECT_EQ (out, state);

    // Comparing the XML covers every field that createXml() writes. The block's own name is the
    // constructor's "Gone", not the description's "Gone Synth".
    PluginDescription described;
    block.fillInStoredDescription (described);
    EXPECT_EQ (described.createXml()->toString(), missingPlugin (0, 2).createXml()->toString());
    EXPECT_EQ (block.getName(), "Gone");
    EXPECT_TRUE (block.isDelayedLoading());
}

TEST (ChameleonAudioProcessorTest, StoredLayoutIsTheOneGivenAndBuildsTheBuses)
{
    // Adds up to 2 + 1 = 3 inputs and 6 outputs while the description below says 2 and 2, so the
    // totals show that the layout wins over the description.
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses = { juce::AudioChannelSet::stereo(), juce::AudioChannelSet::mono() };
    layout.outputBuses = { juce::AudioChannelSet::create5point1() };

    ChameleonAudioProcessor withLayout ("Gone", missingPlugin (2, 2), false, layout);
    EXPECT_TRUE (withLayout.storesBusLayout);
    EXPECT_EQ (withLayout.getStoredLayout(), layout);
    EXPECT_EQ (withLayout.getTotalNumInputChannels(), 3);
    EXPECT_EQ (withLayout.getTotalNumOutputChannels(), 6);

    // A layout change on the block leaves what it stores for the show alone.
    juce::AudioProcessor::BusesLayout other;
    // The same number of buses as before, with other channel sets.
    other.inputBuses = { juce::AudioChannelSet::mono(), juce::AudioChannelSet::mono() };
    other.outputBuses = { juce::AudioChannelSet::stereo() };
    withLayout.setBusesLayout (other);
    EXPECT_EQ (withLayout.getStoredLayout(), layout);

    ChameleonAudioProcessor withoutLayout ("Gone", missingPlugin (4, 8), false);
    EXPECT_FALSE (withoutLayout.storesBusLayout);
}

TEST (ChameleonAudioProcessorTest, ShowsOneInertParameterAndChannelCountsFromAFileAreBounded)
{
    // One count is far too large and one is negative: the first is cut to maxChannels, the second
    // raised to 0.
    ChameleonAudioProcessor block ("Gone", missingPlugin (1000000000, -7), false);
    EXPECT_EQ (block.getTotalNumInputChannels(), ChameleonAudioProcessor::maxChannels);
    EXPECT_EQ (block.getTotalNumOutputChannels(), 0);

    ASSERT_EQ (block.getParameters().size(), 1);
    auto* parameter = block.getParameters()[0];
    // The parameter is there to be listed only: a value set on it is dropped and it goes on
    // reading 0.
    parameter->setValue (0.8f);
    EXPECT_EQ (parameter->getValue(), 0.0f);
    EXPECT_EQ (parameter->getName (100), "Parameter 0");
    EXPECT_TRUE (parameter->getText (0.5f, 100).isEmpty());
    EXPECT_EQ (ChameleonAudioProcessor::getParameterNameFor (7), "Parameter 7");
    EXPECT_EQ (block.getNumPrograms(), 1);
    EXPECT_EQ (block.getProgramName (0), "Main");
}

TEST (ChameleonAudioProcessorTest, PinsAreNumberedFromOneAndNeverPaired)
{
    juce::AudioProcessor::BusesLayout stereoLayout;
    stereoLayout.inputBuses = { juce::AudioChannelSet::stereo() };
    stereoLayout.outputBuses = { juce::AudioChannelSet::stereo(), juce::AudioChannelSet::stereo() };

    ChameleonAudioProcessor withoutLayout ("Gone", missingPlugin (2, 3), false);
    // The description says 2 outputs but the layout has two stereo buses, so this block has 4
    // output pins.
    ChameleonAudioProcessor withLayout ("Gone", missingPlugin (2, 2), false, stereoLayout);

    for (auto* block : { &withoutLayout, &withLayout })
    {
        SCOPED_TRACE (block->storesBusLayout ? "with a stored layout" : "without a layout");

        for (int channel = 0; channel < block->getTotalNumInputChannels(); ++channel)
        {
            // Channels count from 0 and names from 1, so channel 0 is "1".
            EXPECT_EQ (block->getInputChannelName (channel), juce::String (channel + 1));
            EXPECT_FALSE (block->isInputChannelStereoPair (channel));
        }

        for (int channel = 0; channel < block->getTotalNumOutputChannels(); ++channel)
        {
            EXPECT_EQ (block->getOutputChannelName (channel), juce::String (channel + 1));
            EXPECT_FALSE (block->isOutputChannelStereoPair (channel));
        }
    }

    // Channel 3 is the second channel of the second output bus: the numbers run on across buses
    // and do not restart at each one.
    EXPECT_EQ (withLayout.getOutputChannelName (3), "4");
}

TEST (ChameleonAudioProcessorTest, EditorNamesTheMissingPluginAndItsMaker)
{
    ChameleonAudioProcessor block ("Gone", missingPlugin (0, 2), false);
    // The caller owns the editor. It is declared after the block so that it is destroyed first,
    // while its processor still exists.
    std::unique_ptr<juce::AudioProcessorEditor> editor (block.createEditorIfNeeded());
    auto* chameleonEditor = dynamic_cast<ChameleonEditor*> (editor.get());
    ASSERT_NE (chameleonEditor, nullptr);

    EXPECT_EQ (chameleonEditor->getInfoText(), "Name: \t\tGone Synth\nCompany: \tDeparted");
    EXPECT_EQ (editor->getWidth(), 450);
    EXPECT_EQ (editor->getHeight(), 300);

    // Painting only has to run through here; the pixels are checked in the next test.
    juce::Image image (juce::Image::ARGB, 450, 300, true);
    juce::Graphics g (image);
    editor->paintEntireComponent (g, false);
    // Tells the block that its editor is going before the unique_ptr deletes it at the end of the
    // test.
    block.editorBeingDeleted (editor.get());
}

TEST (ChameleonAudioProcessorTest, EditorTilesTheThemesEditorTextureAsTheOtherBlockEditorsDo)
{
    DefaultLookAndFeel theme;
    juce::LookAndFeel::setDefaultLookAndFeel (&theme);
    // The tiles start at the editor's top left corner, so a point at x = texture width + 7 has to
    // show column 7 of the texture. An invalid image would have no width to take the remainder by,
    // hence the assertion.
    const auto texture = theme.getEditorBackgroundImage();
    ASSERT_TRUE (texture.isValid());

    ChameleonAudioProcessor block ("Gone", missingPlugin (2, 2), false);
    std::unique_ptr<juce::AudioProcessorEditor> editor (block.createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    juce::Image image (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true);
    {
        // The Graphics goes out of scope before the pixels are read, so that whatever it still
        // holds back has reached the image.
        juce::Graphics g (image);
        editor->paintEntireComponent (g, false);
    }

    // Below the labels nothing but the background is painted.
    for (const auto& at : { juce::Point<int> (0, 290), juce::Point<int> (123, 285), juce::Point<int> (449, 299),
                            juce::Point<int> (texture.getWidth() + 7, 294) })
        EXPECT_EQ (image.getPixelAt (at.x, at.y), texture.getPixelAt (at.x % texture.getWidth(), at.y % texture.getHeight()))
            << at.toString();

    // The editor goes first, then the default is reset, and only then does theme leave its scope;
    // otherwise the global default would point to a destroyed object.
    editor.reset();
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}

} // namespace
} // namespace vux
