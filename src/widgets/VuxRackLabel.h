#pragma once

#include "widgets/VuxRackWidget.h"

namespace vux
{

/** The label widget (type 4): its caption as a large text, across or (style 2) turned on its
    side. Unbound, its value shows as opacity. */
class VuxRackLabel : public VuxRackWidget,
                     public juce::SettableTooltipClient
{
public:
    VuxRackLabel (RackSpace* rackSpace, int style);
    ~VuxRackLabel() override;

    static constexpr int numStyles = 3;

    enum TextPosition { top = 0, centre = 1, bottom = 2 };

    void setValue (bool displayOnly, float value) override;
    void setTooltip (const juce::String& text) override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void sendOSCState() override;

    /** The text height, at least 0.1. */
    void setFontSize (int size);
    float getFontSize() const noexcept              { return text.getFont().getHeight(); }

    void setTextColour (juce::Colour colour);
    juce::Colour getTextColour() const noexcept     { return text.getColour(); }

    void setTextPosition (int position);
    int getTextPosition() const noexcept            { return textPos; }

    /** The text the label draws now. */
    juce::String getShownText() const               { return text.getText(); }

protected:
    void captionChanged (const juce::String& shown) override;
    void parameterBindingCleared() override;
    void rackSpaceChanged() override;
    void writeKindAttributes (juce::XmlElement& element) const override;
    void readKindAttributes (const juce::XmlElement& element) override;

private:
    void showExpandedCaption();

    juce::DrawableText text;
    int textPos = centre;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VuxRackLabel)
};

} // namespace vux
