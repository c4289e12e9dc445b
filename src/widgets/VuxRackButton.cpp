/*
 * Wraps an image button as a two-state rack widget whose stored value is 0 or 1. Clicks, forwarded
 * mouse presses, MIDI and setValue are separate ways in; setValue and clicks set the button's
 * state, store the value, send it on and refresh the caption in that order. The button does not
 * toggle itself, so its state and the stored value change together here.
 */
#include "widgets/VuxRackButton.h"

#include "app/Globals.h"
#include "widgets/VuxRackLookAndFeel.h"

namespace vux
{

VuxRackButton::VuxRackButton (RackSpace* owner, int buttonStyle)
    : VuxRackWidget (owner, buttonType, juce::isPositiveAndBelow (buttonStyle, numStyles) ? buttonStyle : 0)
{
    if (auto* lookAndFeel = Globals::getLookAndFeel(); lookAndFeel != nullptr && style < lookAndFeel->buttonImagePairs.size())
    {
        const auto& pictures = lookAndFeel->buttonImagePairs.getReference (style);
        const auto none = juce::Colours::transparentBlack;
        // The hover picture is the released one, so hovering changes nothing, and the zero alpha
        // threshold makes transparent pixels clickable too.
        button.setImages (false, true, true, pictures.released, 1.0f, none, pictures.released, 1.0f, none,
                          pictures.pressed, 1.0f, none, 0.0f);
    }

    // The widget alone changes the state, so a click never toggles the button twice.
    button.setClickingTogglesState (false);
    invertible = true;
    addAndMakeVisible (button);
    button.addListener (this);

    if (style == 2)
        setBackPlate (4);

    const auto size = style == 1 ? juce::Point<int> (100, 60) : style == 3 ? juce::Point<int> (50, 110) : juce::Point<int> (40, 60);
    getConstrainer().setSizeLimits (8, 8, 512, 512);
    // The caption height is given as a fraction of the widget's height: 14 of 60 pixels is about
    // 0.23, 14 of 110 about 0.13.
    setCaptionHeight (14.0f / (float) size.y);
    setSize (size.x, size.y);
}

VuxRackButton::~VuxRackButton()
{
    button.removeListener (this);
}

bool VuxRackButton::isOnAt (float value) const noexcept
{
    return value >= std::abs (getMax() - getMin()) * 0.5f;
}

float VuxRackButton::valueShownFor (float value) const
{
    return isOnAt (value) ? 1.0f : 0.0f;
}

void VuxRackButton::setValue (bool displayOnly, float value)
{
    const auto on = isOnAt (value);
    // No notification is sent, as it would reach buttonClicked and flip the state back.
    button.setToggleState (on, juce::dontSendNotification);
    storeValue (on ? 1.0f : 0.0f);

    if (! displayOnly)
        sendValueToParameter (getValue());

    showValueInCaption();
}

void VuxRackButton::buttonClicked (juce::Button*)
{
    resetMIDIPickup();
    const auto on = ! button.getToggleState();
    button.setToggleState (on, juce::dontSendNotification);
    storeValue (on ? 1.0f : 0.0f);
    sendValueToParameter (getValue());
    showValueInCaption();
}

void VuxRackButton::midiControllerChanged (float value)
{
    // Inversion comes before the latch test, so with a maximum of 1 an inverted controller toggles
    // when it sends 0.
    if (invertMIDI)
        value = 1.0f - value;

    if (btnMomToLatch)
    {
        // A press at the top of the range toggles; a release or a lower value does nothing.
        if (value < getMax())
            return;

        // Starting from off, the inputs 1, 0, 1 switch on, do nothing, then switch off.
        value = getValue() >= 0.5f ? 0.0f : 1.0f;
    }

    handleMIDIControlValue (value);
}

void VuxRackButton::forwardMouseDown (const juce::MouseEvent&)
{
    button.triggerClick();
}

void VuxRackButton::setTooltip (const juce::String& text)
{
    button.setTooltip (text);
}

void VuxRackButton::resized()
{
    VuxRackWidget::resized();
    button.setBounds (0, 0, getWidth(), getHeight() - getVisibleCaptionHeight());
}

void VuxRackButton::writeKindAttributes (juce::XmlElement& element) const
{
    element.setAttribute ("btnMomToLatch", btnMomToLatch ? 1 : 0);
}

void VuxRackButton::readKindAttributes (const juce::XmlElement& element)
{
    // A missing attribute reads as false, so loading older settings without it turns latching off.
    btnMomToLatch = element.getBoolAttribute ("btnMomToLatch");
}

} // namespace vux
