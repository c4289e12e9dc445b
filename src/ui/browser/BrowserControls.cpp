/*
 * Paints the browser's button icons into images and configures the controls and modal windows
 * passed to it. An icon begins as a transparent square, gets shapes whose positions are fractions
 * of its side length, and goes to an image button for its normal, hover and lit looks. The other
 * functions share no state: each works on the window content, text editor, combo box or slider it
 * receives, which stays the caller's.
 */
#include "ui/browser/BrowserControls.h"

#include "app/WindowBackground.h"

namespace vux
{

namespace
{
// The inset of 2 keeps the 2-pixel stroke inside the image. The ring's grey stays set in the
// context, so callers choose their own colour again afterwards.
void drawRing (juce::Graphics& g, juce::Rectangle<float> area)
{
    g.setColour (juce::Colour (0xffd0d0d0));
    g.drawEllipse (area.reduced (2.0f), 2.0f);
}

void drawIcon (juce::Graphics& g, BrowserIcons::Icon icon, float s)
{
    using Icon = BrowserIcons::Icon;
    const juce::Rectangle<float> area (0.0f, 0.0f, s, s);
    const auto c = s / 2.0f;
    const auto light = juce::Colour (0xffe0e0e0);
    g.setColour (light);

    switch (icon)
    {
        case Icon::addCircle:
        case Icon::addPlugin:
            drawRing (g, area);
            g.setColour (light);
            // With s = 32 the upright bar is 2.56 wide from x = 14.72 and runs from y = 8 to 24;
            // the next line is the same bar lying down.
            g.fillRect (c - s * 0.04f, s * 0.25f, s * 0.08f, s * 0.5f);
            g.fillRect (s * 0.25f, c - s * 0.04f, s * 0.5f, s * 0.08f);
            break;

        case Icon::moreCircle:
            drawRing (g, area);
            g.setColour (light);
            // The dots' centres lie 0.2 s apart; taking off the radius of 0.06 s turns a centre
            // into a left edge. With s = 32 the edges are at 7.68, 14.08 and 20.48.
            for (int i = -1; i <= 1; ++i)
                g.fillEllipse (c + (float) i * s * 0.2f - s * 0.06f, c - s * 0.06f, s * 0.12f, s * 0.12f);
            break;

        case Icon::edit:
        {
            juce::Path pencil;
            pencil.startNewSubPath (s * 0.25f, s * 0.75f);
            pencil.lineTo (s * 0.3f, s * 0.58f);
            pencil.lineTo (s * 0.65f, s * 0.23f);
            pencil.lineTo (s * 0.77f, s * 0.35f);
            pencil.lineTo (s * 0.42f, s * 0.7f);
            pencil.closeSubPath();
            g.fillPath (pencil);
            break;
        }

        case Icon::play:
        {
            juce::Path triangle;
            triangle.addTriangle (s * 0.32f, s * 0.22f, s * 0.32f, s * 0.78f, s * 0.78f, c);
            g.fillPath (triangle);
            break;
        }

        case Icon::stop:
            g.fillRect (s * 0.28f, s * 0.28f, s * 0.44f, s * 0.44f);
            break;

        case Icon::metronome:
        {
            juce::Path body;
            body.addTriangle (c, s * 0.15f, s * 0.22f, s * 0.85f, s * 0.78f, s * 0.85f);
            g.strokePath (body, juce::PathStrokeType (2.0f));
            g.drawLine (c, s * 0.7f, s * 0.7f, s * 0.3f, 2.0f);
            break;
        }

        case Icon::overrideOff:
        case Icon::overrideOn:
            g.setColour (icon == Icon::overrideOn ? juce::Colour (0xffffa500) : juce::Colour (0xff505050));
            g.fillEllipse (area.reduced (s * 0.3f));
            break;

        case Icon::capture:
            g.drawEllipse (area.reduced (s * 0.25f), 2.0f);
            g.fillEllipse (area.reduced (s * 0.4f));
            break;

        case Icon::clearOverride:
            g.drawLine (s * 0.28f, s * 0.28f, s * 0.72f, s * 0.72f, 2.5f);
            g.drawLine (s * 0.72f, s * 0.28f, s * 0.28f, s * 0.72f, 2.5f);
            break;
    }
}
} // namespace

juce::Image BrowserIcons::make (Icon icon, int size)
{
    juce::Image image (juce::Image::ARGB, size, size, true);
    juce::Graphics g (image);
    drawIcon (g, icon, (float) size);
    return image;
}

void BrowserIcons::setImages (juce::ImageButton& button, const juce::Image& normal, juce::Colour overTint,
                              const juce::Image& on, juce::Colour onTint)
{
    // Without a valid "on" image the normal one is used, so the lit state has something to draw.
    const auto& down = on.isValid() ? on : normal;
    // The three flags leave the button's size alone, rescale the image to the button and keep its
    // proportions.
    button.setImages (false, true, true,
                      normal, 1.0f, juce::Colours::transparentBlack,
                      normal, 1.0f, overTint,
                      down, 1.0f, onTint);
}

int runDialog (juce::Component& content, const juce::String& title, juce::Component* centreOn, bool resizable)
{
    juce::DialogWindow::LaunchOptions options;
    options.content.setNonOwned (&content);
    options.dialogTitle = title;
    options.dialogBackgroundColour = getWindowBackgroundColour();
    options.componentToCentreAround = centreOn;
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = true;
    options.resizable = resizable;
    // Blocks in a nested message loop until the window is dismissed, so the program's state may
    // differ when this returns.
    return options.runModal();
}

void restrictNumeratorEditor (juce::TextEditor& editor)
{
    editor.setInputRestrictions (2, "1234567890");
}

int parseNumerator (const juce::String& text)
{
    // Text without a number reads as 0 and is raised to 1. Two typed digits reach 99 at most; the
    // limit of 128 matters for longer text.
    return juce::jlimit (1, 128, text.getIntValue());
}

void fillDenominatorChoices (juce::ComboBox& box)
{
    int id = 1;

    // Ids start at 1 because a combo box uses 0 for "nothing selected"; the unit is 2 to the power
    // of id - 1, so "4" has id 3.
    for (auto unit : { "1", "2", "4", "8", "16", "32", "64" })
        box.addItem (unit, id++);

    box.setEditableText (false);
    // Only a placeholder: while it shows, the selected id is still 0, not the 3 of the real "4"
    // item.
    box.setTextWhenNothingSelected ("4");
    box.setTextWhenNoChoicesAvailable ("(no choices)");
    box.setTooltip ("Beat unit");
}

void setUpTempoSlider (juce::Slider& slider, int textBoxHeight)
{
    slider.setSliderStyle (juce::Slider::IncDecButtons);
    slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 54, textBoxHeight);
    slider.setRange (10.0, 640.0, 0.1);
    slider.setNumDecimalPlacesToDisplay (1);
    slider.setTooltip ("Tempo information (BPM)");
}

} // namespace vux
