/*
 * Paints a colour strip on a text button and opens a colour selector when clicked. The selector's
 * changes come back through the listener callback, which stores the colour, repaints and passes
 * the news on to this button's own listeners.
 */
#include "widgets/VXColorButton.h"

namespace vux
{

VXColorButton::VXColorButton (const juce::String& buttonText)
    : juce::TextButton (buttonText)
{
    setTriggeredOnMouseDown (true);
}

VXColorButton::~VXColorButton()
{
    if (auto* selector = openSelector.getComponent())
        selector->removeChangeListener (this);
}

void VXColorButton::paint (juce::Graphics& g)
{
    juce::TextButton::paint (g);

    g.setColour (colour);
    // At a height of 40 the strip starts at row 30 and is 8 high, with 8 pixels left free at each
    // side.
    g.fillRect (8, 3 * (getHeight() / 4), getWidth() - 16, getHeight() / 5);
}

void VXColorButton::clicked()
{
    using Flags = juce::ColourSelector::ColourSelectorOptions;
    auto selector = std::make_unique<juce::ColourSelector> (Flags::showAlphaChannel | Flags::showColourAtTop
                                                                | Flags::showSliders | Flags::showColourspace, 4, 7);
    selector->setName ("Color");
    // Set before the listener is added, so opening the box does not announce a change.
    selector->setCurrentColour (colour);
    selector->setColour (juce::ColourSelector::backgroundColourId, juce::Colours::transparentBlack);
    selector->setColour (juce::ColourSelector::labelTextColourId, juce::Colour (0xfff5f5f5));
    selector->setSize (200, 250);
    selector->addChangeListener (this);
    // Taken before the move below, which leaves the local pointer empty.
    openSelector = selector.get();

    auto& box = juce::CallOutBox::launchAsynchronously (std::move (selector), getScreenBounds(), nullptr);
    box.setDismissalMouseClicksAreAlwaysConsumed (true);
}

void VXColorButton::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    auto* selector = dynamic_cast<juce::ColourSelector*> (source);

    if (selector == nullptr)
        return;

    colour = selector->getCurrentColour();
    repaint();

    sendChangeMessage();
}

} // namespace vux
