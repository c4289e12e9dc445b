#pragma once

#include "ui/tools/MidiMonitorQueue.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace vux
{

/** A list of MIDI messages as they arrive: time since the first one in milliseconds, the
    source, and a readable description; with a "Clear" button. It is the MIDI monitor
    window's content and the MIDI Monitor block's editor.

    Messages may be added from any thread, the audio thread included: addMessage only
    copies the message into a fixed-size record of a lock-free queue made up front. The
    message thread takes the records out, several times a second, into the list, which
    keeps at most 1000 entries (the 1001st leaves the newest 501).
*/
class MIDIMonitorPanel : public juce::Component,
                         private juce::Button::Listener,
                         private juce::Timer
{
public:
    class MIDIItemsListBox;

    MIDIMonitorPanel();
    ~MIDIMonitorPanel() override;

    /** Queues a message; any thread, never locks or allocates. A full queue drops the
        message and counts it. */
    void addMessage (const juce::String& sourceName, const juce::MidiMessage& message) noexcept;

    /** Moves the queued messages into the list and follows the newest. Message thread (the
        panel's timer calls it). */
    void takePendingMessages();

    /** Appends a message at once and whole, after those still queued. Message thread (the
        MIDI Monitor block's editor hands over what its block's own queue collected). */
    void appendNow (const juce::String& sourceName, const juce::MidiMessage& message);

    /** Empties the list and the queue; the next message counts as time zero. Message thread. */
    void clear();

    /** Whether the queued records are taken into the list, several times a second; on from
        the start. A window that hides the panel turns it off meanwhile. */
    void setTakingMessages (bool shouldTake);

    /** Messages the queue had no room for. */
    int getNumDropped() const noexcept              { return queue.getNumDropped(); }

    MIDIItemsListBox& getList() noexcept            { return *list; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void buttonClicked (juce::Button* button) override;
    void timerCallback() override                   { takePendingMessages(); }
    int moveQueuedMessages();
    void followNewest();

    MidiMonitorQueue queue;
    juce::Image backgroundTexture;
    juce::Label lblTitle;
    juce::TextButton btnClear;
    std::unique_ptr<MIDIItemsListBox> list;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MIDIMonitorPanel)
};

/** The panel's list: it is its own model. Message thread. */
class MIDIMonitorPanel::MIDIItemsListBox : public juce::ListBox,
                                           private juce::ListBoxModel
{
public:
    struct MonitorEntry
    {
        juce::String source;
        juce::MidiMessage message;
    };

    static constexpr int maxEntries = 1000;

    MIDIItemsListBox();
    ~MIDIItemsListBox() override;

    /** Leaves out the source column (the MIDI Monitor block's editor does). */
    bool hideSource = false;

    /** Shown in place of the entries while there are none; empty shows nothing. */
    void setEmptyText (const juce::String& text);
    const juce::String& getEmptyText() const noexcept   { return emptyText; }

    void add (const juce::String& sourceName, const juce::MidiMessage& message);
    void clearEntries();

    int getNumEntries() const;

    /** A copy of an entry; past the end, an empty source and an empty message. */
    MonitorEntry getEntry (int row) const;

    /** The time column of an entry: milliseconds since the first message. */
    juce::String getTimeText (int row) const;

    /** Where the description column starts in a row of that width. */
    int getDescriptionX (int rowWidth) const noexcept;

    void paint (juce::Graphics& g) override;
    int getNumRows() override;
    void paintListBoxItem (int rowNumber, juce::Graphics& g, int width, int height, bool rowIsSelected) override;

private:
    void keepNewestHalf();

    juce::Array<MonitorEntry> entries;
    juce::String emptyText;
    double startTime = 0.0;
    bool contentUpdated = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MIDIItemsListBox)
};

} // namespace vux
