#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vux
{

/** The small icons of the rackspace browser's buttons, drawn in code at the size asked. */
namespace BrowserIcons
{
    enum class Icon { addCircle, moreCircle, edit, play, stop, metronome, addPlugin,
                      overrideOff, overrideOn, capture, clearOverride };

    juce::Image make (Icon icon, int size = 32);

    /** Gives an image button its icon at full opacity, scaled with its proportions kept, a
        tint under the mouse and, when the "on" image is given, that image while lit. */
    void setImages (juce::ImageButton& button, const juce::Image& normal, juce::Colour overTint,
                    const juce::Image& on = {}, juce::Colour onTint = juce::Colours::transparentBlack);
}

/** Runs a fixed-size property dialog modally in a window that does not own it: the native
    title bar, no resizing unless asked, Escape working the close button. Returns the result
    the content ended the run with (the close button gives 0). */
int runDialog (juce::Component& content, const juce::String& title, juce::Component* centreOn, bool resizable = false);

/** The beats-per-bar fields: their editors take at most two digits, and what was typed
    becomes a numerator of 1 to 128 (empty, zero or no number gives 1). */
void restrictNumeratorEditor (juce::TextEditor& editor);
int parseNumerator (const juce::String& text);

/** The beat-unit chooser: "1" to "64" with item ids 1 to 7, not editable. */
void fillDenominatorChoices (juce::ComboBox& box);

/** A tempo box: increment and decrement buttons with a number box below, 10 to 640 bpm in
    steps of 0.1 shown with one decimal. */
void setUpTempoSlider (juce::Slider& slider, int textBoxHeight);

} // namespace vux
