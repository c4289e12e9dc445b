/*
 * Lists MIDI port names and passes each flip to the owner, which holds the ticks. Clicks, double
 * clicks and Return all end in flipRow(), which calls the owner and repaints; painting then asks
 * the owner for each visible row's state. The list itself remembers only the names and the
 * direction, and sends both with every question.
 */
#include "ui/options/MidiSelectorListBox.h"

#include "platform/MidiDevices.h"
#include "ui/options/IMidiDeviceSelector.h"

namespace vux
{

MidiSelectorListBox::MidiSelectorListBox (const MidiDevices& devices, IMidiDeviceSelector& owner, bool listsInputs)
    : juce::ListBox ({}, nullptr),
      isInput (listsInputs),
      selector (owner)
{
    // The same names, in the same order, under which the program opens and switches off ports.
    items = isInput ? devices.getInputNames() : devices.getOutputNames();
    // The names must be in place first: setModel() asks for the row count at once.
    setModel (this);
    setOutlineThickness (1);
}

MidiSelectorListBox::~MidiSelectorListBox()
{
    // Detaches the model while it still exists; the ListBox base is destroyed after it.
    setModel (nullptr);
}

int MidiSelectorListBox::getNumRows()
{
    return items.size();
}

void MidiSelectorListBox::paint (juce::Graphics& g)
{
    juce::ListBox::paint (g);

    if (items.isEmpty())
    {
        g.setColour (juce::Colour (0xff808080));
        g.setFont (13.0f);
        g.drawText (getNoItemsMessage(), 0, 0, getWidth(), getHeight() / 2, juce::Justification::centred, true);
    }
}

juce::String MidiSelectorListBox::getNoItemsMessage() const
{
    return MidiDevices::getNoDevicesText (isInput);
}

void MidiSelectorListBox::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool rowIsSelected)
{
    if (! juce::isPositiveAndBelow (row, items.size()))
        return;

    if (rowIsSelected)
        g.fillAll (findColour (juce::TextEditor::highlightColourId).withMultipliedAlpha (0.3f));

    const auto enabled = isEnabled();
    // A disabled list does not ask the owner at all.
    const auto ticked = ! enabled || selector.isDeviceSelected (items[row], isInput);
    const auto tickX = getTickBoxRight();
    // With a row height of 20 the box is 15 wide, from x = 10 to 25, and 2.5 from the top; clicks
    // left of 25 count as hits.
    const auto size = (float) height * 0.75f;

    getLookAndFeel().drawTickBox (g, *this, (float) tickX - size, ((float) height - size) * 0.5f, size, size,
                                  ticked, enabled, true, false);

    g.setFont ((float) height * 0.6f);
    g.setColour (findColour (juce::ListBox::textColourId, true).withMultipliedAlpha (enabled ? 1.0f : 0.2f));
    g.drawText (items[row], tickX, 0, width - tickX - 2, height, juce::Justification::centredLeft, true);
}

void MidiSelectorListBox::listBoxItemClicked (int row, const juce::MouseEvent& event)
{
    selectRow (row);

    if (event.x < getTickBoxRight())
        flipRow (row);
}

void MidiSelectorListBox::listBoxItemDoubleClicked (int row, const juce::MouseEvent&)
{
    flipRow (row);
}

void MidiSelectorListBox::returnKeyPressed (int lastRowSelected)
{
    // The row is -1 when none is selected; flipRow() ignores it.
    flipRow (lastRowSelected);
}

void MidiSelectorListBox::flipRow (int row)
{
    if (juce::isPositiveAndBelow (row, items.size()))
        selector.toggleDeviceSelection (items[row], isInput);

    repaint();
}

} // namespace vux
