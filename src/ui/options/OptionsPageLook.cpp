/*
 * Gives the option pages a common set of painting helpers, control factories and message boxes.
 * The factories return controls that have no parent yet: the caller owns them, must add them to a
 * page and must keep the pointer for as long as they are shown. Colours and label style come from
 * OptionsPageStyle, so a change there reaches these helpers too.
 */
#include "ui/options/OptionsPageLook.h"

#include "ui/options/OptionsPageStyle.h"

namespace vux::OptionsPageLook
{

void fillBackground (juce::Graphics& g, const juce::Component& page)
{
    g.setColour (OptionsPageStyle::getBackgroundColour());
    g.fillRect (page.getLocalBounds());
}

void drawSeparator (juce::Graphics& g, int x, int y, int width)
{
    g.setColour (juce::Colour (0xffc5c3cf));
    g.fillRect (x, y, width, 2);
}

std::unique_ptr<juce::Label> makeLabel (const juce::String& name, const juce::String& text)
{
    auto label = std::make_unique<juce::Label> (name, text);
    OptionsPageStyle::styleLabel (*label, juce::Justification::centredLeft);
    label->setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    return label;
}

std::unique_ptr<juce::ComboBox> makeComboBox (const juce::String& name, const juce::String& textWhenNothingSelected)
{
    auto box = std::make_unique<juce::ComboBox> (name);
    box->setEditableText (false);
    box->setJustificationType (juce::Justification::centredLeft);
    box->setTextWhenNothingSelected (textWhenNothingSelected);
    box->setTextWhenNoChoicesAvailable ("(no choices)");
    return box;
}

std::unique_ptr<juce::ToggleButton> makeToggle (const juce::String& name, const juce::String& text, const juce::String& tooltip)
{
    // The constructor uses the text as component name as well, so setName() must follow to make
    // the control findable under its own name.
    auto toggle = std::make_unique<juce::ToggleButton> (text);
    toggle->setName (name);
    toggle->setTooltip (tooltip);
    return toggle;
}

std::unique_ptr<juce::TextButton> makeTextButton (const juce::String& name, const juce::String& text, const juce::String& tooltip)
{
    // Here the constructor takes the name and shows it as the caption, until setButtonText()
    // replaces that.
    auto button = std::make_unique<juce::TextButton> (name);
    button->setButtonText (text);
    button->setTooltip (tooltip);
    return button;
}

void openValueBoxAfterKeyChange (juce::Slider& slider)
{
    // During a mouse drag an opened editor would get in the way of the gesture, so a held button
    // rules it out.
    if (slider.isShowing() && ! juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown()
        && slider.getTextBoxPosition() != juce::Slider::NoTextBox)
        slider.showTextBox();
}

void showWarning (const juce::String& title, const juce::String& message)
{
    // Returns at once, so code after the call runs while the box is still open.
    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, title, message);
}

void showInfo (const juce::String& title, const juce::String& message)
{
    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::InfoIcon, title, message);
}

} // namespace vux::OptionsPageLook
