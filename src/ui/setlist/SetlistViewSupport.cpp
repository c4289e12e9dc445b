/*
 * Gives the setlist views and song dialogs free functions that keep no state of their own: each
 * call looks its object up again or works on the controls passed in. Lookups answer null when
 * nothing matches, so callers test the result before use. The denominator helpers belong together,
 * since the box is filled, shown and read back through its text.
 */
#include "ui/setlist/SetlistViewSupport.h"

#include "app/AppSettings.h"
#include "app/Globals.h"
#include "setlist/SetlistManager.h"
#include "ui/browser/BrowserControls.h"
#include "widgets/VuxRackLookAndFeel.h"

namespace vux::SetlistViewSupport
{

Setlist* getActiveSetlist (const SetlistManager& setlists)
{
    return setlists.getActiveSetlist();
}

Song* getActiveSong (const SetlistManager& setlists)
{
    auto* setlist = getActiveSetlist (setlists);
    return setlist != nullptr ? setlist->getActiveSong() : nullptr;
}

Song* findSongByUid (const SetlistManager& setlists, const juce::String& uid)
{
    // The master list is asked for only once a setlist exists. Searching it, not the active
    // setlist, finds a song the active setlist does not contain.
    if (setlists.getNumSetlists() == 0)
        return nullptr;

    for (auto* song : setlists.getMasterList().songs)
        if (song->uid == uid)
            return song;

    return nullptr;
}

bool isZeroBasedPC (const AppSettings& settings)
{
    return settings.userSettings != nullptr && settings.userSettings->getBoolValue ("zeroBasedPC", false);
}

juce::Image getBackgroundTexture()
{
    auto* lookAndFeel = Globals::getLookAndFeel();
    return lookAndFeel != nullptr ? lookAndFeel->getEditorBackgroundImage() : juce::Image();
}

void fillWithTexture (juce::Graphics& g, const juce::Image& texture)
{
    if (texture.isValid())
    {
        g.setTiledImageFill (texture, 0, 0, 1.0f);
        g.fillAll();
    }
    else
    {
        g.fillAll (juce::Colour (0xff2b2b2b));
    }
}

juce::Colour getListTextColour (const juce::Component& component, float alphaFactor)
{
    const auto colour = component.findColour (juce::ListBox::textColourId, true);
    // The cap stops a factor above 1 from wrapping in the 8-bit alpha: 200 times 1.5 is 300 and
    // becomes 255, not 44. An alpha of 255 halved gives 127, as the fraction is cut off.
    return colour.withAlpha ((juce::uint8) juce::jmin (255, (int) ((float) colour.getAlpha() * alphaFactor)));
}

//==============================================================================
void setUpCaption (juce::Component& parent, juce::Label& label, const juce::String& text)
{
    label.setText (text, juce::dontSendNotification);
    label.setFont (juce::Font (15.0f, juce::Font::plain));
    label.setEditable (false, false, false);
    parent.addAndMakeVisible (label);
}

void setUpValueBox (juce::Component& parent, juce::Slider& slider, double minimum, double maximum, double step)
{
    slider.setSliderStyle (juce::Slider::IncDecButtons);
    slider.setTextBoxStyle (juce::Slider::TextBoxLeft, false, 80, 20);
    slider.setRange (minimum, maximum, step);
    slider.setColour (juce::Slider::textBoxBackgroundColourId, juce::Colour (0xff4a4a4a));
    parent.addAndMakeVisible (slider);
}

void setUpNumerator (juce::Component& parent, juce::Label& label, juce::Label::Listener& listener)
{
    label.setText ("64", juce::dontSendNotification);
    label.setTooltip ("Beats per bar (double click to edit)");
    label.setFont (juce::Font (15.0f, juce::Font::plain));
    label.setJustificationType (juce::Justification::centred);
    // The last argument keeps what was typed when the label's editor loses the focus, instead of
    // discarding it.
    label.setEditable (true, true, false);
    label.setColour (juce::Label::backgroundColourId, juce::Colour (0xff4a4a4a));
    label.addListener (&listener);
    parent.addAndMakeVisible (label);
}

void setUpDenominator (juce::Component& parent, juce::ComboBox& box)
{
    fillDenominatorChoices (box);
    parent.addAndMakeVisible (box);
}

void showDenominator (juce::ComboBox& box, int denominator)
{
    box.setText (juce::String (denominator), juce::dontSendNotification);
}

int readDenominator (const juce::ComboBox& box)
{
    const auto text = box.getText().trim();
    // Reading the text, not the selected item, lets a value outside the choices survive: a shown
    // "3" reads back as 3. An empty text passes containsOnly(), hence the second test; it gives 4,
    // and so does "4x".
    return text.containsOnly ("0123456789") && text.isNotEmpty() ? text.getIntValue() : 4;
}

void endDialog (juce::Component& content, int result)
{
    // Content that sits in no dialog window is left alone, so the call then has no effect.
    if (auto* window = content.findParentComponentOfClass<juce::DialogWindow>())
        window->exitModalState (result);
}

void focusWhileOpening (juce::TextEditor& editor, int& paintCount)
{
    // The caller keeps the counter between paints. Starting from 0, the first two paints take the
    // focus and later ones return here, so the user's own selection and focus are not overridden
    // while typing.
    if (paintCount > 1)
        return;

    ++paintCount;
    editor.selectAll();
    editor.toFront (true);
    editor.grabKeyboardFocus();
}

void showWarningLater (const juce::String& title, const juce::String& message)
{
    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, title, message, "OK");
}

} // namespace vux::SetlistViewSupport
