/*
 * Collects MIDI messages and lists them with time, source and text. A new message is stored under
 * the list's lock, then an asynchronous update refreshes the rows on the message thread and
 * scrolls to the newest. Painting works on copies of the entries, so the lock is held only briefly
 * for each row. Times count from the first message since creation or the last clear.
 */
#include "ui/MIDIMonitorPanel.h"

#include "app/MidiMessageText.h"

namespace vux
{

MIDIMonitorPanel::MIDIItemsListBox::MIDIItemsListBox()
    : juce::ListBox ("listItems", nullptr)
{
    setModel (this);
    setOutlineThickness (1);
}

MIDIMonitorPanel::MIDIItemsListBox::~MIDIItemsListBox()
{
    // The list is its own model, so the pointer is cleared before the base classes are destroyed.
    setModel (nullptr);
}

void MIDIMonitorPanel::MIDIItemsListBox::add (const juce::String& sourceName, const juce::MidiMessage& message)
{
    const juce::ScopedLock sl (lock);

    // Zero means no start yet. Trimming leaves the start alone, so the times of the remaining rows
    // do not jump.
    if (startTime <= 0.0)
        startTime = message.getTimeStamp();

    entries.add ({ sourceName, message });

    if (entries.size() > maxEntries)
    {
        // Dropping the oldest half at once spares moving the array for every message. With a limit
        // of 1000, for example, entry 1001 would leave 501.
        entries.removeRange (0, maxEntries / 2);
        entries.minimiseStorageOverheads();
    }
}

void MIDIMonitorPanel::MIDIItemsListBox::clearEntries()
{
    const juce::ScopedLock sl (lock);
    entries.clear();
    // Makes the next message the new zero point.
    startTime = 0.0;
}

int MIDIMonitorPanel::MIDIItemsListBox::getNumEntries() const
{
    const juce::ScopedLock sl (lock);
    return entries.size();
}

MIDIMonitorPanel::MIDIItemsListBox::MonitorEntry MIDIMonitorPanel::MIDIItemsListBox::getEntry (int row) const
{
    const juce::ScopedLock sl (lock);

    if (juce::isPositiveAndBelow (row, entries.size()))
        return entries.getReference (row);

    // The list can shrink between counting the rows and painting them, so a row that is gone
    // yields an empty message.
    return { {}, juce::MidiMessage::createSysExMessage (nullptr, 0) };
}

juce::String MIDIMonitorPanel::MIDIItemsListBox::getTimeText (int row) const
{
    const auto entry = getEntry (row);
    const juce::ScopedLock sl (lock);
    // Seconds become whole milliseconds, cut off and not rounded: a start of 12.5 and a stamp of
    // 12.75 show 250.
    return juce::String ((juce::int64) ((entry.message.getTimeStamp() - startTime) * 1000.0));
}

int MIDIMonitorPanel::MIDIItemsListBox::getNumRows()
{
    return getNumEntries();
}

void MIDIMonitorPanel::MIDIItemsListBox::paintListBoxItem (int rowNumber, juce::Graphics& g, int width, int height, bool rowIsSelected)
{
    const auto entry = getEntry (rowNumber);
    // The first 74 pixels belong to the time, and the source gets 40 percent of the width less 78.
    // At width 578 that is 200, so the message text starts at 274 and has 304 left. A hidden
    // source column gives its space to the text.
    const auto sourceWidth = hideSourceColumn ? 0 : (int) ((width - 78) * 0.4);

    g.setFont ((float) height * 0.7f);
    g.setColour (findColour (juce::ListBox::textColourId).withMultipliedAlpha (rowIsSelected ? 1.0f : 0.6f));
    g.drawText (getTimeText (rowNumber), 2, 0, 70, height, juce::Justification::centredLeft, true);
    g.drawText (entry.source, 74, 0, sourceWidth, height, juce::Justification::centredLeft, true);

    g.setColour (juce::Colours::white);
    g.drawText (midiMessageToText (entry.message), 74 + sourceWidth, 0, width - 74 - sourceWidth, height,
                juce::Justification::centredLeft, true);
}

//==============================================================================
MIDIMonitorPanel::MIDIMonitorPanel()
    : list (std::make_unique<MIDIItemsListBox>())
{
    lblTitle.setText ("MIDI Monitor", juce::dontSendNotification);
    lblTitle.setFont (juce::Font (15.0f, juce::Font::plain));
    lblTitle.setJustificationType (juce::Justification::centredLeft);
    lblTitle.setEditable (false, false, false);
    addAndMakeVisible (lblTitle);

    btnClear.setButtonText ("Clear");
    btnClear.onClick = [this] { clear(); };
    addAndMakeVisible (btnClear);

    addAndMakeVisible (*list);
    setSize (600, 400);
}

MIDIMonitorPanel::~MIDIMonitorPanel()
{
    // Keeps a pending update from reaching the panel during its destruction.
    cancelPendingUpdate();
}

void MIDIMonitorPanel::addMessage (const juce::String& sourceName, const juce::MidiMessage& message)
{
    list->add (sourceName, message);
    // Follows the store, so the update finds the entry; messages arriving before it runs share one
    // refresh.
    triggerAsyncUpdate();
}

void MIDIMonitorPanel::clear()
{
    list->clearEntries();
    // Refreshes the rows directly, so this belongs on the message thread, unlike the storing of
    // entries.
    list->updateContent();
}

void MIDIMonitorPanel::handleAsyncUpdate()
{
    list->updateContent();

    if (list->getNumEntries() >= MIDIItemsListBox::maxEntries)
        repaint();

    list->scrollToEnsureRowIsOnscreen (list->getNumEntries() - 1);
}

void MIDIMonitorPanel::paint (juce::Graphics&)
{
    // Transparent: whoever holds the panel shows its own background behind the list.
}

void MIDIMonitorPanel::resized()
{
    lblTitle.setBounds (8, 8, 150, 24);
    btnClear.setBounds (getWidth() - 89, 8, 78, 24);
    // At 600 x 400 the list is 583 x 350, which leaves 9 pixels at the right and 10 below.
    list->setBounds (8, 40, getWidth() - 17, getHeight() - 50);
}

} // namespace vux
