/*
 * Styles two labels alike and lays them out as a title bar with a hint filling the room below.
 */
#include "ui/panel/RackspaceInspectorPanel.h"

namespace vux
{

RackspaceInspectorPanel::RackspaceInspectorPanel()
{
    for (auto* label : { &lblProperties, &lblHint })
    {
        label->setFont (juce::Font (15.0f, juce::Font::plain));
        label->setJustificationType (juce::Justification::centred);
        label->setEditable (false, false, false);
        addAndMakeVisible (label);
    }

    lblProperties.setColour (juce::Label::backgroundColourId, juce::Colour (0x39ffffff));
    lblHint.setColour (juce::Label::textColourId, juce::Colour (0xff959595));
    setSize (600, 400);
}

RackspaceInspectorPanel::~RackspaceInspectorPanel() = default;

void RackspaceInspectorPanel::resized()
{
    lblProperties.setBounds (0, 0, getWidth(), 24);
    // Leaves 8 pixels under the title and 16 at the bottom: at height 400 the hint runs from 32 to
    // 384.
    lblHint.setBounds (0, 32, getWidth(), getHeight() - 48);
}

} // namespace vux
