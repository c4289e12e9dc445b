#pragma once

#include "widgets/VuxRackWidget.h"

namespace vux
{

/** The panel widget (type 5): a coloured, outlined rectangle behind other widgets. Its value
    shows as opacity. */
class VXPanelWidget : public VuxRackWidget
{
public:
    VXPanelWidget (RackSpace* rackSpace, int style);
    ~VXPanelWidget() override;

    void setValue (bool displayOnly, float value) override;
    void paint (juce::Graphics& g) override;

    juce::Colour bckgColor { 0x3f4682b4 };
    juce::Colour outlineColor { 0xfff5f5f5 };
    int outlineThick = 3;

    /** The corner size; 0 or less gives square corners. */
    int outlineRound = 10;

protected:
    void writeKindAttributes (juce::XmlElement& element) const override;
    void readKindAttributes (const juce::XmlElement& element) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VXPanelWidget)
};

} // namespace vux
