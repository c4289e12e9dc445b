/*
 * Draws a filled, outlined rectangle whose opacity follows the widget's value, and saves its
 * colours and outline as XML attributes. A new value is stored first, sent to the parameter when
 * one is assigned and the call is not for display only, and then turned into the component's
 * alpha. Reading attributes changes the same fields that painting uses, so it ends with a repaint.
 */
#include "widgets/VXPanelWidget.h"
#include "app/NumberText.h"

namespace vux
{

namespace
{
juce::String toHex (juce::Colour colour)
{
    return juce::String::toHexString ((juce::uint32) colour.getARGB());
}

juce::Colour readColour (const juce::XmlElement& element, const char* name, juce::Colour fallback)
{
    // An absent attribute keeps the fallback, and the callers pass the current colour, so partial
    // XML changes only what it names.
    return element.hasAttribute (name) ? juce::Colour ((juce::uint32) element.getStringAttribute (name).getHexValue32())
                                       : fallback;
}
} // namespace

VXPanelWidget::VXPanelWidget (RackSpace* owner, int panelStyle)
    : VuxRackWidget (owner, panelType, panelStyle)
{
    storeValue (1.0f);
    getConstrainer().setSizeLimits (20, 20, 2048, 2048);
    setSize (80, 80);
    setCaptionVisible (false);
    setOverrideName (true);
    setCaption ({});
}

VXPanelWidget::~VXPanelWidget() = default;

void VXPanelWidget::setValue (bool displayOnly, float value)
{
    storeValue (value);

    if (getParamIndex() >= 0 && ! displayOnly)
        sendValueToParameter (value);

    // The stored value 0 gives an alpha of 0.1, 0.5 gives 0.55 and 1 gives 1, so a panel at zero
    // stays faintly visible.
    setAlpha (0.1f + 0.9f * getValue());
    repaint();
}

void VXPanelWidget::paint (juce::Graphics& g)
{
    VuxRackWidget::paint (g);

    if (style != 0)
        return;

    // The inset of 4 leaves room for the rounded outline, which is centred on the edge: at a
    // thickness of 3 it reaches 1.5 pixels outside the area.
    const auto area = juce::Rectangle<float> (4.0f, 4.0f, (float) getWidth() - 8.0f, (float) getHeight() - 8.0f);

    if (outlineRound > 0)
    {
        g.setColour (bckgColor);
        g.fillRoundedRectangle (area, (float) outlineRound);
        g.setColour (outlineColor);
        g.drawRoundedRectangle (area, (float) outlineRound, (float) outlineThick);
    }
    else
    {
        g.setColour (bckgColor);
        g.fillRect (area);
        g.setColour (outlineColor);
        g.drawRect (area, (float) outlineThick);
    }
}

void VXPanelWidget::writeKindAttributes (juce::XmlElement& element) const
{
    element.setAttribute ("bckgColor", toHex (bckgColor));
    element.setAttribute ("outlineColor", toHex (outlineColor));
    element.setAttribute ("outlineRound", outlineRound);
    element.setAttribute ("outlineThick", outlineThick);
}

void VXPanelWidget::readKindAttributes (const juce::XmlElement& element)
{
    bckgColor = readColour (element, "bckgColor", bckgColor);
    outlineColor = readColour (element, "outlineColor", outlineColor);
    outlineRound = NumberText::intAttribute (element, "outlineRound", outlineRound);

    // A line thicker than the panel draws nothing useful and costs time with every paint.
    outlineThick = juce::jlimit (0, 2048, NumberText::intAttribute (element, "outlineThick", outlineThick));
    repaint();
}

} // namespace vux
