#include "ui/panel/RackUnitInspectorPanel.h"

#include "ui/panel/RackUnit.h"

namespace vux
{

RackUnitInspectorPanel::RackUnitInspectorPanel()
{
    lblProperties.setFont (juce::Font (15.0f, juce::Font::plain));
    lblProperties.setJustificationType (juce::Justification::centred);
    lblProperties.setColour (juce::Label::backgroundColourId, juce::Colour (0x39ffffff));
    addAndMakeVisible (lblProperties);

    for (int i = 0; i < numStyles; ++i)
    {
        auto* button = styleButtons.add (std::make_unique<juce::TextButton> ("btnStyle" + juce::String (i + 1)));
        button->setButtonText (juce::String (i + 1));
        button->setTooltip ("Panel style " + juce::String (i + 1));
        addAndMakeVisible (button);
    }

    addAndMakeVisible (selectionFrame);
    setSize (600, 400);
}

RackUnitInspectorPanel::~RackUnitInspectorPanel() = default;

void RackUnitInspectorPanel::setRackUnit (RackUnit* unit)
{
    rackUnit = unit;
}

void RackUnitInspectorPanel::frameStyle (int style)
{
    framedButton = style >= 1 && style <= 11 ? style : 0;
    resized();
}

void RackUnitInspectorPanel::paint (juce::Graphics&) {}

void RackUnitInspectorPanel::resized()
{
    lblProperties.setBounds (0, 0, getWidth(), 24);

    constexpr int buttonSize = 48, gap = 8, perRow = 6;

    for (int i = 0; i < numStyles; ++i)
        styleButtons[i]->setBounds (16 + (i % perRow) * (buttonSize + gap), 36 + (i / perRow) * (buttonSize + gap),
                                    buttonSize, buttonSize);

    selectionFrame.setBounds (styleButtons[framedButton]->getBounds().expanded (3));
}

void RackUnitInspectorPanel::Frame::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (0xff4682b4));
    g.drawRect (getLocalBounds(), 3);
}

} // namespace vux
