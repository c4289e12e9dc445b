/*
 * Builds and runs a gain slider, meter, signal light and number label for each device channel, in
 * two parallel sets for inputs and outputs. createChannelStrips makes the strips unbound;
 * bindToRackSpace then points the sliders at a rackspace, and a deletion callback releases it
 * before it goes away. Clicks on the labels look up the current rackspace's block afresh instead
 * of using that binding. Levels come in through feed, while paging and collapsing change state
 * that layOutStrips turns into bounds and visibility when resized() runs.
 */
#include "ui/window/MainPanelBottomControls.h"

#include "app/AppSettings.h"
#include "app/EmbeddedAssets.h"
#include "app/Globals.h"
#include "app/StretchedImage.h"
#include "document/RackSpaceManager.h"
#include "document/RackSpace.h"
#include "internal/audio/IOAudioProcessor.h"
#include "ui/common/ActivityIndicatorComponent.h"
#include "widgets/MeterComponent.h"
#include "widgets/VuxRackSlider.h"

#include <cmath>

namespace vux
{

namespace
{
/** +6 dB: the top of the input gain range. */
const double unityGainFactor = std::pow (10.0, 6.0 / 20.0);

// Puts each character on its own line, so "OUT" becomes O, U and T stacked and suits the 12 pixel
// wide label of the expanded panel.
juce::String verticalText (const juce::String& text)
{
    juce::StringArray letters;

    for (auto c : text)
        letters.add (juce::String::charToString (c));

    return letters.joinIntoString ("\n");
}
} // namespace

//==============================================================================
/** A channel's number: a click mutes or unmutes it, a double click sets every channel of the
    block to the opposite of this channel's state. */
class MainPanel::BottomPanelControls::ChannelNumberLabel final : public juce::Label
{
public:
    // channelNumber counts from 1 and is both the text shown and the number handed to the block's
    // mute calls. The manager is held by reference, so it must outlive the label.
    ChannelNumberLabel (RackSpaceManager& showToMute, int channelNumber, bool input, juce::Colour background)
        : juce::Label ({}, juce::String (channelNumber)), show (showToMute), channel (channelNumber), isInput (input)
    {
        setFont (juce::Font (11.0f));
        setJustificationType (juce::Justification::centred);
        setColour (backgroundColourId, background);
        setColour (outlineColourId, juce::Colours::grey);
        setColour (textColourId, juce::Colours::whitesmoke.darker());
        setTooltip ("Click to mute/unmute, double click to mute/unmute all channels");
        setMinimumHorizontalScale (0.5f);
    }

    // A double click first arrives as two presses, so this toggles twice and the channel is back
    // in its old state before mouseDoubleClick runs. The label's colour isn't set here;
    // updateMuteStates does that.
    void mouseDown (const juce::MouseEvent&) override
    {
        if (auto* block = findBlock (show, isInput))
            block->setChannelMuted (channel, ! block->isChannelMuted (channel));
    }

    // With channel 3 unmuted, the first press mutes it, the second unmutes it, and then this mutes
    // the whole block. The two toggles cancel out, which is why isChannelMuted gives the state
    // from before the double click.
    void mouseDoubleClick (const juce::MouseEvent&) override
    {
        if (auto* block = findBlock (show, isInput))
            block->setAllChannelsMuted (! block->isChannelMuted (channel));
    }

    RackSpaceManager& show;
    const int channel;
    const bool isInput;
};

/** "IN" or "OUT": a click resets every gain of the block to 0 dB. */
class MainPanel::BottomPanelControls::IOLabel final : public juce::Label
{
public:
    IOLabel (RackSpaceManager& showToReset, bool input)
        : juce::Label (input ? "lblIN" : "lblOUT", input ? "IN" : "OUT"), show (showToReset), isInput (input)
    {
        setFont (juce::Font (9.0f));
        setJustificationType (juce::Justification::centred);
        setColour (backgroundColourId, juce::Colours::darkgrey.darker());
        setColour (outlineColourId, juce::Colours::grey);
        setColour (textColourId, juce::Colours::whitesmoke);
        setTooltip ("Click to reset to 0dB");
    }

    void mouseDown (const juce::MouseEvent&) override
    {
        if (auto* block = findBlock (show, isInput))
        {
            // Channel -1 addresses the whole block, and the gain is a linear factor, so 1.0 is 0
            // dB. The show is marked as changed only if there was a block to reset.
            block->setGain (-1, 1.0f);
            show.markChanged();
        }
    }

    RackSpaceManager& show;
    const bool isInput;
};

/** The four parts of every strip of one direction, index 0 = channel 1. */
struct MainPanel::BottomPanelControls::Strips
{
    // The arrays run in parallel and own their components: buildStrips adds one entry to each per
    // channel, so an index or count taken from one holds for all four.
    juce::OwnedArray<MeterComponent> meters;
    juce::OwnedArray<VuxRackSlider> sliders;
    juce::OwnedArray<ActivityIndicatorComponent> lights;
    juce::OwnedArray<ChannelNumberLabel> numbers;

    int size() const noexcept { return sliders.size(); }

    void clear()
    {
        // The sliders go first: they are bound to the blocks, the others are plain.
        sliders.clear();
        meters.clear();
        lights.clear();
        numbers.clear();
    }
};

//==============================================================================
MainPanel::BottomPanelControls::BottomPanelControls (MainPanel& ownerPanel)
    : owner (ownerPanel),
      bottomTile (EmbeddedAssets::getImage ("panel_bottom_tile.png")),
      frameImage (EmbeddedAssets::getImage ("panel_frame.png")),
      collapsed (ownerPanel.getServices().settings.userSettings->getBoolValue ("bottomCollapsed", false)),
      inputs (std::make_unique<Strips>()),
      outputs (std::make_unique<Strips>())
{
    setName ("pnlBottom");

    auto& show = owner.getServices().show;
    lblOUT = std::make_unique<IOLabel> (show, false);
    lblIN = std::make_unique<IOLabel> (show, true);
    addAndMakeVisible (*lblOUT);
    addAndMakeVisible (*lblIN);

    const auto up = EmbeddedAssets::getImage ("page_up.png");
    const auto down = EmbeddedAssets::getImage ("page_down.png");

    for (auto* button : { &btnInputUp, &btnInputDown, &btnOutputUp, &btnOutputDown })
    {
        const auto isUp = button == &btnInputUp || button == &btnOutputUp;
        const auto& picture = isUp ? up : down;
        button->setImages (false, true, true, picture, 1.0f, {}, picture, 1.0f, juce::Colours::white.withAlpha (0.15f),
                           picture, 0.8f, {});
        button->setTooltip (isUp ? "Previous channel group" : "Next channel group");
        button->addListener (this);
        // Added hidden: buildStrips shows a direction's pair only when it has more channels than
        // one group holds.
        addChildComponent (button);
    }

    // Both labels and both Strips have to exist by now, because this call and resized() use them
    // without a null check.
    updateIOLabelTexts();
    createChannelStrips();
    RackSpace::addDeletionListener (this);
}

MainPanel::BottomPanelControls::~BottomPanelControls()
{
    // Unregistered first, so that no deletion callback reaches the panel while its strips are torn
    // down.
    RackSpace::removeDeletionListener (this);
    clearChannelStrips();
}

// Runs before the rackspace is gone, so uid can still be read through boundRackSpace. The deletion
// of a rackspace other than the bound one changes nothing here.
void MainPanel::BottomPanelControls::rackSpaceAboutToBeDeleted (const juce::String& rackSpaceUid)
{
    // The sliders let go of the rackspace's blocks while they still exist.
    if (boundRackSpace != nullptr && boundRackSpace->uid == rackSpaceUid)
        unbindSliders();
}

// Leaves the strips in place, with sliders that have no target. Node id and parameter index aren't
// reset; bindToRackSpace sets them again together with the rackspace.
void MainPanel::BottomPanelControls::unbindSliders()
{
    for (auto* strips : { inputs.get(), outputs.get() })
        for (auto* slider : strips->sliders)
            slider->setRackSpace (nullptr);

    boundRackSpace = nullptr;
}

// Asked anew at each click, so the labels follow a change of rackspace without being rebound.
// Gives null when there is no current rackspace, so callers have to check.
IOAudioProcessor* MainPanel::BottomPanelControls::findBlock (const RackSpaceManager& show, bool isInput)
{
    if (auto* rackSpace = show.getCurrentRackSpace (false))
        return isInput ? rackSpace->getAudioInput() : rackSpace->getAudioOutput();

    return nullptr;
}

// Inverts a linear scale, gain = factor * position / 100. With a factor of about 1.995, unity lies
// at 100 / 1.995, about 50.1.
double MainPanel::BottomPanelControls::inputUnityPosition()
{
    return 100.0 / unityGainFactor;
}

// Inverts a power curve, gain = factor * (position / 100) ^ factor. For a gain of 1 that gives 100
// * 0.501 ^ 0.501, about 70.7, so unity sits higher than on the input sliders.
double MainPanel::BottomPanelControls::outputUnityPosition()
{
    return 100.0 * std::pow (1.0 / unityGainFactor, 1.0 / unityGainFactor);
}

int MainPanel::BottomPanelControls::getNumStrips (bool isInput) const noexcept
{
    return (isInput ? inputs : outputs)->size();
}

// OwnedArray's operator[] checks the range, so an index without a strip gives null. The getters
// for meters, lights and numbers work alike.
VuxRackSlider* MainPanel::BottomPanelControls::getSlider (bool isInput, int index) const
{
    return (isInput ? inputs : outputs)->sliders[index];
}

MeterComponent* MainPanel::BottomPanelControls::getMeter (bool isInput, int index) const
{
    return (isInput ? inputs : outputs)->meters[index];
}

ActivityIndicatorComponent* MainPanel::BottomPanelControls::getLight (bool isInput, int index) const
{
    return (isInput ? inputs : outputs)->lights[index];
}

juce::Label* MainPanel::BottomPanelControls::getChannelNumber (bool isInput, int index) const
{
    return (isInput ? inputs : outputs)->numbers[index];
}

juce::Button& MainPanel::BottomPanelControls::getPagingButton (bool isInput, bool up) noexcept
{
    if (isInput)
        return up ? btnInputUp : btnInputDown;

    return up ? btnOutputUp : btnOutputDown;
}

juce::Label& MainPanel::BottomPanelControls::getIOLabel (bool isInput) noexcept
{
    return isInput ? *lblIN : *lblOUT;
}

//==============================================================================
void MainPanel::BottomPanelControls::clearChannelStrips()
{
    for (auto* button : { &btnInputUp, &btnInputDown, &btnOutputUp, &btnOutputDown })
        button->setVisible (false);

    // Deleting a JUCE component also takes it off its parent, so no removeChildComponent calls are
    // needed.
    inputs->clear();
    outputs->clear();
    // The sliders that used the binding are gone, and strips built later start unbound.
    boundRackSpace = nullptr;
}

// Appends to strips, which must be empty on entry for index i to mean channel i + 1. The paging
// state set at the end also assumes that the caller has put the first shown index at 0.
void MainPanel::BottomPanelControls::buildStrips (Strips& strips, bool isInput, int count)
{
    for (int n = 1; n <= count; ++n)
    {
        // With a group of 16, channel 16 (index 15) starts visible and channel 17 hidden.
        // layOutStrips decides again on each layout.
        const auto shown = n - 1 < groupSize;
        const auto prefix = "Channel " + juce::String (n);

        auto* slider = strips.sliders.add (std::make_unique<VuxRackSlider> (nullptr, 3));
        slider->setCaptionVisible (false);

        // Of the parts VuxRackSlider brings along, only the inner slider stays visible; the strip
        // has its own number label.
        for (auto* child : slider->getChildren())
            child->setVisible (child == &slider->getSlider());

        slider->setTooltip (prefix + (isInput ? " input gain" : " volume"));
        slider->getSlider().setDoubleClickReturnValue (true, isInput ? inputUnityPosition() : outputUnityPosition());

        auto* meter = strips.meters.add (std::make_unique<MeterComponent> (MeterComponent::vertical, 0, juce::Colour (0xffff4500),
                                                                           juce::Colour (0xff555555), MeterComponent::defaultMidPoint));
        meter->setTooltip (prefix + (isInput ? " input level" : " output level"));

        auto* light = strips.lights.add (std::make_unique<ActivityIndicatorComponent> (juce::Colours::limegreen,
                                                                                      juce::Colours::darkgrey.darker (0.65f),
                                                                                      juce::Colours::grey));
        auto* number = strips.numbers.add (std::make_unique<ChannelNumberLabel> (owner.getServices().show, n, isInput, normalColour));

        // The casts give the braced list one element type, which can't be deduced from four
        // different pointer types.
        for (juce::Component* part : { (juce::Component*) slider, (juce::Component*) meter, (juce::Component*) light,
                                       (juce::Component*) number })
        {
            addChildComponent (part);
            part->setVisible (shown);
        }
    }

    auto& up = getPagingButton (isInput, true);
    auto& down = getPagingButton (isInput, false);
    up.setVisible (count > groupSize);
    down.setVisible (count > groupSize);
    // A fresh set starts at the first group, so there is nothing to go back to.
    up.setEnabled (false);
    down.setEnabled (count > groupSize);
}

// Can be called again when the channel count changes, since the old strips are dropped first.
// Afterwards the sliders have no rackspace, so bindToRackSpace has to follow before they control
// anything.
void MainPanel::BottomPanelControls::createChannelStrips()
{
    clearChannelStrips();
    auto& globals = owner.getServices().globals;

    firstInput = 0;
    buildStrips (*inputs, true, globals.getNumInputChannels());
    firstOutput = 0;
    buildStrips (*outputs, false, globals.getNumOutputChannels());

    // While the panel has no size, as during construction, there is nothing to lay out; JUCE calls
    // resized() once it gets one.
    if (isShowing() || ! getBounds().isEmpty())
        resized();

    updateMuteStates();
}

// Keeps a plain pointer without owning the rackspace; rackSpaceAboutToBeDeleted is what stops it
// from dangling. Binding another rackspace replaces the target of each slider, so no unbinding is
// needed in between.
void MainPanel::BottomPanelControls::bindToRackSpace (RackSpace& rackSpace)
{
    auto* output = rackSpace.getAudioOutput();
    boundRackSpace = &rackSpace;

    for (int i = 0; i < outputs->size(); ++i)
    {
        auto* slider = outputs->sliders[i];
        slider->setRackSpace (&rackSpace);
        slider->setNodeId ((int) rackSpace.getAudioOutputNodeId());
        slider->setParamIndex (i + 1);

        // Without an output block the name is empty and the tooltip is just " volume". Input
        // strips keep the numbered tooltips from buildStrips.
        const auto name = output != nullptr ? output->getChannelName (i) : juce::String();
        slider->setTooltip (name + " volume");
        outputs->meters[i]->setTooltip (name + " output level");
    }

    for (int i = 0; i < inputs->size(); ++i)
    {
        auto* slider = inputs->sliders[i];
        slider->setRackSpace (&rackSpace);
        slider->setNodeId ((int) rackSpace.getAudioInputNodeId());
        slider->setParamIndex (i + 1);
    }

    // This reads the show's current rackspace, not the argument, so the colours belong to the
    // bound rackspace only if it is already the current one.
    updateMuteStates();
}

void MainPanel::BottomPanelControls::updateMuteStates()
{
    auto* rackSpace = owner.getServices().show.getCurrentRackSpace (false);

    // Without a current rackspace the numbers keep their last colours. If only the block is
    // missing, they are coloured as unmuted.
    if (rackSpace == nullptr)
        return;

    for (auto* strips : { inputs.get(), outputs.get() })
    {
        auto* block = strips == inputs.get() ? rackSpace->getAudioInput() : rackSpace->getAudioOutput();

        for (auto* number : strips->numbers)
        {
            const auto muted = block != nullptr && block->isChannelMuted (number->channel);
            number->setColour (juce::Label::backgroundColourId, muted ? mutedColour : normalColour);
        }
    }
}

//==============================================================================
void MainPanel::BottomPanelControls::feed (Strips& strips, const juce::Array<float>& levels, bool roundToHundredths)
{
    for (int i = 0; i < strips.size(); ++i)
    {
        // When levels has fewer entries than there are strips, the rest read as silence, so no old
        // value stays on their meters.
        const auto level = i < levels.size() ? levels.getUnchecked (i) : 0.0f;

        // Collapsed meters are hidden and get no levels, but strips on pages out of view are still
        // fed.
        if (! collapsed)
        {
            auto x = level;

            if (roundToHundredths)
                x = (float) std::round (x * 100.0f) / 100.0f;

            // The meter shows the level on its own curved scale: the level goes in uncurved.
            strips.meters.getUnchecked (i)->setLevel (juce::jlimit (-1.0f, 1.0f, x));
        }

        // Tests the unrounded level: an input at 0.004 becomes 0.00 on the meter, yet it is above
        // 0.001 and still flashes the light.
        if (level > signalThreshold)
            strips.lights.getUnchecked (i)->flash();
    }
}

void MainPanel::BottomPanelControls::updateOutputMeters (const juce::Array<float>& levels)
{
    feed (*outputs, levels, false);
}

// Inputs are rounded to two decimals for the meter, so 0.126 goes in as 0.13; outputs go in as
// they come.
void MainPanel::BottomPanelControls::updateInputMeters (const juce::Array<float>& levels)
{
    feed (*inputs, levels, true);
}

//==============================================================================
void MainPanel::BottomPanelControls::setCollapsed (bool shouldCollapse)
{
    // Only the flag and the label texts change here. The strips keep their old bounds and
    // visibility until resized() next runs.
    collapsed = shouldCollapse;
    updateIOLabelTexts();
}

void MainPanel::BottomPanelControls::updateIOLabelTexts()
{
    lblIN->setText (collapsed ? "IN" : verticalText ("IN"), juce::dontSendNotification);
    lblOUT->setText (collapsed ? "OUT" : verticalText ("OUT"), juce::dontSendNotification);
}

void MainPanel::BottomPanelControls::buttonClicked (juce::Button* button)
{
    if (button == &btnInputUp || button == &btnInputDown)
        page (true, button == &btnInputUp);
    else if (button == &btnOutputUp || button == &btnOutputDown)
        page (false, button == &btnOutputUp);
}

// The first shown index moves in steps of 16 and stays a multiple of it. With 40 channels it goes
// 0, 16, 32 and stops there, since 32 + 16 is past 40; the last page then shows 8 strips.
void MainPanel::BottomPanelControls::page (bool isInput, bool up)
{
    auto& first = isInput ? firstInput : firstOutput;
    const auto count = getNumStrips (isInput);

    if (up)
    {
        if (first <= 0)
            return;

        first = juce::jmax (0, first - groupSize);
    }
    else
    {
        if (first + groupSize >= count)
            return;

        first += groupSize;
    }

    getPagingButton (isInput, true).setEnabled (first > 0);
    getPagingButton (isInput, false).setEnabled (first + groupSize < count);
    // Called directly because the panel's size is unchanged, so JUCE wouldn't call it.
    resized();
}

void MainPanel::BottomPanelControls::layOutStrips (Strips& strips, bool isInput)
{
    const auto first = isInput ? firstInput : firstOutput;
    const auto w = getWidth(), h = getHeight();
    // The number of columns in use: 40 strips with first at 32 give 8. The output columns and the
    // paging buttons are placed by it.
    const auto shownCount = juce::jlimit (0, groupSize, strips.size() - first);

    for (int i = 0; i < strips.size(); ++i)
    {
        // Column within the page, negative for strips on earlier pages. With a width of 800 and 2
        // outputs, slot 0 starts at 800 - 25 - 48 = 727 and slot 1 at 751, so channels still run
        // from left to right.
        const auto slot = i - first;
        const auto shown = slot >= 0 && slot < groupSize;
        auto* slider = strips.sliders.getUnchecked (i);
        auto* meter = strips.meters.getUnchecked (i);
        auto* light = strips.lights.getUnchecked (i);
        auto* number = strips.numbers.getUnchecked (i);

        // Inputs run from the left, outputs end 25 pixels before the right edge.
        const auto x = isInput ? 25 + slot * 24 : w - 25 - (shownCount - slot) * 24;

        // Set for strips off the page too, which hides those that were shown before paging.
        slider->setVisible (shown && ! collapsed);
        meter->setVisible (shown && ! collapsed);
        light->setVisible (shown);
        number->setVisible (shown);

        if (! shown)
            continue;

        if (collapsed)
        {
            number->setBounds (x, h - 12, 18, 10);
            light->setBounds (x, 16, 18, 4);
            continue;
        }

        // At a height of 150 the slider spans 22 to 122, the light 124 to 128 and the number 134
        // to 144. A panel lower than 50 pixels gets a slider height of 0 instead of a negative
        // one.
        const auto sliderHeight = juce::jmax (0, h - 28 - 22);
        slider->setBounds (x, 22, 16, sliderHeight);
        meter->setBounds (x + 17, 22, 2, sliderHeight);
        meter->createImages();
        light->setBounds (x + 17, 22 + sliderHeight + 2, 2, 4);
        number->setBounds (x, h - 16, 18, 10);
    }

    auto& up = getPagingButton (isInput, true);
    auto& down = getPagingButton (isInput, false);
    const auto size = collapsed ? 18 : 24;
    // The buttons sit on the inner side of the strips and move with a partly filled page: for
    // inputs x is 415 with 16 columns and 223 with 8. For outputs, the 30 is a 24 pixel button
    // plus a 6 pixel gap.
    const auto pagingX = isInput ? 25 + shownCount * 24 + 6 : w - 25 - shownCount * 24 - 30;

    if (collapsed)
    {
        // Side by side the pair is 18 + 2 + 18 = 38 pixels wide. Moving the output pair 12 further
        // left makes it end 4 pixels before the first output strip.
        up.setBounds (isInput ? pagingX : pagingX - 12, 2, size, size);
        down.setBounds (up.getRight() + 2, 2, size, size);
    }
    else
    {
        up.setBounds (pagingX, 32, size, size);
        down.setBounds (pagingX, 32 + size, size, size);
    }
}

void MainPanel::BottomPanelControls::resized()
{
    const auto w = getWidth(), h = getHeight();

    if (collapsed)
    {
        // In both states the labels stay within the 25 pixel margins that layOutStrips leaves free
        // at the two ends.
        lblIN->setBounds (0, 2, 24, h - 4);
        lblOUT->setBounds (w - 24, 2, 24, h - 4);
    }
    else
    {
        lblIN->setBounds (4, h - 52, 12, 40);
        lblOUT->setBounds (w - 16, h - 52, 12, 40);
    }

    layOutStrips (*inputs, true);
    layOutStrips (*outputs, false);
}

void MainPanel::BottomPanelControls::paint (juce::Graphics& g)
{
    // The black base shows when the tile image is missing or has transparent parts.
    g.fillAll (juce::Colours::black);

    if (bottomTile.isValid())
    {
        // Moving the anchor back by the panel's own x lines the pattern up with the parent's left
        // edge, wherever the panel sits.
        g.setTiledImageFill (bottomTile, -getX(), 0, 1.0f);
        g.fillAll();
    }

    if (! collapsed)
        drawStretchedImage (g, frameImage, 0, 10, getWidth(), getHeight() - 22, 15, 15);
}

} // namespace vux
