/*
 * Shows a list of assignments as a read-only table of three columns that fills the component. The
 * constructor hands the table a model that holds a reference back to the viewer, and the table
 * then asks that model for the row count and for each cell. The model reads the caller's array
 * directly, without a copy.
 */
#include "ui/dialogs/MidiAssignmentViewer.h"

namespace vux
{

MidiAssignmentViewer::MidiAssignmentViewer (const juce::Array<Row>& rowList)
    : rows (rowList), model (std::make_unique<MidiAssignmentTableModel> (*this))
{
    fTablePanel.setName ("fTablePanel");
    // Added before the table, so it lies behind it; resized() gives both the same bounds.
    addAndMakeVisible (fTablePanel);

    auto& header = table.getHeader();
    const auto flags = juce::TableHeaderComponent::defaultFlags;
    header.addColumn ("Kind", 1, 50, 30, -1, flags);
    header.addColumn ("Name", 2, 50, 30, -1, flags);
    header.addColumn ("MIDI assignment", 3, 50, 30, -1, flags);

    table.setModel (model.get());
    addAndMakeVisible (table);
    // Comes last because it triggers resized(), which sets the widths of the columns added above.
    setSize (600, 400);
}

MidiAssignmentViewer::~MidiAssignmentViewer()
{
    table.setModel (nullptr);
}

void MidiAssignmentViewer::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff555555).darker (0.4f));
}

void MidiAssignmentViewer::resized()
{
    const auto area = getLocalBounds().reduced (4);
    fTablePanel.setBounds (area);
    table.setBounds (area);

    // At 600 pixels wide the area is 592 and a sixth is 98, so the columns get 98, 196 and 294
    // less the scroll bar.
    const auto sixth = fTablePanel.getWidth() / 6;
    auto& header = table.getHeader();
    header.setColumnWidth (1, sixth);
    header.setColumnWidth (2, sixth * 2);
    header.setColumnWidth (3, sixth * 3 - table.getVerticalScrollBar().getWidth());
}

//==============================================================================
int MidiAssignmentViewer::MidiAssignmentTableModel::getNumRows()
{
    return viewer.rows.size();
}

void MidiAssignmentViewer::MidiAssignmentTableModel::paintRowBackground (juce::Graphics& g, int rowNumber, int, int, bool)
{
    if (rowNumber % 2 == 1)
        g.fillAll (juce::Colours::white.withAlpha ((juce::uint8) 0x0c));
}

void MidiAssignmentViewer::MidiAssignmentTableModel::paintCell (juce::Graphics& g, int rowNumber, int columnId,
                                                                int width, int height, bool)
{
    juce::String text;

    // A row outside the array leaves the text empty.
    if (juce::isPositiveAndBelow (rowNumber, viewer.rows.size()))
    {
        const auto& row = viewer.rows.getReference (rowNumber);
        text = columnId == 1 ? row.kind : columnId == 2 ? row.controlName : row.assignmentText;
    }

    g.setColour (juce::Colours::white);
    g.setFont (font);
    g.drawText (text, 2, 0, width - 4, height, juce::Justification::centredLeft, true);
}

} // namespace vux
