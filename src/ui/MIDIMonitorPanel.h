#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace vux
{

/** A list of MIDI messages as they arrive: time since the first one in milliseconds, the
    source, and a readable description; with a "Clear" button.

    Stand-in for the MIDI monitor window's panel, as far as the MIDI Monitor block's editor
    needs it: the panel, its list and its bounds; the window and the MIDI control
    listener's feed come with the tools. Messages may be added from any thread; the list
    keeps at most 1000 and is refreshed on the message thread.
*/
class MIDIMonitorPanel : public juce::Component,
                         private juce::AsyncUpdater
{
public:
    class MIDIItemsListBox;

    MIDIMonitorPanel();
    ~MIDIMonitorPanel() override;

    /** Appends a message; any thread. When more than 1000 are kept, the oldest 500 go. */
    void addMessage (const juce::String& sourceName, const juce::MidiMessage& message);

    /** Empties the list; the next message counts as time zero. Message thread. */
    void clear();

    MIDIItemsListBox& getList() noexcept { return *list; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void handleAsyncUpdate() override;

    juce::Label lblTitle;
    juce::TextButton btnClear;
    std::unique_ptr<MIDIItemsListBox> list;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MIDIMonitorPanel)
};

/** The panel's list: it is its own model. */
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
    bool hideSourceColumn = false;

    void add (const juce::String& sourceName, const juce::MidiMessage& message);
    void clearEntries();

    int getNumEntries() const;

    /** A copy of an entry; past the end, an empty source and an empty message. */
    MonitorEntry getEntry (int row) const;

    /** The time column of an entry: milliseconds since the first message. */
    juce::String getTimeText (int row) const;

    int getNumRows() override;
    void paintListBoxItem (int rowNumber, juce::Graphics& g, int width, int height, bool rowIsSelected) override;

private:
    juce::CriticalSection lock;
    juce::Array<MonitorEntry> entries;
    double startTime = 0.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MIDIItemsListBox)
};

} // namespace vux
