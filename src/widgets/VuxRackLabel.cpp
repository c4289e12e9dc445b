/*
 * Shows a caption as a drawn text, and its value as opacity or within that text. An unbound label
 * fades with its value, while a bound one stays opaque and expands its caption template again on
 * each new value. Text reaches the drawable through captionChanged. The box set in resized is laid
 * out before paint turns it for style 2, so those two methods must agree.
 */
#include "widgets/VuxRackLabel.h"

#include "app/Globals.h"
#include "document/RackSpace.h"
#include "osc/OSCServer.h"
#include "widgets/DefaultLookAndFeel.h"
#include "app/NumberText.h"

#include <juce_osc/juce_osc.h>

namespace vux
{

VuxRackLabel::VuxRackLabel (RackSpace* owner, int labelStyle)
    : VuxRackWidget (owner, labelType, juce::isPositiveAndBelow (labelStyle, numStyles) ? labelStyle : 0)
{
    // Also the size that readKindAttributes falls back on when no fontSize was saved: 15, or 18
    // for the paper styles.
    captionFontHeight = 15;
    text.setFont (juce::Font (15.0f), true);
    text.setColour (juce::Colours::white);
    setTextPosition (centre);
    getConstrainer().setSizeLimits (20, 20, 2048, 2048);
    storeValue (1.0f);

    auto size = juce::Point<int> (120, 32);

    if (style == 0)
    {
        setBackPlate (5);
    }
    else
    {
        // The handwritten note on paper.
        captionFontHeight = 18;

        if (auto* lookAndFeel = Globals::getLookAndFeel())
            text.setFont (lookAndFeel->handwritingFont.withHeight (18.0f), true);
        else
            text.setFont (juce::Font (18.0f), true);

        setColour (DefaultLookAndFeel::widgetFillColourId, juce::Colour (0xaffff0c6));
        text.setColour (juce::Colour (0xff3c3c3c));
        setBackPlate (style == 1 ? 8 : 9);

        if (style == 2)
            size = { 32, 100 };
    }

    setSize (size.x, size.y);
    setCaptionVisible (false);
    setOverrideName (true);
    setCaption ("New Label");
}

VuxRackLabel::~VuxRackLabel() = default;

void VuxRackLabel::setValue (bool displayOnly, float value)
{
    storeValue (value);

    if (getParamIndex() < 0)
    {
        // For values from 0 to 1 the opacity runs from 0.1 to 1, for example 0.55 at 0.5, so a
        // label at 0 stays faintly visible.
        setAlpha (0.1f + 0.9f * getValue());
    }
    else
    {
        setAlpha (1.0f);
        showExpandedCaption();
    }

    if (! displayOnly)
        sendValueToParameter (value);

    repaint();
}

void VuxRackLabel::showExpandedCaption()
{
    const auto expanded = expandCaption (getCaptionTemplate());

    // A caption without placeholders shows the value for a moment instead.
    if (expanded == getCaptionTemplate())
        showValueInCaption();
    else
        captionChanged (expanded);
}

void VuxRackLabel::captionChanged (const juce::String& shown)
{
    text.setText (shown);
    repaint();
}

void VuxRackLabel::parameterBindingCleared()
{
    if (getParamIndex() < 0)
        setValue (true, 1.0f);

    repaint();
}

void VuxRackLabel::rackSpaceChanged()
{
    showExpandedCaption();
}

void VuxRackLabel::setTooltip (const juce::String& newTooltip)
{
    // The qualified name matters: a plain setTooltip call would be this override again and recurse
    // without end.
    juce::SettableTooltipClient::setTooltip (newTooltip);
}

// Sizes below 1 become 0.1, so the height never reaches zero. The true passed to setFont makes the
// drawable take its height from the font; without it the drawn size would stay as it was.
void VuxRackLabel::setFontSize (int size)
{
    const auto height = size < 1 ? 0.1f : juce::jlimit (0.1f, 10000.0f, (float) size);
    text.setFont (text.getFont().withHeight (height), true);
    repaint();
}

void VuxRackLabel::setTextColour (juce::Colour colour)
{
    text.setColour (colour);
    repaint();
}

void VuxRackLabel::setTextPosition (int position)
{
    textPos = position;

    switch (position)
    {
        case top:    text.setJustification (juce::Justification::centredTop); break;
        case centre: text.setJustification (juce::Justification::centred); break;
        case bottom: text.setJustification (juce::Justification::centredBottom); break;
        default:     break; // kept, but the text stays where it was
    }

    repaint();
}

void VuxRackLabel::paint (juce::Graphics& g)
{
    VuxRackWidget::paint (g);

    // Style 2 reads from top to bottom: the text is turned a quarter turn clockwise.
    const auto transform = style == 2 ? juce::AffineTransform (0.0f, -1.0f, (float) getWidth(), 1.0f, 0.0f, 0.0f)
                                      : juce::AffineTransform();
    // The matrix maps (x, y) to (width - y, x). In a 32 by 100 label the text box corner (5, 5)
    // lands at (27, 5), the upper right.
    text.draw (g, 1.0f, transform);
}

void VuxRackLabel::resized()
{
    VuxRackWidget::resized();

    auto w = getWidth(), h = getHeight();

    // Swapped because the box is measured before the turn: a 32 by 100 label gets a box 90 wide
    // and 22 high.
    if (style == 2)
        std::swap (w, h);

    text.setBoundingBox (juce::Parallelogram<float> (juce::Rectangle<float> (5.0f, 5.0f, (float) juce::jmax (w - 10, 0),
                                                                             (float) juce::jmax (h - 10, 0))));
}

// Sends the caption template, not the expanded text. The handle becomes the OSC address, and
// OSCAddressPattern throws on a malformed one, hence the check first.
void VuxRackLabel::sendOSCState()
{
    VuxRackWidget::sendOSCState();

    const auto handle = getWidgetHandle();

    if (RackSpace::checkHandleName (handle).wasOk() && handle.isNotEmpty())
        getServices().sendToOSCClient (juce::OSCMessage (juce::OSCAddressPattern ("/" + handle), getCaptionTemplate()));
}

void VuxRackLabel::writeKindAttributes (juce::XmlElement& element) const
{
    element.setAttribute ("fontSize", (double) getFontSize());
    element.setAttribute ("textPos", textPos);
    element.setAttribute ("usesDimming", 1);
}

void VuxRackLabel::readKindAttributes (const juce::XmlElement& element)
{
    // The size is cut to a whole number below: 12.7 loads as 12, and a saved 0.1 becomes 0, which
    // setFontSize turns back into 0.1.
    const auto size = element.hasAttribute ("fontSize") ? juce::jlimit (0.0, 10000.0, NumberText::doubleAttribute (element, "fontSize"))
                                                        : (double) captionFontHeight;
    setFontSize ((int) size);
    setTextPosition (NumberText::intAttribute (element, "textPos", centre));

    // Labels written before dimming existed start fully opaque.
    if (! element.hasAttribute ("usesDimming") || NumberText::intAttribute (element, "usesDimming") == -1)
        setValue (false, 1.0f);
}

} // namespace vux
