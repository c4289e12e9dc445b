// The MIDI monitor's list: messages of any length and content from a device (the first byte
// of each piece says how long it is), queued, taken out into the list with its cap, and
// described as each row paints them.
#include "FuzzSupport.h"

#include "ui/tools/MIDIMonitorPanel.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    vux::fuzz::initialiseProcess();

    vux::MIDIMonitorPanel panel;
    const juce::String source ("Fuzz");
    size_t position = 0;

    while (position < size)
    {
        const auto length = juce::jmin ((size_t) data[position] + 1, size - position - 1);
        ++position;

        if (length > 0)
            panel.addMessage (source, juce::MidiMessage (data + position, (int) length, (double) position));

        position += length;
    }

    panel.takePendingMessages();
    auto& list = panel.getList();
    juce::Image canvas (juce::Image::ARGB, 400, 20, true);
    juce::Graphics g (canvas);

    for (int row = 0; row <= list.getNumEntries(); ++row)
        list.paintListBoxItem (row, g, 400, 20, row % 2 == 0);

    return 0;
}
