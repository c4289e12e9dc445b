/*
 * Shows a message through a label that lives just long enough for JUCE's animator to take a
 * picture of it.
 */
#include "app/FadingMessage.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vux
{

void showFadingMessage (const juce::String& text, juce::Component& parent,
                        juce::Colour background, juce::Colour textColour, int milliseconds)
{
    juce::Label label ("lblMessage", text);
    label.setFont (juce::Font (18.0f, juce::Font::plain));
    label.setJustificationType (juce::Justification::centred);
    label.setEditable (false, false, false);
    label.setColour (juce::Label::textColourId, textColour);
    label.setColour (juce::Label::backgroundColourId, background);
    label.setBounds (parent.getLocalBounds());
    // The label has to be a visible child of the parent first: isShowing() below is false for a
    // component outside a showing window.
    parent.addAndMakeVisible (label);

    // The animator fades a snapshot of the label, which outlives the label itself.
    if (label.isShowing() && milliseconds >= 1)
        juce::Desktop::getInstance().getAnimator().animateComponent (&label, label.getBounds(), 0.0f,
                                                                     milliseconds, true, 1.0, 1.0);

    // The label is a local object, so it leaves the parent before it is destroyed.
    label.setVisible (false);
    parent.removeChildComponent (&label);
}

} // namespace vux
