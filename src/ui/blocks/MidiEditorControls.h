#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vux
{

/** The controls the MIDI blocks' editors build alike. */
struct MidiEditorControls
{
    /** A caption: 15-point regular font, not editable, black text editor on a transparent
        background, placed at the bounds. */
    static std::unique_ptr<juce::Label> makeCaption (const juce::String& text, juce::Rectangle<int> bounds,
                                                     juce::Justification justification = juce::Justification::centredLeft);

    /** The 128 MIDI notes, id n + 1 for note n, named with sharps from "C-2" to "G8". */
    static void fillNoteBox (juce::ComboBox& box);
    static juce::String getNoteBoxName (int note);

    /** Selects the note nearest to value × 127 without notification; a note outside the
        box selects nothing. */
    static void selectNote (juce::ComboBox& box, float value);

    /** An increment/decrement slider over min..max in steps of 1, with the number box
        where the text box position says. */
    static void setUpIncDecSlider (juce::Slider& slider, double minimum, double maximum,
                                   juce::Slider::TextEntryBoxPosition textBox, int textBoxWidth, int textBoxHeight);

    /** After a change: opens the number box for the next entry when the slider shows and
        no mouse button is held. */
    static void offerTextEntry (juce::Slider& slider);

    /** The whole semitones a transpose parameter value stands for, -50..50. */
    static int transposeSemitones (float value);

    /** The parameter value of whole semitones. */
    static float transposeValue (int semitones);
};

} // namespace vux
