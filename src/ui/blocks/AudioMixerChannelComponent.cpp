/*
 * Shows one stereo channel of the mixer block as a strip and sends the user's changes back to it.
 * Volume, balance, meters and name are rack widgets bound to the block; solo, mute and output are
 * plain JUCE controls that write parameters here. In the other direction showParameter, showName
 * and showLevels put values on the strip. The input mode is not a parameter but part of the
 * block's bus layout, so changing it goes through the plug-in window and its rackspace.
 */
#include "ui/blocks/AudioMixerChannelComponent.h"

#include "app/NotificationNames.h"
#include "app/UserDialogs.h"
#include "document/RackSpaceManager.h"
#include "document/RackSpace.h"
#include "internal/audio/AudioMixerProcessor.h"
#include "internal/audio/GainLaw.h"
#include "ui/plugin/PluginWindow.h"
#include "widgets/VuxRackKnob.h"
#include "widgets/VuxRackLabel.h"
#include "widgets/VuxRackMeter.h"
#include "widgets/VuxRackSlider.h"

namespace vux
{

namespace
{
constexpr int stripWidth = 106, stripHeight = 400;

/** The input mode icons: two interlocking rings for stereo, one ring for mono. */
juce::Image makeInputModeIcon (bool mono)
{
    // Starts out fully transparent, so just the rings cover the button's background.
    juce::Image icon (juce::Image::ARGB, 24, 24, true);
    juce::Graphics g (icon);
    g.setColour (juce::Colour (0xfff5f5f5));

    if (mono)
    {
        g.drawEllipse (5.0f, 5.0f, 14.0f, 14.0f, 2.0f);
    }
    else
    {
        g.drawEllipse (2.0f, 6.0f, 12.0f, 12.0f, 2.0f);
        g.drawEllipse (10.0f, 6.0f, 12.0f, 12.0f, 2.0f);
    }

    return icon;
}

const juce::Image& inputModeIcon (bool mono)
{
    // Drawn once, on first use, and then shared by all strips.
    static const juce::Image stereoIcon = makeInputModeIcon (false), monoIcon = makeInputModeIcon (true);
    return mono ? monoIcon : stereoIcon;
}

/** A widget bound straight to the block: laid out where the strip puts it, without the
    front panel's resize frames or grid. */
template <typename Widget>
std::unique_ptr<Widget> makeDirectWidget (AudioMixerProcessor& block, int style)
{
    auto widget = std::make_unique<Widget> (nullptr, style);
    widget->setDirectProcessor (&block);
    return widget;
}
} // namespace

// Channel numbers start at 1, while the block's parameters, names and buses count from 0. Each
// channel has a run of parametersPerChannel parameters starting with its volume: channel 3 starts
// at 2 * parametersPerChannel, and the other indices are offsets from there.
AudioMixerChannelComponent::AudioMixerChannelComponent (AudioMixerProcessor& blockToUse, int channelNumber)
    : block (blockToUse),
      channel (channelNumber),
      volumeIndex (AudioMixerProcessor::parametersPerChannel * (channelNumber - 1)),
      balanceIndex (volumeIndex + AudioMixerProcessor::balanceParameter),
      muteIndex (volumeIndex + AudioMixerProcessor::muteParameter),
      soloIndex (volumeIndex + AudioMixerProcessor::soloParameter),
      outputIndex (volumeIndex + AudioMixerProcessor::outputParameter)
{
    // A channel is a pair of audio channels: channel 3 is labelled "5-6".
    lblChannelNumber.setText (juce::String (2 * channel - 1) + "-" + juce::String (2 * channel), juce::dontSendNotification);
    lblChannelNumber.setFont (juce::Font (22.0f).withTypefaceStyle ("Bold"));
    lblChannelNumber.setJustificationType (juce::Justification::centred);
    lblChannelNumber.setEditable (false, false, false);

    btnSolo.setButtonText ("S");
    btnSolo.setTooltip ("Solo");
    btnSolo.setColour (juce::TextButton::buttonOnColourId, juce::Colour (255, 215, 0));
    btnMute.setButtonText ("M");
    btnMute.setTooltip ("Mute");
    btnMute.setColour (juce::TextButton::buttonOnColourId, juce::Colour (255, 0, 0));
    btnMute.setColour (juce::TextButton::textColourOnId, juce::Colour (245, 245, 245));
    btnSolo.setToggleState (block.getParameterValue (soloIndex) > 0.5f, juce::dontSendNotification);
    btnMute.setToggleState (block.getParameterValue (muteIndex) > 0.5f, juce::dontSendNotification);

    meterLeft = makeDirectWidget<VuxRackMeter> (block, 0);
    meterRight = makeDirectWidget<VuxRackMeter> (block, 0);
    meterLeft->setCaption ("L");
    meterRight->setCaption ("R");

    sliderMain = makeDirectWidget<VuxRackSlider> (block, 3);
    sliderMain->setParamIndex (volumeIndex);
    sliderMain->setCaption ("[value]");
    // A double click returns to unity gain. Its position comes from the gain law, times 100
    // because the slider's scale is a hundred times the parameter's.
    sliderMain->getSlider().setDoubleClickReturnValue (true, 100.0 * GainLaw::gainToParameter (1.0f));

    knobBalance = makeDirectWidget<VuxRackKnob> (block, 4);
    knobBalance->setCaptionHeight (0.01f);
    knobBalance->setParamIndex (balanceIndex);
    knobBalance->setCaption (balanceCaption());
    knobBalance->getSlider().setDoubleClickReturnValue (true, 50.0);

    lblChannelName = makeDirectWidget<VuxRackLabel> (block, 2);
    lblChannelName->setFontSize (24);
    lblChannelName->setCaption (block.getChannelName (channel - 1));
    lblChannelName->setTooltip ("Channel label. Double click to change");
    // Lets double clicks fall through to the strip, whose mouseDoubleClick does the renaming.
    lblChannelName->setInterceptsMouseClicks (false, false);

    btnInputMode.setTooltip ("Input mode. Click to switch between mono and stereo");
    const auto layout = block.getBusesLayout();
    // Each channel has its own input bus. The balance knob must exist by now, since showInputMode
    // sets its caption.
    showInputMode (layout.getChannelSet (true, channel - 1) == juce::AudioChannelSet::mono());

    cbOutputSelection.setEditableText (false);
    cbOutputSelection.setJustificationType (juce::Justification::centred);
    cbOutputSelection.setTextWhenNoChoicesAvailable ("(no choices)");
    cbOutputSelection.setTooltip ("Output channel");

    const auto pairs = block.getNumMixerChannels();

    // IDs are the pair's position plus 1, as 0 would mean no selection: position 1 gets ID 2 and
    // the text "Output 3-4".
    for (int v = 0; v < pairs; ++v)
        cbOutputSelection.addItem ("Output " + juce::String (2 * v + 1) + "-" + juce::String (2 * v + 2), v + 1);

    // Needs the items added above, or there would be nothing to select.
    showParameter (AudioMixerProcessor::outputParameter, block.getParameterValue (outputIndex));

    for (auto* child : std::initializer_list<juce::Component*> { &lblChannelNumber, &btnSolo, &btnMute, meterLeft.get(),
                                                                  sliderMain.get(), knobBalance.get(), &cbOutputSelection,
                                                                  meterRight.get(), lblChannelName.get(), &btnInputMode })
        addAndMakeVisible (child);

    for (auto* button : { (juce::Button*) &btnSolo, (juce::Button*) &btnMute, (juce::Button*) &btnInputMode })
        button->addListener (this);

    cbOutputSelection.addListener (this);

    // The default way to ask for a name, held in a member so it can be replaced. It gets the
    // present name, changes it in place and returns false to cancel.
    askForName = [] (juce::String& name)
    {
        return askForText ("Channel Label", "Type in a label for this channel.", name, false);
    };

    // Triggers resized, which uses the widgets without null checks, so they must all have been
    // made.
    setSize (stripWidth, stripHeight);
}

AudioMixerChannelComponent::~AudioMixerChannelComponent() = default;

// Changes only what is displayed: icon and knob caption. The block's layout is neither read nor
// changed. The icon is the same in all button states; a tint marks the mouse being over it.
void AudioMixerChannelComponent::showInputMode (bool mono)
{
    const auto& icon = inputModeIcon (mono);
    btnInputMode.setImages (false, true, true, icon, 1.0f, {}, icon, 1.0f, juce::Colour ((juce::uint8) 35, 91, 153, (juce::uint8) 129),
                            icon, 1.0f, {});
    knobBalance->setCaption (mono ? panCaption() : balanceCaption());
}

// The kind is the parameter's offset within a channel, not its index in the block, so the caller
// must already have picked the right strip. Kinds without a control here are ignored.
void AudioMixerChannelComponent::showParameter (int kind, float value)
{
    switch (kind)
    {
        case AudioMixerProcessor::volumeParameter:   sliderMain->setValue (true, value); break;
        case AudioMixerProcessor::balanceParameter:  knobBalance->setValue (true, value); break;
        case AudioMixerProcessor::soloParameter:     btnSolo.setToggleState (value > 0.5f, juce::dontSendNotification); break;
        case AudioMixerProcessor::muteParameter:     btnMute.setToggleState (value > 0.5f, juce::dontSendNotification); break;

        case AudioMixerProcessor::outputParameter:
        {
            // Spreads 0 to 1 over the output pairs and cuts off the fraction: with 4 pairs, 0.5
            // gives 1.5, so position 1, "Output 3-4".
            const auto position = (int) ((float) (block.getNumMixerChannels() - 1) * value);
            // A changed selection is reported later, not within this call. comboBoxChanged then
            // stores the exact value of the position, 1/3 in the example above.
            cbOutputSelection.setSelectedId (position + 1, juce::sendNotificationAsync);
            break;
        }

        default:
            break;
    }
}

void AudioMixerChannelComponent::showName (const juce::String& name)
{
    lblChannelName->setCaption (name);
}

void AudioMixerChannelComponent::showLevels (float left, float right)
{
    meterLeft->setValue (true, left);
    meterRight->setValue (true, right);
}

void AudioMixerChannelComponent::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    // This grey outline sits 2 pixels lower than the body drawn over it, so what stays visible is
    // a thin edge along the bottom.
    g.setColour (juce::Colour (72, 72, 72));
    g.drawRoundedRectangle (2.0f, 4.0f, w - 4.0f, h - 4.0f, 4.0f, 1.0f);
    g.setColour (juce::Colour (28, 28, 28));
    g.fillRoundedRectangle (2.0f, 2.0f, w - 4.0f, h - 4.0f, 4.0f);
    g.setColour (juce::Colours::black);
    g.drawRoundedRectangle (2.0f, 2.0f, w - 4.0f, h - 4.0f, 4.0f, 1.0f);
}

// Positions are fixed for the 106 by 400 strip and don't follow its size. The two meters overlap
// between x = 16 and 22, where the right one, added later, lies on top.
void AudioMixerChannelComponent::resized()
{
    lblChannelNumber.setBounds (0, 8, 64, 24);
    btnSolo.setBounds (24, 254, 24, 24);
    btnMute.setBounds (56, 254, 24, 24);
    meterLeft->setBounds (6, 40, 16, 208);
    sliderMain->setBounds (32, 40, 36, 208);
    knobBalance->setBounds (12, 280, 82, 82);
    cbOutputSelection.setBounds (8, 372, 88, 18);
    meterRight->setBounds (16, 40, 14, 208);
    lblChannelName->setBounds (74, 40, 28, 208);
    btnInputMode.setBounds (72, 8, 24, 24);
}

// Renames the channel. Cancelling leaves the block untouched and sends no message.
void AudioMixerChannelComponent::mouseDoubleClick (const juce::MouseEvent&)
{
    auto name = block.getChannelName (channel - 1);

    if (askForName == nullptr || ! askForName (name))
        return;

    // The name is stored before the messages go out, so a listener that reads it back gets the new
    // one.
    block.setChannelName (channel - 1, name);
    auto& broadcaster = block.getNotifications();
    broadcaster.sendActionMessage (MSG_INTERNAL_PLUGIN_PARAM_NAME_CHANGED);
    showName (name);
    broadcaster.sendActionMessage (MSG_RACK_SPACE_CHANGED);
}

// Solo and mute write the opposite of the state now shown. The button's lit state isn't touched
// here; showParameter sets it from the parameter's value.
void AudioMixerChannelComponent::buttonClicked (juce::Button* button)
{
    if (button == &btnSolo)
        block.setParameterValue (soloIndex, btnSolo.getToggleState() ? 0.0f : 1.0f);
    else if (button == &btnMute)
        block.setParameterValue (muteIndex, btnMute.getToggleState() ? 0.0f : 1.0f);
    else if (button == &btnInputMode)
        switchInputMode();
}

// Switches between mono and stereo; any input set other than stereo, mono included, becomes
// stereo.
void AudioMixerChannelComponent::switchInputMode()
{
    auto layout = block.getBusesLayout();
    // A reference into the local copy of the layout, so the assignment below changes that copy and
    // leaves the block alone until setNodeBusesLayout.
    auto& inputs = layout.getChannelSet (true, channel - 1);
    const auto toMono = inputs == juce::AudioChannelSet::stereo();
    inputs = toMono ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();

    // The layout is the graph's to apply: only the current rackspace's window rewires its node,
    // and icon and caption change only when it did.
    auto* window = findParentComponentOfClass<PluginWindow>();
    // Each step may be null, for instance when the strip isn't inside a plug-in window; a break
    // anywhere in the chain ends with current null and nothing changed.
    auto* windowRackSpace = window != nullptr ? window->getRackSpace() : nullptr;
    auto* show = windowRackSpace != nullptr ? windowRackSpace->getShow() : nullptr;
    auto* current = show != nullptr ? show->getCurrentRackSpace (false) : nullptr;

    if (current == nullptr || windowRackSpace != current || window->getNode() == nullptr)
        return;

    current->setNodeBusesLayout (window->getNode(), layout);

    // Reads the layout back from the block instead of trusting the request, which may have been
    // refused.
    if (block.getBusesLayout().getChannelSet (true, channel - 1) == inputs)
        showInputMode (toMono);
}

// The reverse of showParameter's conversion: with 4 pairs, position 2 is stored as 2/3. A position
// of -1 means nothing is selected, and a single pair is skipped because it would divide by zero.
void AudioMixerChannelComponent::comboBoxChanged (juce::ComboBox*)
{
    const auto pairs = block.getNumMixerChannels();
    const auto position = cbOutputSelection.getSelectedItemIndex();

    if (position >= 0 && pairs > 1)
        block.setParameterValue (outputIndex, (float) position / (float) (pairs - 1));
}

} // namespace vux
