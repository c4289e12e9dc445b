#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace vux::OptionsPageLook
{

/** Fills the page with the pages' background colour (OptionsPageStyle). */
void fillBackground (juce::Graphics& g, const juce::Component& page);

/** A 2 pixel separator line across the page, in the pages' separator grey. */
void drawSeparator (juce::Graphics& g, int x, int y, int width);

/** The pages' controls, named as their members: a label on a transparent background (styled
    as OptionsPageStyle does, in the look's label text colour, which reads on the page background), a combo box that is not editable, a toggle and a text button with its tooltip. */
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
