/*
 * Presents the filter's table as a list and writes the user's choices back to it. One index serves
 * as row, table entry and parameter number. An entry of 0 allows the kind, 1 to numEntries maps it
 * to the kind one below that value, and anything larger blocks it. A click runs a menu whose
 * result goes through applyMenuChoice() to the processor; painting reads the entry afresh, so the
 * list holds no copy of it.
 */
#include "ui/blocks/MidiFilterEditorComponent.h"

#include "internal/midi/MidiFilterProcessor.h"

namespace vux
{

namespace
{
const juce::Colour allowedColour (0xff006400);
const juce::Colour blockedColour (0xff8b0000);

/** Green-yellow darkened by 0.4: each colour channel divided by 1.4 and cut. */
juce::Colour mappedColour()
{
    const juce::Colour base (0xffadff2f);
    // The channels 173, 255 and 47 become 123, 182 and 33; the cast drops the fraction.
    const auto darker = [] (juce::uint8 channel) { return (juce::uint8) (channel / 1.4); };
    return juce::Colour (darker (base.getRed()), darker (base.getGreen()), darker (base.getBlue()), base.getAlpha());
}

// Note rows get no mapping submenu and cannot be picked as mapping targets.
bool isNoteRow (int row)
{
    return row == MidiFilterProcessor::notesEntry || row == MidiFilterProcessor::noteOnEntry
        || row == MidiFilterProcessor::noteOffEntry;
}

bool isBlockedValue (int entry)
{
    return entry > MidiFilterProcessor::numEntries;
}

// Together with isBlockedValue() this leaves 0 as the one allowed value; negative entries count as
// mapped.
bool isMappedValue (int entry)
{
    return entry < 0 || (entry > 0 && entry <= MidiFilterProcessor::numEntries);
}
} // namespace

//==============================================================================
MidiFilterEditorComponent::CCListBox::CCListBox (MidiFilterProcessor& block)
    : juce::ListBox ("lbCCMessages"),
      processor (block)
{
    // Labels are added in entry order, so a row number indexes both the label and the table.
    // getNumRows() counts them, so they are complete before the model is set.
    for (int entry = 0; entry < MidiFilterProcessor::numEntries; ++entry)
    {
        if (entry == MidiFilterProcessor::noteOnEntry)
            rowLabels.add ("NoteOn");
        else if (entry == MidiFilterProcessor::noteOffEntry)
            rowLabels.add ("NoteOff");
        else
            rowLabels.add (block.getParameterNameOf (entry));
    }

    setModel (this);
    setOutlineThickness (1);
}

int MidiFilterEditorComponent::CCListBox::getNumRows()
{
    return rowLabels.size();
}

juce::String MidiFilterEditorComponent::CCListBox::getRowText (int row) const
{
    const auto entry = processor.getEntry (row);
    // Stands for entry 0. An entry of 3 reads " -> " and the name of kind 2, since stored targets
    // are one above the kind's index.
    juce::String suffix (" - Allowed");

    if (isBlockedValue (entry))
        suffix = " - Blocked";
    else if (isMappedValue (entry))
        suffix = " -> " + processor.getParameterNameOf (entry - 1);

    return rowLabels[row] + suffix;
}

juce::Colour MidiFilterEditorComponent::CCListBox::getRowColour (int row) const
{
    const auto entry = processor.getEntry (row);

    if (isBlockedValue (entry))
        return blockedColour;

    return isMappedValue (entry) ? mappedColour() : allowedColour;
}

void MidiFilterEditorComponent::CCListBox::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool rowIsSelected)
{
    // A ListBox may ask for rows past the end to fill its visible area; those have no label or
    // entry.
    if (! juce::isPositiveAndBelow (row, rowLabels.size()))
        return;

    if (rowIsSelected)
    {
        const auto highlight = findColour (juce::TextEditor::highlightColourId);
        // An opaque highlight, alpha 255, becomes alpha 76, so the selection stays a faint tint.
        g.fillAll (highlight.withAlpha ((juce::uint8) juce::jmin (255, (int) (highlight.getAlpha() * 0.3f))));
    }

    // A button's face, painted as the row's bar; it never becomes a child.
    juce::TextButton face;
    // In a row 22 high the bar is 19 high and starts 2 down, leaving a gap between neighbouring
    // bars. The saved state is restored afterwards so that the text is not shifted too.
    face.setSize (width, (int) (0.9 * height));
    g.saveState();
    g.setOrigin (0, (int) (0.1 * height));
    getLookAndFeel().drawButtonBackground (g, face, getRowColour (row), false, false);
    g.restoreState();

    auto textColour = findColour (juce::ListBox::textColourId, true);

    if (! isEnabled())
        textColour = textColour.withMultipliedAlpha (0.2f);

    g.setFont ((float) height * 0.6f);
    g.setColour (textColour);
    g.drawText (getRowText (row), 5, 0, width - 7, height, juce::Justification::centredLeft, true);
}

juce::PopupMenu MidiFilterEditorComponent::CCListBox::createRowMenu (int row) const
{
    juce::PopupMenu menu;
    const auto name = processor.getParameterNameOf (row);

    if (name.isNotEmpty())
        menu.addSectionHeader (name);

    // These ids share one number space with the mapping targets 1 to numEntries, so numEntries
    // must stay below 1000.
    menu.addItem (allowItem, "Allow");
    menu.addItem (blockItem, "Block");

    if (! isNoteRow (row))
    {
        juce::PopupMenu targets;

        // The item id is the kind plus one, exactly the value the table stores, and keeps clear of
        // 0, which PopupMenu returns when dismissed. Unsuitable targets are listed but disabled.
        for (int kind = 0; kind < MidiFilterProcessor::numEntries; ++kind)
            targets.addItem (kind + 1, processor.getParameterNameOf (kind),
                             kind != MidiFilterProcessor::polyAftertouchEntry && ! isNoteRow (kind));

        menu.addSubMenu ("Map to...", targets);
    }

    menu.addSeparator();
    menu.addItem (cancelItem, "Cancel");
    return menu;
}

// Cancel (-1) and a dismissed menu (0) both fall through to the early return, so listeners hear
// nothing of them.
void MidiFilterEditorComponent::CCListBox::applyMenuChoice (int row, int choice)
{
    if (choice == allowItem)
        processor.setEntry (row, 0);
    else if (choice == blockItem)
        processor.setEntry (row, MidiFilterProcessor::blockedValue);
    else if (choice >= 1 && choice <= MidiFilterProcessor::numEntries)
        processor.setEntry (row, choice);
    else
        return;

    // Sent after the entry is written, so the value read back is the new one. A row without a
    // parameter yields null and is skipped.
    if (auto* parameter = processor.getParameters()[row])
        parameter->sendValueChangedMessageToListeners (processor.getParameterValue (row));
}

void MidiFilterEditorComponent::CCListBox::listBoxItemClicked (int row, const juce::MouseEvent&)
{
    selectRow (row);
    auto menu = createRowMenu (row);

    // The menu runs the message loop, and the editor may be closed meanwhile (its block
    // removed by a script or over OSC): the choice then reaches nothing.
    const SafePointer<CCListBox> alive (this);
    // The copy is what gets called: if the list is deleted while the menu is open, its member
    // function object dies with it, but the running one survives.
    const auto choose = chooseFromMenu;
    const auto choice = choose != nullptr ? choose (menu) : menu.show();

    if (alive == nullptr)
        return;

    applyMenuChoice (row, choice);
    repaint();
}

//==============================================================================
MidiFilterEditorComponent::MidiFilterEditorComponent (MidiFilterProcessor& block)
    : processor (block),
      lbCCMessages (block)
{
    titleLabel.setFont (juce::Font (15.0f, juce::Font::plain).withTypefaceStyle ("Regular"));
    titleLabel.setJustificationType (juce::Justification::centredLeft);
    titleLabel.setEditable (false, false, false);

    btnAllowAll.setTooltip ("Allow all messages");
    btnBlockAll.setTooltip ("Block all messages defined here");
    btnAllowAll.addListener (this);
    btnBlockAll.addListener (this);

    for (auto* child : std::initializer_list<juce::Component*> { &lbCCMessages, &titleLabel, &btnAllowAll, &btnBlockAll })
        addAndMakeVisible (child);

    // Sizing comes last because it triggers resized(), which lays out the children;
    // MidiFilterEditor takes its own size from this one.
    setSize (450, 450);
}

MidiFilterEditorComponent::~MidiFilterEditorComponent()
{
    btnAllowAll.removeListener (this);
    btnBlockAll.removeListener (this);
}

void MidiFilterEditorComponent::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (0xffc5c3cf));
    // A rule between title and list. Starting 5 pixels left of the edge makes it end 5 short of
    // the right one, at 445 for a width of 450.
    g.fillRect (-5, 38, getWidth(), 3);
}

void MidiFilterEditorComponent::resized()
{
    // At 450 x 450 the list is 432 x 352 and ends at y 408, and the buttons start at y 416. They
    // keep their distance from the right and bottom edges when the size changes.
    const auto w = getWidth(), h = getHeight();
    lbCCMessages.setBounds (8, 56, w - 18, h - 98);
    titleLabel.setBounds (16, 8, 264, 24);
    btnAllowAll.setBounds (w - 90, h - 34, 80, 24);
    btnBlockAll.setBounds (w - 178, h - 34, 80, 24);
}

void MidiFilterEditorComponent::buttonClicked (juce::Button* button)
{
    // These are table values, not a 0..1 range. The list is not repainted here; that happens
    // through MidiFilterEditor::update() when the block reports the change.
    const auto value = button == &btnAllowAll ? 0.0f : (float) MidiFilterProcessor::blockedValue;

    for (int index = 0; index < processor.getParameters().size(); ++index)
        processor.setParameterValue (index, value);
}

} // namespace vux
