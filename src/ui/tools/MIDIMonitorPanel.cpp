/*
 * Shows arriving MIDI messages as a scrolling table, fed through a lock-free queue. Messages come
 * in by addMessage on whichever thread has them; a timer on the message thread drains the queue
 * into the list box's entries, refreshes the rows and scrolls to the newest. appendNow skips the
 * queue but drains it first, so the order of arrival holds. The list box is its own model and
 * draws its rows straight from those entries.
 */
#include "ui/tools/MIDIMonitorPanel.h"

#include "app/Globals.h"
#include "app/MidiMessageText.h"
#include "widgets/VuxRackLookAndFeel.h"

namespace vux
{

namespace
{
constexpr int takesPerSecond = 30;
constexpr int timeColumnWidth = 70;
constexpr int descriptionStart = 74;
} // namespace

// The model is set in the body, not through the base constructor: the model half of this object
// and its entries do not exist yet while the ListBox base is being built.
MIDIMonitorPanel::MIDIItemsListBox::MIDIItemsListBox()
    : juce::ListBox ("listItems", nullptr)
{
    setModel (this);
    setOutlineThickness (1);
}

MIDIMonitorPanel::MIDIItemsListBox::~MIDIItemsListBox()
{
    // The entries and the model base are destroyed before the ListBox base, which must not be left
    // pointing at them.
    setModel (nullptr);
}

void MIDIMonitorPanel::MIDIItemsListBox::add (const juce::String& sourceName, const juce::MidiMessage& message)
{
    // Zero stands for no first message yet. Trimming leaves startTime alone, so times keep
    // counting from the first message even after its entry is gone.
    if (startTime <= 0.0)
        startTime = message.getTimeStamp();

    entries.add ({ sourceName, message });

    if (entries.size() > maxEntries)
        keepNewestHalf();
}

void MIDIMonitorPanel::MIDIItemsListBox::keepNewestHalf()
{
    // The newest are copied into a new list rather than shifted down: shifting move-assigns
    // the messages, and the class library's move assignment drops the bytes of a long
    // message it overwrites (anything over eight bytes, a SysEx dump say) without freeing them.
    juce::Array<MonitorEntry> newest;
    newest.ensureStorageAllocated (maxEntries / 2 + 1);

    // With 1001 entries this copies indices 500 to 1000, which is the 501 reserved above.
    for (int i = maxEntries / 2; i < entries.size(); ++i)
        newest.add (entries.getReference (i));

    entries.swapWith (newest);
}

void MIDIMonitorPanel::MIDIItemsListBox::clearEntries()
{
    entries.clear();
    entries.minimiseStorageOverheads();
    startTime = 0.0;
}

int MIDIMonitorPanel::MIDIItemsListBox::getNumEntries() const
{
    return entries.size();
}

MIDIMonitorPanel::MIDIItemsListBox::MonitorEntry MIDIMonitorPanel::MIDIItemsListBox::getEntry (int row) const
{
    if (juce::isPositiveAndBelow (row, entries.size()))
        return entries.getReference (row);

    return { {}, juce::MidiMessage::createSysExMessage (nullptr, 0) };
}

juce::String MIDIMonitorPanel::MIDIItemsListBox::getTimeText (int row) const
{
    // Time stamps count in seconds here: a start of 12.5 and a message at 12.7504 give 250.4, cut
    // to 250.
    return juce::String ((juce::int64) ((getEntry (row).message.getTimeStamp() - startTime) * 1000.0));
}

int MIDIMonitorPanel::MIDIItemsListBox::getDescriptionX (int rowWidth) const noexcept
{
    // A row 578 pixels wide gives the source (578 - 78) * 0.4 = 200 pixels, so the description
    // starts at 274; with the source hidden it starts at 74 and the source is drawn with no width.
    return descriptionStart + (hideSource ? 0 : (int) ((rowWidth - 78) * 0.4));
}

void MIDIMonitorPanel::MIDIItemsListBox::paint (juce::Graphics& g)
{
    // This replaces ListBox::paint without calling it, so the first row update is made here, once.
    if (! contentUpdated)
    {
        contentUpdated = true;
        updateContent();
    }

    g.fillAll (findColour (juce::ListBox::backgroundColourId));

    if (entries.isEmpty() && emptyText.isNotEmpty())
    {
        g.setColour (findColour (juce::ListBox::textColourId, true).withMultipliedAlpha (0.6f));
        g.setFont (15.0f);
        g.drawText (emptyText, getLocalBounds().reduced (8), juce::Justification::centred, true);
    }
}

void MIDIMonitorPanel::MIDIItemsListBox::setEmptyText (const juce::String& text)
{
    emptyText = text;
    repaint();
}

int MIDIMonitorPanel::MIDIItemsListBox::getNumRows()
{
    return getNumEntries();
}

void MIDIMonitorPanel::MIDIItemsListBox::paintListBoxItem (int rowNumber, juce::Graphics& g, int width, int height, bool rowIsSelected)
{
    const auto entry = getEntry (rowNumber);
    const auto descriptionX = getDescriptionX (width);
    const auto sourceWidth = descriptionX - descriptionStart;

    g.setFont ((float) height * 0.7f);
    g.setColour (findColour (juce::ListBox::textColourId, true).withMultipliedAlpha (rowIsSelected ? 1.0f : 0.6f));
    g.drawText (getTimeText (rowNumber), 2, 0, timeColumnWidth, height, juce::Justification::centredLeft, true);
    g.drawText (entry.source, descriptionStart, 0, sourceWidth, height, juce::Justification::centredLeft, true);

    g.setColour (juce::Colours::white);
    g.drawText (midiMessageToText (entry.message), descriptionX, 0, width - descriptionX, height,
                juce::Justification::centredLeft, true);
}

//==============================================================================
MIDIMonitorPanel::MIDIMonitorPanel()
    : list (std::make_unique<MIDIItemsListBox>())
{
    if (auto* lookAndFeel = Globals::getLookAndFeel())
        backgroundTexture = lookAndFeel->getPanelBackgroundImage();

    lblTitle.setText ("MIDI Monitor", juce::dontSendNotification);
    lblTitle.setFont (juce::Font (15.0f, juce::Font::plain));
    lblTitle.setJustificationType (juce::Justification::centredLeft);
    lblTitle.setEditable (false, false, false);
    addAndMakeVisible (lblTitle);

    btnClear.setButtonText ("Clear");
    btnClear.addListener (this);
    addAndMakeVisible (btnClear);

    addAndMakeVisible (*list);
    setSize (600, 400);
    startTimerHz (takesPerSecond);
}

MIDIMonitorPanel::~MIDIMonitorPanel()
{
    stopTimer();
}

void MIDIMonitorPanel::addMessage (const juce::String& sourceName, const juce::MidiMessage& message) noexcept
{
    queue.push (sourceName, message.getRawData(), message.getRawDataSize(), message.getTimeStamp());
}

void MIDIMonitorPanel::setTakingMessages (bool shouldTake)
{
    if (! shouldTake)
        stopTimer();
    else if (! isTimerRunning())
        startTimerHz (takesPerSecond);
}

void MIDIMonitorPanel::takePendingMessages()
{
    // Scrolls only when something was taken, so in a quiet spell the user can look back through
    // older rows.
    if (moveQueuedMessages() > 0)
        followNewest();
}

void MIDIMonitorPanel::appendNow (const juce::String& sourceName, const juce::MidiMessage& message)
{
    // The message itself does not pass through the queue's fixed-size records, so a long one is
    // not cut.
    moveQueuedMessages();
    list->add (sourceName, message);
    followNewest();
}

int MIDIMonitorPanel::moveQueuedMessages()
{
    juce::String source;

    return queue.popAll ([&] (const MidiMonitorQueue::Record& record)
    {
        if (record.size <= 0)
            return;

        // Consecutive messages mostly share their source: one string for all of them.
        if (source.compare (record.source) != 0)
            source = juce::String::fromUTF8 (record.source);

        list->add (source, juce::MidiMessage (record.data, record.size, record.timeStamp));
    });
}

void MIDIMonitorPanel::followNewest()
{
    // The list box has to learn the new row count before it can scroll to the last row.
    list->updateContent();

    if (list->getNumEntries() >= MIDIItemsListBox::maxEntries)
        repaint();

    list->scrollToEnsureRowIsOnscreen (list->getNumEntries() - 1);
}

void MIDIMonitorPanel::clear()
{
    // Records still waiting would otherwise enter the list at the next timer tick, and the first
    // of them would set time zero.
    queue.discardAll();
    list->clearEntries();
    list->updateContent();
}

void MIDIMonitorPanel::buttonClicked (juce::Button* button)
{
    if (button == &btnClear)
        clear();
}

void MIDIMonitorPanel::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::white);

    if (backgroundTexture.isValid())
    {
        g.setTiledImageFill (backgroundTexture, 0, 0, 1.0f);
        g.fillAll();
    }
}

void MIDIMonitorPanel::resized()
{
    lblTitle.setBounds (8, 8, 150, 24);
    btnClear.setBounds (getWidth() - 89, 8, 78, 24);
    list->setBounds (8, 40, getWidth() - 17, getHeight() - 50);
}

} // namespace vux
