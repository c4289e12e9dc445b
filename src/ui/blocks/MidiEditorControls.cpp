/*
 * Builds and configures the widgets that MIDI editors share, and converts between normalised
 * parameter values and the notes or semitones the widgets show. It keeps no state: callers own the
 * widgets and pass them in.
 */
#include "ui/blocks/MidiEditorControls.h"

namespace vux
{

std::unique_ptr<juce::Label> MidiEditorControls::makeCaption (const juce::String& text, juce::Rectangle<int> bounds,
                                                              juce::Justification justification)
{
    auto label = std::make_unique<juce::Label> (juce::String(), text);
    label->setFont (juce::Font (15.0f, juce::Font::plain).withTypefaceStyle ("Regular"));
    label->setJustificationType (justification);
    label->setEditable (false, false, false);
    label->setColour (juce::TextEditor::textColourId, juce::Colours::black);
    label->setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00000000));
    label->setBounds (bounds);
    return label;
}

juce::String MidiEditorControls::getNoteBoxName (int note)
{
    static const char* const names[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    // Note 61 gives 61 % 12 = 1, "C#", and 61 / 12 - 2 = 3, so "C#3". A negative note would index
    // before the table.
    return juce::String (names[note % 12]) + juce::String (note / 12 - 2);
}

void MidiEditorControls::fillNoteBox (juce::ComboBox& box)
{
    box.setEditableText (false);
    box.setJustificationType (juce::Justification::centredLeft);
    box.setTextWhenNothingSelected ("<any>");
    box.setTextWhenNoChoicesAvailable ("(no choices)");

    // ComboBox reserves id 0 for "nothing selected", hence the offset of one, which selectNote()
    // must match.
    for (int note = 0; note < 128; ++note)
        box.addItem (getNoteBoxName (note), note + 1);
}

void MidiEditorControls::selectNote (juce::ComboBox& box, float value)
{
    // 0.25 gives 31.75, so note 32 and id 33. A result such as 128 clears any earlier selection.
    const auto note = juce::roundToInt (value * 127.0f);

    if (juce::isPositiveAndBelow (note, 128))
        box.setSelectedId (note + 1, juce::dontSendNotification);
    else
        box.setSelectedId (0, juce::dontSendNotification);
}

void MidiEditorControls::setUpIncDecSlider (juce::Slider& slider, double minimum, double maximum,
                                            juce::Slider::TextEntryBoxPosition textBox, int textBoxWidth, int textBoxHeight)
{
    slider.setSliderStyle (juce::Slider::IncDecButtons);
    slider.setRange (minimum, maximum, 1.0);
    slider.setTextBoxStyle (textBox, false, textBoxWidth, textBoxHeight);
}

void MidiEditorControls::offerTextEntry (juce::Slider& slider)
{
    // Opening the text editor while a button is held would interrupt the mouse gesture that is
    // changing the value.
    if (slider.isShowing() && ! juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown())
        slider.showTextBox();
}

int MidiEditorControls::transposeSemitones (float value)
{
    // 0.62 gives 12 and 0.5 gives 0. Rounding absorbs float error, so whole semitones survive the
    // trip through transposeValue().
    return juce::roundToInt ((value - 0.5f) * 100.0f);
}

float MidiEditorControls::transposeValue (int semitones)
{
    return (float) semitones / 100.0f + 0.5f;
}

} // namespace vux
