#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vux
{

class IMidiDeviceSelector;
class MidiDevices;

/** A list of the computer's MIDI input or output ports, each with a tick box; the owner
    decides the ticks through IMidiDeviceSelector. A click on the tick box, a double click or
    Return on a row flips it. A disabled list shows every row ticked and its names faded.

    The names are read once, when the list is built. Message thread. */
class MidiSelectorListBox : public juce::ListBox,
                            public juce::ListBoxModel
{
public:
    /** Lists the devices' inputs, or outputs. */
    MidiSelectorListBox (const MidiDevices& devices, IMidiDeviceSelector& selector, bool isInput);
    ~MidiSelectorListBox() override;

    void paint (juce::Graphics& g) override;

    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool rowIsSelected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent& event) override;
    void listBoxItemDoubleClicked (int row, const juce::MouseEvent& event) override;
    void returnKeyPressed (int lastRowSelected) override;

    const juce::StringArray& getItems() const noexcept { return items; }

    /** What the list shows while it has no ports. */
    juce::String getNoItemsMessage() const;

    /** The x below which a click in a row lands on its tick box. */
    int getTickBoxRight() const noexcept { return getRowHeight() + 5; }

private:
    void flipRow (int row);

    juce::StringArray items;
    bool isInput;
    IMidiDeviceSelector& selector;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiSelectorListBox)
};

} // namespace vux
