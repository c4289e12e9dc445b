/*
 * Loads the shared icons and the handwriting font once, then draws pins, connectors and a few
 * standard controls. The drawing methods keep nothing between calls. drawToggleButton leaves its
 * box to drawTickBox, and the title bar buttons get their shapes from the two glyph helpers.
 * getBlockCategoryIcon relies on the order in which the constructor adds the category icons.
 */
#include "widgets/VuxRackLookAndFeel.h"

#include "app/EmbeddedAssets.h"
#include "widgets/VXColorButton.h"
#include "widgets/VXLeftCenteredTextButton.h"
#include "widgets/VXRightCenteredTextButton.h"
#include "widgets/VuxRackLookAndFeel_DocumentWindowButton.h"

#include <cmath>

namespace vux
{

namespace
{
// Each line becomes a bar with its own outline, so the result is for filling, not stroking. The
// callers here work in a unit square, where a width of 0.25 is a quarter of the glyph.
juce::Path lineGlyph (std::initializer_list<juce::Line<float>> lines, float width)
{
    juce::Path glyph;

    for (const auto& line : lines)
        glyph.addLineSegment (line, width);

    return glyph;
}

// The open outline of a back window breaks off where the square of a front window, from 45 to 145,
// begins. The stroke is turned into a fillable shape, on a scale about a hundred times that of
// lineGlyph's unit square.
juce::Path fullScreenGlyph()
{
    juce::Path outline;
    outline.startNewSubPath (45, 100);
    outline.lineTo (0, 100);
    outline.lineTo (0, 0);
    outline.lineTo (100, 0);
    outline.lineTo (100, 45);
    outline.addRectangle (45, 45, 100, 100);

    juce::Path stroked;
    juce::PathStrokeType (30.0f).createStrokedPath (stroked, outline);
    return stroked;
}
} // namespace

VuxRackLookAndFeel::VuxRackLookAndFeel()
{
    oscEnabledIcon = EmbeddedAssets::getImage ("icon_osc.png");
    scriptEnabledIcon = EmbeddedAssets::getImage ("icon_script.png");

    // Positions 0 to 5 here are the indices in getBlockCategoryIcon's table, so a new icon belongs
    // at the end.
    for (const auto* name : { "icon_effect.png", "icon_instrument.png", "icon_midi.png",
                              "icon_other.png", "icon_audio_in.png", "icon_audio_out.png" })
        blockCategoryIcons.add (new juce::Image (EmbeddedAssets::getImage (name)));

    alertIcon = EmbeddedAssets::getImage ("alert_icon.jpg");

    if (const auto* font = EmbeddedAssets::find ("handwriting.ttf"))
        handwritingFont = juce::Font (juce::Typeface::createSystemTypefaceFor (font->begin, font->getSize()));

    // The library's message boxes use the platform's alerts where it has them; the alert
    // windows the program builds itself are drawn by drawAlertBox.
    setUsingNativeAlertWindows (true);
}

VuxRackLookAndFeel::~VuxRackLookAndFeel() = default;

juce::Image VuxRackLookAndFeel::getBlockCategoryIcon (int nodeCategory) const
{
    static constexpr int iconForCategory[] = { -1, 0, 1, 2, 3, 4, 5 };
    // Category 5 gives index 4, the audio input icon; 7 and negative numbers give 3, the icon of
    // other blocks; 0 gives -1.
    const auto index = nodeCategory == 0 ? -1
                     : (nodeCategory > 0 && nodeCategory < 7 ? iconForCategory[nodeCategory] : 3);

    // OwnedArray returns null for an index outside its range, so -1 ends in the empty image below.
    if (auto* icon = blockCategoryIcons[index])
        return *icon;

    return {};
}

//==============================================================================
void VuxRackLookAndFeel::drawPin (juce::Graphics& g, const PinLook& pin, bool)
{
    const auto w = (float) pin.width, h = (float) pin.height;
    juce::Path shape;
    // A 16 by 16 pin gets a circle from 4 to 12 and a stem 3.2 wide, which runs from the middle to
    // the bottom edge for an input and from the top edge to the middle for an output.
    shape.addEllipse (w * 0.25f, h * 0.25f, w * 0.5f, h * 0.5f);
    shape.addRectangle (w * 0.4f, pin.isInput ? h * 0.5f : 0.0f, w * 0.2f, h * 0.5f);
    g.setColour (pin.isMidi ? midiConnectionColour : audioConnectionColour);
    g.fillPath (shape);
}

void VuxRackLookAndFeel::drawConnector (juce::Graphics& g, const juce::Path& line, bool isMidi, bool)
{
    g.setColour (isMidi ? midiConnectionColour : audioConnectionColour);
    // The path is filled, not stroked, so the caller must pass the outline of the cable with its
    // thickness already in it.
    g.fillPath (line);
}

//==============================================================================
int VuxRackLookAndFeel::getDefaultScrollbarWidth()
{
    return 6;
}

void VuxRackLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    const auto font = getTextButtonFont (button, button.getHeight());
    g.setFont (font);
    g.setColour (button.findColour (button.getToggleState() ? juce::TextButton::textColourOnId : juce::TextButton::textColourOffId)
                       .withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.5f));

    auto yIndent = juce::jmin (4, button.proportionOfHeight (0.3f));
    // The indent shrinks on a side joined to another button. A button 80 wide and 24 high has a
    // corner size of 12, which gives 8 on a free side and 5 on a joined one, unless the font-based
    // limit is lower.
    const auto cornerSize = juce::jmin (button.getHeight(), button.getWidth()) / 2;
    const auto fontHeight = juce::roundToInt (font.getHeight() * 0.6f);
    const auto leftIndent = juce::jmin (fontHeight, 2 + cornerSize / (button.isConnectedOnLeft() ? 4 : 2));
    const auto rightIndent = juce::jmin (fontHeight, 2 + cornerSize / (button.isConnectedOnRight() ? 4 : 2));
    const auto textWidth = button.getWidth() - leftIndent - rightIndent;

    auto justification = juce::Justification (juce::Justification::centred);

    if (dynamic_cast<VXRightCenteredTextButton*> (&button) != nullptr)
        justification = juce::Justification::centredRight;
    else if (dynamic_cast<VXLeftCenteredTextButton*> (&button) != nullptr)
        justification = juce::Justification::centredLeft;

    // A colour button keeps its text at the top, above its swatch.
    if (dynamic_cast<VXColorButton*> (&button) != nullptr)
    {
        justification = juce::Justification::centredTop;
        yIndent = 2;
    }

    // A very narrow button has no room for text: at 4 wide and 24 high each indent is 3, which
    // leaves a width of -2.
    if (textWidth > 0)
        g.drawFittedText (button.getButtonText(), leftIndent, yIndent, textWidth, button.getHeight() - yIndent * 2,
                          justification, 2);
}

void VuxRackLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool isMouseOver, bool isButtonDown)
{
    // From a height of 20 up the font size is 15 and the tick area 16.5 wide. That area starts at
    // 4 and ends at 20.5, and the text follows at 21.
    const auto fontSize = juce::jmin (15.0f, (float) button.getHeight() * 0.75f);
    const auto tickWidth = fontSize * 1.1f;

    drawTickBox (g, button, 4.0f, ((float) button.getHeight() - tickWidth) * 0.5f, tickWidth, tickWidth,
                 button.getToggleState(), button.isEnabled(), isMouseOver, isButtonDown);

    g.setColour (button.findColour (juce::ToggleButton::textColourId));
    g.setFont (fontSize);

    // setOpacity alters the colour set above, so it has to come after setColour.
    if (! button.isEnabled())
        g.setOpacity (0.5f);

    const auto textX = (int) tickWidth + 5;
    g.drawFittedText (button.getButtonText(), textX, 0, button.getWidth() - textX - 2, button.getHeight(),
                      juce::Justification::centredLeft, 10);
}

void VuxRackLookAndFeel::drawTickBox (juce::Graphics& g, juce::Component& component, float x, float y, float w, float h,
                                      bool ticked, bool isEnabled, bool isMouseOver, bool isButtonDown)
{
    auto base = component.findColour (ticked ? juce::TextButton::buttonOnColourId : juce::TextButton::buttonColourId)
                         .withMultipliedAlpha (isEnabled ? 1.0f : 0.5f)
                         .withMultipliedSaturation (1.3f);

    if (isButtonDown)
        base = base.contrasting (0.2f);
    else if (isMouseOver)
        base = base.contrasting (0.1f);

    const auto outlineThickness = ! isEnabled ? 0.3f : (isButtonDown || isMouseOver ? 1.0f : 0.5f);
    const auto boxSize = w * 0.7f;

    drawGlassSphere (g, x, y + (h - boxSize) * 0.5f, boxSize, base, outlineThickness);

    if (ticked)
    {
        // The tick lies on a 9 by 9 grid that is scaled to the box, then moved to it: at 18 by 18
        // its low point (3, 5.5) lands at (6, 11) from the corner. The transform acts on the
        // points only, so the line stays 2 thick at any size.
        juce::Path tick;
        tick.startNewSubPath (2.0f, 3.0f);
        tick.lineTo (3.0f, 5.5f);
        tick.lineTo (5.5f, 0.5f);
        g.setColour (isEnabled ? juce::Colour (0xff3c3c3c) : juce::Colour (0xff808080));
        g.strokePath (tick, juce::PathStrokeType (2.0f),
                      juce::AffineTransform::scale (w / 9.0f, h / 9.0f).translated (x, y));
    }
}

void VuxRackLookAndFeel::drawAlertBox (juce::Graphics& g, juce::AlertWindow& alert,
                                       const juce::Rectangle<int>& textArea, juce::TextLayout& textLayout)
{
    g.fillAll (alert.findColour (juce::AlertWindow::backgroundColourId));

    auto iconSize = juce::jmin (80, alert.getHeight());

    // With extra components or more than two buttons the icon may be no taller than the text,
    // which keeps it from reaching down into the controls.
    if (alert.containsAnyExtraComponents() || alert.getNumButtons() > 2)
        iconSize = juce::jmin (iconSize, textArea.getHeight());

    auto iconSpace = 0;
    const auto type = alert.getAlertType();

    if (type != juce::MessageBoxIconType::NoIcon)
    {
        g.drawImageWithin (alertIcon, 10, 10, iconSize - 10, iconSize - 10,
                           juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize);

        // For an icon size of 80 the picture is at most 70 square and the badge 27 wide from x 63.
        // It ends at 90, which is also the space then trimmed from the left of the text.
        const auto s = 0.3f * (float) (iconSize + 10);
        const auto bx = 0.7f * (float) (iconSize + 10);
        juce::Path badge;
        juce::juce_wchar character;
        juce::Colour badgeColour;
        juce::Rectangle<float> characterArea (bx, 4.0f, s, s);

        if (type == juce::MessageBoxIconType::WarningIcon)
        {
            badge.addTriangle (bx + s * 0.5f, 4.0f, bx + s, s + 4.0f, bx, s + 4.0f);
            badge = badge.createPathWithRoundedCorners (5.0f);
            character = '!';
            badgeColour = juce::Colour (0xffff471a);
            characterArea = { bx, 6.0f, s, s };
        }
        else
        {
            badge.addEllipse (bx, 4.0f, s, s);
            character = type == juce::MessageBoxIconType::InfoIcon ? 'i' : '?';
            badgeColour = type == juce::MessageBoxIconType::InfoIcon ? juce::Colour (0xffc3c817) : juce::Colour (0xff1092bc);
        }

        // The white goes down while the path is still the bare badge; it is what shows through
        // once the character has become a hole.
        g.setColour (juce::Colours::white);
        g.fillPath (badge);

        // The character is cut out of the badge, so it shows white.
        juce::GlyphArrangement glyphs;
        glyphs.addFittedText (juce::Font (s * 0.9f, juce::Font::bold), juce::String::charToString (character),
                              characterArea.getX(), characterArea.getY(), characterArea.getWidth(), characterArea.getHeight(),
                              juce::Justification::centred, 1);
        glyphs.createPath (badge);
        // Even-odd filling makes a hole of the character, which createPath has just added to the
        // badge's own path.
        badge.setUsingNonZeroWinding (false);
        g.setColour (badgeColour);
        g.fillPath (badge);

        iconSpace = iconSize + 10;
    }

    g.setColour (alert.findColour (juce::AlertWindow::textColourId));
    textLayout.draw (g, textArea.withTrimmedLeft (iconSpace).toFloat());

    g.setColour (alert.findColour (juce::AlertWindow::outlineColourId));
    g.drawRect (0, 0, alert.getWidth(), alert.getHeight(), 1);
}

void VuxRackLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    g.fillAll (findColour (juce::PopupMenu::backgroundColourId));
    g.setColour (findColour (juce::PopupMenu::textColourId).withAlpha (0.6f));
    g.drawRect (0, 0, width, height, 1);
}

// The caller takes ownership of the new button; an unknown type gives null. Minimise and close
// pass one glyph twice, while maximise passes a plus and the two-window outline.
juce::Button* VuxRackLookAndFeel::createDocumentWindowButton (int buttonType)
{
    switch (buttonType)
    {
        case juce::DocumentWindow::minimiseButton:
        {
            auto glyph = lineGlyph ({ { 0.0f, 0.5f, 1.0f, 0.5f } }, 0.25f);
            return new VuxRackLookAndFeel_DocumentWindowButton ("minimise", juce::Colour (0xffaa8811), glyph, glyph);
        }

        case juce::DocumentWindow::maximiseButton:
            return new VuxRackLookAndFeel_DocumentWindowButton ("maximise", juce::Colour (0xff119911),
                                                                lineGlyph ({ { 0.5f, 0.0f, 0.5f, 1.0f }, { 0.0f, 0.5f, 1.0f, 0.5f } }, 0.25f),
                                                                fullScreenGlyph());

        case juce::DocumentWindow::closeButton:
        {
            auto glyph = lineGlyph ({ { 0.0f, 0.0f, 1.0f, 1.0f }, { 1.0f, 0.0f, 0.0f, 1.0f } }, 0.35f);
            return new VuxRackLookAndFeel_DocumentWindowButton ("close", juce::Colour (0xfffd5f5a), glyph, glyph);
        }

        default:
            return nullptr;
    }
}

void VuxRackLookAndFeel::drawLevelMeter (juce::Graphics& g, int width, int height, float level)
{
    // The cast picks the overload that takes alpha from 0 to 255, here about 70 per cent. The bare
    // literal would be ambiguous with the float version, which runs from 0 to 1.
    g.setColour (juce::Colour (0xff555555).withAlpha ((juce::uint8) 0xb3));
    g.fillRoundedRectangle (0.0f, 0.0f, (float) width, (float) height, 3.0f);
    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x33));
    g.drawRoundedRectangle (1.0f, 1.0f, (float) width - 2.0f, (float) height - 2.0f, 3.0f, 1.0f);

    // Levels come from the audio side: a negative or not-a-number level lights nothing.
    const auto lit = level > 0.0f ? juce::jmin (100, juce::roundToInt (level * 100.0f)) : 0;
    // At a width of 206 each segment gets 2 pixels: 1.6 drawn, with a gap of 0.2 on either side.
    const auto segmentWidth = ((float) width - 6.0f) / 100.0f;

    for (int i = 0; i < 100; ++i)
    {
        // The last segment is the only red one and needs a lit count of 100. A level of 0.5 lights
        // segments 0 to 49 in blue.
        if (i < lit)
            g.setColour (i < 99 ? juce::Colour (0xff4682b4) : juce::Colour (0xffff0000));
        else
            g.setColour (juce::Colour (0xff808080).withAlpha ((juce::uint8) 0x99));

        g.fillRoundedRectangle (3.0f + (float) i * segmentWidth + 0.1f * segmentWidth, 3.0f,
                                0.8f * segmentWidth, (float) height - 6.0f, 0.4f * segmentWidth);
    }
}

} // namespace vux
