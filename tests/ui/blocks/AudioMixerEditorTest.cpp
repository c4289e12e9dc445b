// The audio mixer's editor: its strips and their controls bound to the block, refreshes from
// other threads, renaming a channel, and the mono/stereo switch, which changes its icon and
// caption only when the current rackspace applied the new layout.
#include "ui/blocks/AudioMixerChannelComponent.h"
#include "ui/blocks/AudioMixerEditor.h"
#include "app/Globals.h"
#include "internal/audio/AudioMixerProcessor.h"
#include "internal/audio/GainLaw.h"
#include "support/MessageLoop.h"
#include "ui/plugin/PluginWindowTestSupport.h"
#include "widgets/VuxRackKnob.h"
#include "widgets/VuxRackLabel.h"
#include "widgets/VuxRackSlider.h"

#include <algorithm>

namespace vux
{
namespace
{
/** A mixer that tells the program's views, as the built-in format's do. */
struct Mixer : AudioMixerProcessor
{
    // Supplies the application's action broadcaster, so that a test only has to choose the
    // variant.
    explicit Mixer (int variant) : AudioMixerProcessor (variant, Globals::getInstance().getActionBroadcaster()) {}
};

// Passes the editor to the caller, or null if it is of another type. As the editor refers to the
// block, it has to be destroyed before it.
std::unique_ptr<AudioMixerEditor> openEditor (Mixer& block)
{
    return std::unique_ptr<AudioMixerEditor> (dynamic_cast<AudioMixerEditor*> (block.createEditorIfNeeded()));
}

// Each strip serves two channels and is 106 wide, so eight channels give four strips and a width
// of 424.
TEST (AudioMixerEditor, EightChannelsGiveFourStripsWithTheirOutputs)
{
    Mixer block (Mixer::eightChannels);
    auto editor = openEditor (block);
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getWidth(), 424);
    EXPECT_EQ (editor->getHeight(), 400);
    ASSERT_EQ (editor->getNumStrips(), 4);
    // Lets anything posted while the editor opened take effect before the strips are read.
    test::runPendingMessages();

    // Strip i covers channels 2i + 1 and 2i + 2, so strip 2 reads "5-6".
    const char* pairs[] = { "1-2", "3-4", "5-6", "7-8" };

    for (int i = 0; i < 4; ++i)
    {
        auto& strip = *editor->getStrip (i);
        EXPECT_EQ (strip.getBounds(), juce::Rectangle<int> (106 * i, 0, 106, 400));
        EXPECT_EQ (strip.lblChannelNumber.getText(), pairs[i]);
        ASSERT_EQ (strip.cbOutputSelection.getNumItems(), 4);
        EXPECT_EQ (strip.cbOutputSelection.getItemText (3), "Output 7-8");
        // Every strip starts on the first output pair, not on the pair of its own number.
        EXPECT_EQ (strip.cbOutputSelection.getText(), "Output 1-2");
        EXPECT_EQ (strip.knobBalance->getCaptionTemplate(), AudioMixerChannelComponent::balanceCaption());
    }

    auto& strip = *editor->getStrip (1);
    // Bounds inside a strip are relative to the strip, so these numbers do not include its offset
    // of 106.
    EXPECT_EQ (strip.sliderMain->getBounds(), juce::Rectangle<int> (32, 40, 36, 208));
    EXPECT_EQ (strip.knobBalance->getBounds(), juce::Rectangle<int> (12, 280, 82, 82));
    EXPECT_EQ (strip.btnSolo.getBounds(), juce::Rectangle<int> (24, 254, 24, 24));

    // Choosing an output writes the parameter.
    strip.cbOutputSelection.setSelectedItemIndex (2, juce::sendNotificationSync);
    // Item index and output index are the same number; 2 is the third pair. The notification is
    // synchronous, so the block can be read at once.
    EXPECT_EQ (block.getOutputIndex (1), 2);
}

TEST (AudioMixerEditor, SoloTurnsGoldAndFollowsChangesFromAnyThread)
{
    Mixer block (Mixer::eightChannels);
    auto editor = openEditor (block);
    auto& strip = *editor->getStrip (1);
    // Parameters are laid out strip by strip: the index is the strip times parametersPerChannel
    // plus the control's offset. Strip 1 therefore needs parametersPerChannel added once.
    const auto soloIndex = Mixer::parametersPerChannel + Mixer::soloParameter;

    strip.btnSolo.triggerClick();
    // The click is posted, so the button changes only once messages run; asserting it keeps the
    // second click from starting in the wrong state.
    ASSERT_TRUE (test::dispatchUntil ([&] { return strip.btnSolo.getToggleState(); }));
    EXPECT_EQ (block.getParameterValue (soloIndex), 1.0f);
    EXPECT_EQ (strip.btnSolo.findColour (juce::TextButton::buttonOnColourId), juce::Colour (255, 215, 0));

    strip.btnSolo.triggerClick();
    ASSERT_TRUE (test::dispatchUntil ([&] { return ! strip.btnSolo.getToggleState(); }));
    EXPECT_EQ (block.getParameterValue (soloIndex), 0.0f);

    std::thread ([&] {
        block.setParameterValue (soloIndex, 1.0f);
        block.setParameterValue (Mixer::parametersPerChannel + Mixer::volumeParameter, 0.25f);
    }).join();
    // Waits for both values in one condition, since the two writes may be shown by separate
    // refreshes. 0.25 is exact in binary and can be compared directly.
    EXPECT_TRUE (test::dispatchUntil ([&] { return strip.btnSolo.getToggleState() && strip.sliderMain->getValue() == 0.25f; }));

    // The fader writes the volume and returns to unity on a double click.
    strip.sliderMain->getSlider().setValue (100.0, juce::sendNotificationSync);
    // The volume is the first parameter of a strip, so its index needs no further offset. Fader
    // position 100 is parameter 1.0.
    EXPECT_EQ (block.getParameterValue (Mixer::parametersPerChannel), 1.0f);
    EXPECT_NEAR (strip.sliderMain->getSlider().getDoubleClickReturnValue(), 100.0 * GainLaw::gainToParameter (1.0f), 1.0e-4);
}

// Replaces the name dialog with askForName, which edits the name in place and returns whether the
// user accepted it. The new name has to reach the block, the parameter names built from it and the
// label.
TEST (AudioMixerEditor, RenamingAChannelRenamesItsParameters)
{
    Mixer block (Mixer::eightChannels);
    auto editor = openEditor (block);
    auto& strip = *editor->getStrip (2);

    strip.askForName = [] (juce::String& name) { name = "Keys"; return true; };
    // Hands the strip a hand-made double-click (click count 2, no drag), so no real mouse input is
    // needed and the rename is done when the call returns.
    strip.mouseDoubleClick (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                              &strip, &strip, juce::Time(), {}, juce::Time(), 2, false));
    EXPECT_EQ (block.getChannelName (2), "Keys");
    EXPECT_EQ (block.getParameterNameOf (2 * Mixer::parametersPerChannel), "Keys volume");
    EXPECT_EQ (strip.lblChannelName->getShownText(), "Keys");

    // Returning false stands for a cancelled dialog.
    strip.askForName = [] (juce::String&) { return false; };
    strip.mouseDoubleClick (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                              &strip, &strip, juce::Time(), {}, juce::Time(), 2, false));
    EXPECT_EQ (block.getChannelName (2), "Keys") << "a cancelled rename changes nothing";
}

// Saves one mixer's state and loads it into another whose editor is already open. Each moved
// control differs from its default, so a control that missed the refresh is noticed.
TEST (AudioMixerEditor, AnOpenEditorFollowsARestoredState)
{
    // The state of another mixer, every control of its second channel moved.
    Mixer source (Mixer::eightChannels);
    const auto second = Mixer::parametersPerChannel;
    source.setParameterValue (second + Mixer::volumeParameter, 0.25f);
    source.setParameterValue (second + Mixer::balanceParameter, 0.2f);
    source.setParameterValue (second + Mixer::soloParameter, 1.0f);
    source.setParameterValue (second + Mixer::muteParameter, 1.0f);
    // The parameter is normalised over the four outputs, so 1.0 selects the last one, index 3,
    // shown as "Output 7-8".
    source.setParameterValue (second + Mixer::outputParameter, 1.0f);
    source.setChannelName (1, "Keys");
    juce::MemoryBlock state;
    source.getStateInformation (state);

    Mixer block (Mixer::eightChannels);
    auto editor = openEditor (block);
    auto& strip = *editor->getStrip (1);
    test::runPendingMessages();
    // With the opening messages already run, this confirms that the strip starts from the default.
    // What changes afterwards comes from the restored state.
    ASSERT_EQ (strip.cbOutputSelection.getText(), "Output 1-2");

    // As a preset load or an undo does: on the message thread, with the editor open.
    block.setStateInformation (state.getData(), (int) state.getSize());

    // Pairs each check with a name, so that a failure says which control was left behind.
    struct Shown { const char* what; std::function<bool()> check; };
    const Shown shown[] {
        { "volume",  [&] { return strip.sliderMain->getValue() == 0.25f; } },
        { "balance", [&] { return std::abs (strip.knobBalance->getValue() - 0.2f) < 1.0e-6f; } },
        { "solo",    [&] { return strip.btnSolo.getToggleState(); } },
        { "mute",    [&] { return strip.btnMute.getToggleState(); } },
        { "output",  [&] { return strip.cbOutputSelection.getText() == "Output 7-8"; } },
        { "name",    [&] { return strip.lblChannelName->getShownText() == "Keys"; } },
    };

    // The result is ignored on purpose: if the wait runs out, the loop below reports each control
    // that is wrong instead of one general failure.
    test::dispatchUntil ([&] { return std::all_of (std::begin (shown), std::end (shown), [] (auto& s) { return s.check(); }); }, 5000);

    for (const auto& s : shown)
        EXPECT_TRUE (s.check()) << "the open editor does not show the restored " << s.what;

    // Setting the combo box during the refresh must not send a different output back to the block.
    EXPECT_EQ (block.getOutputIndex (1), 3) << "and showing it changed nothing";
}

// The write from another thread leaves a refresh pending, and the editor is deleted before the
// message loop delivers it.
TEST (AudioMixerEditor, ARefreshForAClosedEditorDoesNothing)
{
    Mixer block (Mixer::fourChannels);
    auto editor = openEditor (block);
    // Four channels make two strips: 2 * 106 = 212.
    EXPECT_EQ (editor->getWidth(), 212);
    std::thread ([&] { block.setParameterValue (Mixer::soloParameter, 1.0f); }).join();
    editor.reset();
    test::runPendingMessages();
    EXPECT_EQ (block.getActiveEditor(), nullptr);
}

// Takes addBlock from the plugin window fixture, which puts a block behind a node whose editor
// sits in a window.
struct MixerInAWindow : test::PluginWindowFixture
{
};

// Clicks the same switch on a mixer standing alone and on one added through the fixture. The
// caption has to follow the bus layout actually in force: "balance" for a stereo input, "pan" for
// a mono one.
TEST_F (MixerInAWindow, TheInputSwitchChangesItsLookOnlyWhenTheRackspaceAppliedTheLayout)
{
    // Outside a window nothing is applied, so nothing changes.
    Mixer loose (Mixer::fourChannels);
    auto looseEditor = openEditor (loose);
    auto& looseStrip = *looseEditor->getStrip (0);
    looseStrip.btnInputMode.triggerClick();
    test::runPendingMessages();
    // The true asks for an input bus; bus 0 is the input of strip 0.
    EXPECT_EQ (loose.getBusesLayout().getChannelSet (true, 0), juce::AudioChannelSet::stereo());
    EXPECT_EQ (looseStrip.knobBalance->getCaptionTemplate(), AudioMixerChannelComponent::balanceCaption());
    looseEditor.reset();

    // The block is moved into the node, so from here on it is reached through the node's
    // processor.
    auto* node = addBlock (std::make_unique<Mixer> (Mixer::fourChannels));
    ASSERT_NE (node, nullptr);
    auto* window = PluginWindow::getWindowFor (node, PluginWindow::normal);
    ASSERT_NE (window, nullptr);
    // Takes the window's existing editor as a plain pointer. Wrapping it in openEditor's
    // unique_ptr would delete an editor that the window still uses.
    auto* editor = dynamic_cast<AudioMixerEditor*> (node->getProcessor()->getActiveEditor());
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (window->getKind(), PluginWindow::normal) << "the mixer's own editor, not the generic one";

    auto& strip = *editor->getStrip (0);
    strip.btnInputMode.triggerClick();
    test::runPendingMessages();
    // The click switches the first input from stereo to mono, and the caption may change only
    // along with it.
    EXPECT_EQ (node->getProcessor()->getBusesLayout().getChannelSet (true, 0), juce::AudioChannelSet::mono());
    EXPECT_EQ (strip.knobBalance->getCaptionTemplate(), AudioMixerChannelComponent::panCaption());

    strip.btnInputMode.triggerClick();
    test::runPendingMessages();
    // The second click restores stereo. The strip reference from before the first click is still
    // used, so switching the layout must not rebuild the strips.
    EXPECT_EQ (node->getProcessor()->getBusesLayout().getChannelSet (true, 0), juce::AudioChannelSet::stereo());
    EXPECT_EQ (strip.knobBalance->getCaptionTemplate(), AudioMixerChannelComponent::balanceCaption());
}

} // namespace
} // namespace vux
