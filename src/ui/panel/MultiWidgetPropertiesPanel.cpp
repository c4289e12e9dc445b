#include "ui/panel/MultiWidgetPropertiesPanel.h"

#include "ui/panel/RackView.h"

namespace vux
{

MultiWidgetPropertiesPanel::MultiWidgetPropertiesPanel()
{
    lblProperties.setFont (juce::Font (15.0f, juce::Font::plain));
    lblProperties.setJustificationType (juce::Justification::centred);
    lblProperties.setColour (juce::Label::backgroundColourId, juce::Colour (0x39ffffff));
    addAndMakeVisible (lblProperties);

    const std::pair<juce::TextButton*, const char*> buttons[] = {
        { &btnAlignTop, "Align top edges" },          { &btnAlignBottom, "Align bottom edges" },
        { &btnAlignLeft, "Align left edges" },        { &btnAlignRight, "Align right edges" },
        { &btnSamesize, "Make the same size" },       { &btnDistributeHorizontal, "Distribute horizontally" },
        { &btnDistributeVertical, "Distribute vertically" },
    };

    for (const auto& [button, text] : buttons)
    {
        button->setButtonText (text);
        addChildComponent (button);
    }

    setSize (600, 400);
}

MultiWidgetPropertiesPanel::~MultiWidgetPropertiesPanel() = default;

void MultiWidgetPropertiesPanel::setSelection (RackView* view, const juce::Array<VuxRackWidget*>& widgets)
{
    rackView = view;
    selection = widgets;
}

void MultiWidgetPropertiesPanel::resized()
{
    lblProperties.setBounds (0, 0, getWidth(), 24);
    int y = 36;

    for (auto* button : { &btnAlignTop, &btnAlignBottom, &btnAlignLeft, &btnAlignRight, &btnSamesize,
                          &btnDistributeHorizontal, &btnDistributeVertical })
    {
        button->setBounds (16, y, 180, 24);
        y += 28;
    }
}

} // namespace vux
