#pragma once

#include "midi/MIDIControlListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vux
{

/** A read-only table of the MIDI assignments in force: kind, name and assignment of each
    assigned control. The rows are a snapshot the command took; they are not updated while
    the table shows. Message thread. */
class MidiAssignmentViewer : public juce::Component
{
public:
    using Row = MIDIControlListener::AssignmentRow;

    /** The rows must outlive the viewer. */
    explicit MidiAssignmentViewer (const juce::Array<Row>& rows);
    ~MidiAssignmentViewer() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    juce::TableListBox& getTable() noexcept { return table; }

    class MidiAssignmentTableModel : public juce::TableListBoxModel
    {
    public:
        explicit MidiAssignmentTableModel (MidiAssignmentViewer& owner) : viewer (owner) {}

        int getNumRows() override;
        void paintRowBackground (juce::Graphics& g, int rowNumber, int width, int height, bool rowIsSelected) override;
        void paintCell (juce::Graphics& g, int rowNumber, int columnId, int width, int height, bool rowIsSelected) override;

    private:
        MidiAssignmentViewer& viewer;
        juce::Font font { 14.0f };
    };

private:
    const juce::Array<Row>& rows;
    std::unique_ptr<MidiAssignmentTableModel> model;
    juce::TableListBox table;
    juce::Component fTablePanel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiAssignmentViewer)
};

} // namespace vux
