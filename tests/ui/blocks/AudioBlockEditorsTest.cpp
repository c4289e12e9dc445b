// The editors of the audio input and output blocks, the pitch detector and the gain block:
// their sizes and layouts, the controls bound straight to the block, and the refreshes the
// block posts to them (none reaches an editor that has gone).
#include "app/Globals.h"
#include "internal/audio/GainControlAudioProcessor.h"
#include "ui/blocks/GainControlEditor.h"
#include "internal/audio/GainLaw.h"
#include "internal/audio/IOAudioProcessor.h"
#include "ui/blocks/IOAudioProcessorEditor.h"
#include "internal/audio/PitchDetectorAudioProcessor.h"
#include "ui/blocks/PitchDetectorEditor.h"
#include "support/MessageLoop.h"
#include "widgets/VuxRackKnob.h"
#include "widgets/VuxRackMeter.h"
#include "widgets/VuxRackSlider.h"

#include <gtest/gtest.h>

namespace vux
{
namespace
{
// Asks the block for its editor and hands ownership to the caller. A block without an editor fails
// the check, and an editor of another type comes back as null, which most tests assert on before
// using it. JUCE returns the editor already open if there is one, so call this once per open
// editor, or two owners would hold the same object. Declare the result after the block: locals are
// destroyed in reverse order, and the editor has to go before its processor.
template <typename EditorType>
std::unique_ptr<EditorType> openEditor (juce::AudioProcessor& block)
{
    EXPECT_TRUE (block.hasEditor());
    return std::unique_ptr<EditorType> (dynamic_cast<EditorType*> (block.createEditorIfNeeded()));
}

// Gives the tests a two-in, two-out channel count held in the Globals singleton. The constructor
// runs before the test body, so a block built there already finds both channels.
struct TwoChannelDevice : ::testing::Test
{
    TwoChannelDevice()  { Globals::getInstance().setVirtualChannels (2, 2, false); }
    // The counts live in a process-wide object, so they go back to zero or they would carry over
    // into later tests.
    ~TwoChannelDevice() override { Globals::getInstance().setVirtualChannels (0, 0, false); }
};

// Pins the layout in pixels. The second slider sits 37 to the right of the first (5 to 42), and
// two such steps make the width of 74; the height is 150 plus a margin of 5 above and below.
TEST_F (TwoChannelDevice, IOEditorHasASliderAndAMeterPerChannel)
{
    IOAudioProcessor output (IOAudioProcessor::outputBlock, nullptr, Globals::getInstance());
    auto editor = openEditor<IOAudioProcessorEditor> (output);
    ASSERT_NE (editor, nullptr);

    EXPECT_EQ (editor->getWidth(), 74);
    EXPECT_EQ (editor->getHeight(), 160);
    // An assertion, because the lines below index both sliders.
    ASSERT_EQ (editor->getNumSliders(), 2);
    EXPECT_EQ (editor->getSlider (0)->getBounds(), juce::Rectangle<int> (5, 5, 24, 150));
    EXPECT_EQ (editor->getMeter (0)->getBounds(), juce::Rectangle<int> (25, 5, 13, 150));
    EXPECT_EQ (editor->getSlider (1)->getBounds(), juce::Rectangle<int> (42, 5, 24, 150));
    // Captions count from one while the accessors count from zero, so slider 1 reads "2".
    EXPECT_EQ (editor->getSlider (1)->getCaption(), "2");

    // A double-click returns a slider to 0 dB.
    auto& inner = editor->getSlider (0)->getSlider();
    EXPECT_TRUE (inner.isDoubleClickReturnEnabled());
    // The inner slider runs at 100 times the parameter, hence the factor; a gain of 1.0 is 0 dB.
    EXPECT_NEAR (inner.getDoubleClickReturnValue(), 100.0 * GainLaw::gainToParameter (1.0f), 1.0e-4);

    // Moving the slider writes the channel's gain.
    inner.setValue (100.0, juce::sendNotificationSync);
    // The synchronous notification has reached the block by the time setValue returns, so no
    // message loop is needed. Slider 100 is parameter 1.0, the top of the gain law, and channel 1
    // keeps its gain of 1.0.
    EXPECT_EQ (output.getGain (0), GainLaw::maxGain);
    EXPECT_EQ (output.getGain (1), 1.0f);
}

// Covers the direction from block to editor, for a gain set through setGain and for one set as a
// parameter.
TEST_F (TwoChannelDevice, IOEditorFollowsGainsSetElsewhere)
{
    IOAudioProcessor input (IOAudioProcessor::inputBlock, nullptr, Globals::getInstance());
    auto editor = openEditor<IOAudioProcessorEditor> (input);
    ASSERT_NE (editor, nullptr);

    input.setGain (1, 0.5f);
    // setGain takes a linear gain, while the slider shows the parameter, which is the gain divided
    // by maxGain. The message loop has to run before the slider can be expected to move.
    ASSERT_TRUE (test::dispatchUntil ([&] { return std::abs (editor->getSlider (1)->getValue() - 0.5f / GainLaw::maxGain) < 1.0e-4f; }));

    // From another thread the refresh is posted, and a restored state is shown as well.
    std::thread ([&] { input.setParameterValue (2, 0.25f); }).join();
    // Gain parameters are numbered one above their channel: parameter 2 moves slider 1, and slider
    // 0 is compared with parameter 1 below. The join only ensures that the write is done; the
    // slider still waits for the message loop.
    EXPECT_TRUE (test::dispatchUntil ([&] { return std::abs (editor->getSlider (1)->getValue() - 0.25f) < 1.0e-4f; }));
    EXPECT_EQ (editor->getSlider (0)->getValue(), input.getParameterValue (1)) << "the other slider stays";
}

// Follows one peak from processBlock to two independent readers, the editor's meters and
// takeChannelPeak.
TEST_F (TwoChannelDevice, IOEditorMetersShowTheLevelsWithoutTakingThemFromTheMainWindow)
{
    IOAudioProcessor output (IOAudioProcessor::outputBlock, nullptr, Globals::getInstance());
    output.prepareToPlay (48000.0, 256);
    auto editor = openEditor<IOAudioProcessorEditor> (output);

    juce::AudioBuffer<float> buffer (2, 256);
    buffer.clear();
    // One non-zero sample on channel 1 is enough for a peak, and the silent channel 0 shows that
    // the channels are kept apart.
    buffer.setSample (1, 10, 0.5f);
    juce::MidiBuffer midi;
    output.processBlock (buffer, midi);

    // Called directly, so that the test decides exactly when the editor takes its peak.
    editor->updateMeters();
    EXPECT_EQ (editor->getMeter (0)->getValue(), 0.0f);
    const auto shown = editor->getMeter (1)->getValue();
    EXPECT_GT (shown, 0.0f);
    // Had the editor's read cleared a shared peak, this would return zero instead of the value
    // just shown.
    EXPECT_EQ (output.takeChannelPeak (1), shown) << "the main window's meters still see the peak";

    editor->updateMeters();
    // No block was processed between the two updates, so the peak taken by the first one is gone
    // and the meter falls to zero.
    EXPECT_EQ (editor->getMeter (1)->getValue(), 0.0f) << "each reader takes its own peak";
}

// The order is the point: change a parameter while the editor is open, delete the editor, and only
// then run the message loop. The message is delivered with its target gone, so it must not reach
// the editor through a stale pointer.
TEST_F (TwoChannelDevice, ARefreshPostedForAClosedEditorDoesNothing)
{
    IOAudioProcessor output (IOAudioProcessor::outputBlock, nullptr, Globals::getInstance());
    auto editor = openEditor<IOAudioProcessorEditor> (output);
    output.setParameterValue (1, 0.3f);
    editor.reset();
    // Deleting the editor also has to clear the block's record of it, or the next
    // createEditorIfNeeded would return a dangling pointer.
    EXPECT_EQ (output.getActiveEditor(), nullptr);
    EXPECT_FALSE (output.isEditorOpen());
    test::runPendingMessages();

    // A refresh posted for a block that is gone does nothing either.
    auto doomed = std::make_unique<GainControlAudioProcessor> (GainControlAudioProcessor::stereo, Globals::getInstance().getActionBroadcaster());
    auto gainEditor = openEditor<GainControlEditor> (*doomed);
    doomed->setParameterValue (0, 0.2f);
    // The editor goes first because it refers to the block. The message loop runs after both are
    // gone, so the pending refresh has neither to work on.
    gainEditor.reset();
    doomed.reset();
    test::runPendingMessages();
}

TEST (PitchDetectorEditor, IsASmallPanelWithAnUnboundMeter)
{
    PitchDetectorAudioProcessor block;
    auto editor = openEditor<PitchDetectorEditor> (block);
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getWidth(), 100);
    EXPECT_EQ (editor->getHeight(), 150);
    EXPECT_EQ (editor->getMeter().getBounds(), juce::Rectangle<int> (90, 5, 20, 140));
    EXPECT_FALSE (editor->getMeter().isCaptionVisible());
    // A negative index marks a control that is tied to no block parameter.
    EXPECT_LT (editor->getMeter().getParamIndex(), 0) << "bound to no parameter";
}

// One row of the table that drives GainEditorLayout: a block variant and what its editor should
// look like.
struct GainEditorCase
{
    int variant;
    int width;
    // Left empty for mono, where the knob is hidden and the test does not read the caption.
    const char* knobCaption;
};

class GainEditorLayout : public ::testing::TestWithParam<GainEditorCase> {};

// Runs once per row of the table below. The height, the slider and the mute button's vertical
// place are common to the variants; the width, the meters and the knob depend on the variant.
TEST_P (GainEditorLayout, SizesAndControlsPerVariant)
{
    const auto& param = GetParam();
    GainControlAudioProcessor block (param.variant, Globals::getInstance().getActionBroadcaster());
    auto editor = openEditor<GainControlEditor> (block);
    ASSERT_NE (editor, nullptr);

    EXPECT_EQ (editor->getWidth(), param.width);
    EXPECT_EQ (editor->getHeight(), 280);
    EXPECT_EQ (editor->getSlider().getBounds(), juce::Rectangle<int> (20, 5, 60, 245));
    EXPECT_EQ (editor->getMuteButton().getName(), "btnMute");
    EXPECT_EQ (editor->getMuteButton().getButtonText(), "Mute");
    // The button takes nine tenths of the width and is centred with integer halves. For a width of
    // 130 that gives 117 wide at x = 65 - 58 = 7; for 150 it gives 135 wide at x = 75 - 67 = 8.
    const auto buttonWidth = juce::roundToInt (0.9 * param.width);
    EXPECT_EQ (editor->getMuteButton().getBounds(), juce::Rectangle<int> (param.width / 2 - buttonWidth / 2, 255, buttonWidth, 20));

    // The mono variant has no pan or balance and a single meter, so the knob, the second meter and
    // the first meter's caption are all hidden.
    const bool mono = param.variant == GainControlAudioProcessor::mono;
    EXPECT_EQ (editor->getKnob().isVisible(), ! mono);
    EXPECT_EQ (editor->getMeter (1).isVisible(), ! mono);
    EXPECT_EQ (editor->getMeter (0).isCaptionVisible(), ! mono);

    if (mono)
    {
        // Without a knob below it, the meter has the slider's full height of 245; the other
        // variants shorten it to 159.
        EXPECT_EQ (editor->getMeter (0).getBounds(), juce::Rectangle<int> (100, 5, 20, 245));
    }
    else
    {
        EXPECT_EQ (editor->getMeter (0).getBounds(), juce::Rectangle<int> (100, 5, 20, 159));
        EXPECT_EQ (editor->getMeter (1).getBounds(), juce::Rectangle<int> (120, 5, 20, 159));
        EXPECT_EQ (editor->getKnob().getCaption(), param.knobCaption);
        // Centred on x = 120, the line where the two meters meet.
        EXPECT_EQ (editor->getKnob().getBounds().getCentreX(), 120);
        EXPECT_EQ (editor->getKnob().getWidth(), 98);
    }
}

// The same knob is captioned "Pan" when one channel is spread over two and "Balance" when the
// input is already stereo.
INSTANTIATE_TEST_SUITE_P (Variants, GainEditorLayout, ::testing::Values (
    GainEditorCase { GainControlAudioProcessor::mono, 130, "" },
    GainEditorCase { GainControlAudioProcessor::monoToStereo, 150, "Pan" },
    GainEditorCase { GainControlAudioProcessor::stereo, 150, "Balance" }));

TEST (GainControlEditor, MuteFlipsTheMutedParameterAndFollowsIt)
{
    for (const auto variant : { GainControlAudioProcessor::mono, GainControlAudioProcessor::stereo })
    {
        GainControlAudioProcessor block (variant, Globals::getInstance().getActionBroadcaster());
        // The muted parameter's index depends on the variant: it is 1 in mono, so mutedParameter
        // cannot be used for both.
        const auto mutedIndex = variant == GainControlAudioProcessor::mono ? 1 : GainControlAudioProcessor::mutedParameter;
        auto editor = openEditor<GainControlEditor> (block);
        auto& mute = editor->getMuteButton();

        mute.triggerClick();
        // triggerClick only posts the click, so the state is polled while messages run. The
        // assertion stops the test before a second click could start from the wrong state.
        ASSERT_TRUE (test::dispatchUntil ([&] { return mute.getToggleState(); }));
        EXPECT_EQ (block.getParameterValue (mutedIndex), 1.0f);

        mute.triggerClick();
        ASSERT_TRUE (test::dispatchUntil ([&] { return ! mute.getToggleState(); }));
        EXPECT_EQ (block.getParameterValueText (mutedIndex), "Not muted");
    }
}

// Writes two parameters from another thread, then checks the round trip: the controls take the
// values, and taking them does not write anything different to the block.
TEST (GainControlEditor, ShowsParameterChangesFromAnyThread)
{
    GainControlAudioProcessor block (GainControlAudioProcessor::stereo, Globals::getInstance().getActionBroadcaster());
    auto editor = openEditor<GainControlEditor> (block);

    std::thread ([&] {
        block.setParameterValue (GainControlAudioProcessor::gainParameter, 0.25f);
        block.setParameterValue (GainControlAudioProcessor::balanceParameter, 0.75f);
    }).join();

    // Exact comparison works because 0.25 and 0.75, and 25 and 75 on the sliders' scale of 100,
    // have exact binary forms.
    EXPECT_TRUE (test::dispatchUntil ([&] { return editor->getSlider().getValue() == 0.25f && editor->getKnob().getValue() == 0.75f; }));
    EXPECT_EQ (block.getParameterValue (GainControlAudioProcessor::gainParameter), 0.25f) << "shown, not sent back";

    // The knob writes the balance.
    editor->getKnob().getSlider().setValue (20.0, juce::sendNotificationSync);
    // 20 on the knob's scale of 100 is 0.2, which has no exact binary form, hence the tolerance.
    EXPECT_NEAR (block.getParameterValue (GainControlAudioProcessor::balanceParameter), 0.2f, 1.0e-5f);
}

} // namespace
} // namespace vux
