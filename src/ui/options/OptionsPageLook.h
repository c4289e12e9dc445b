#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace vux::OptionsPageLook
{

/** The window background of the application's look (black when it names none): what every
    options page paints under its controls and what the options windows show around them. */
juce::Colour getBackgroundColour();

/** Fills the page with the background colour. */
void fillBackground (juce::Graphics& g, const juce::Component& page);

/** A 2 pixel separator line across the page, in the pages' separator grey. */
void drawSeparator (juce::Graphics& g, int x, int y, int width);

/** A plain label of the pages: 15 points, not editable, left-aligned and centred vertically. */
void styleLabel (juce::Label& label, juce::Justification justification = juce::Justification::centredLeft);

/** The pages' controls, named as their members: a label on a transparent background (styled
    as above, in the look's label text colour, which reads on the page background), a combo box that is not editable, a toggle and a text button with its tooltip. */
std::unique_ptr<juce::Label> makeLabel (const juce::String& name, const juce::String& text);
std::unique_ptr<juce::ComboBox> makeComboBox (const juce::String& name, const juce::String& textWhenNothingSelected);
std::unique_ptr<juce::ToggleButton> makeToggle (const juce::String& name, const juce::String& text, const juce::String& tooltip);
std::unique_ptr<juce::TextButton> makeTextButton (const juce::String& name, const juce::String& text, const juce::String& tooltip);

/** Opens the slider's value box for typing after a change from the keyboard or the wheel:
    when it is showing, no mouse button is held and it has a value box. */
void openValueBoxAfterKeyChange (juce::Slider& slider);

/** Shows an asynchronous warning or information box. */
void showWarning (const juce::String& title, const juce::String& message);
void showInfo (const juce::String& title, const juce::String& message);

} // namespace vux::OptionsPageLook
