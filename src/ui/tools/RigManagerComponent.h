#pragma once

#include "midi/MIDIControlListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <vector>

namespace vux
{

class Globals;
class RigItem;
class RigManager;
class RigManagerEntry;

/** The rig manager window's content: the rig chooser with its add, remove and rename
    buttons, the devices list (MIDI inputs without a global name, then the current rig's
    device names), the controls list, the last incoming MIDI message, and the buttons that
    apply, save, close, export and import the edited setup.

    Incoming MIDI arrives on the MIDI input thread (the component is the MIDI control
    listener's rig-window observer while its window is shown). That thread only describes
    the message and files it, under a short lock, in a bounded list that one coalesced
    asynchronous update takes on the message thread: the rows' flash, learn and scroll, and
    the message display, run there, where refreshes rebuild the rows, so no thread ever
    reads a row that a refresh deleted, and a flood of MIDI never floods the message loop.
*/
class RigManagerComponent : public juce::Component,
                            public MIDIControlListener::InputObserver,
                            private juce::AsyncUpdater,
                            private juce::Timer,
                            private juce::ComboBox::Listener,
                            private juce::Button::Listener
{
public:
    class EntryHolderPanel;
    class RigManagerLookAndFeel;

    /** Edits that setup; applying it and the device lists go through the globals. */
    RigManagerComponent (RigManager& editedSetup, Globals& globals);
    ~RigManagerComponent() override;

    /** Rebuilds the rig chooser and every row from the edited setup. Message thread. */
    void updateContent();

    /** MIDI input thread: describes the message and posts it to the message thread. */
    void midiMessageArrived (const juce::String& deviceName, const juce::MidiMessage& message) override;
    void handleIncomingMidiMessage (const juce::String& deviceName, const juce::MidiMessage& message);

    /** Message thread: what a message does to the rows and the display. */
    void showIncomingMidi (const juce::String& deviceName, const juce::String& key, int code, const juce::String& text);

    /** Messages that found the list full (the message thread fell behind). */
    int getNumDroppedMessages() const noexcept      { return droppedMessages.load(); }

    /** With unsaved edits, asks first; then asks the window's owner to delete it. */
    void closeWithPrompt (bool changed);
    void addNewRig (bool duplicate);

    /** Called when the window is to go (a confirmed close, "Save"); the owner deletes it. */
    std::function<void()> onCloseRequested;

    RigManager& getEditedSetup() const noexcept     { return setup; }
    Globals& getGlobals() const noexcept            { return globals; }
    EntryHolderPanel& getDevicesPanel() noexcept    { return *devicesPanel; }
    EntryHolderPanel& getControlsPanel() noexcept   { return *controlsPanel; }
    juce::String getMidiDataText() const            { return lblMIDIData.getText(); }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void addEntries (EntryHolderPanel& panel, const juce::OwnedArray<RigItem>& items);
    void refillRigChooser();
    void addGlobalName (bool isDevice);
    void removeRig();
    void renameRig();
    void importSetup();

    void handleAsyncUpdate() override;
    void timerCallback() override;
    void comboBoxChanged (juce::ComboBox* box) override;
    void buttonClicked (juce::Button* button) override;

    RigManager& setup;
    Globals& globals;
    juce::OwnedArray<RigItem> unassignedDevices;
    juce::Image backgroundImage, banner;
    std::unique_ptr<RigManagerLookAndFeel> lookAndFeel;

    struct IncomingMidi
    {
        juce::String device, key, text;
        int code = 0;
    };

    juce::CriticalSection lock;
    std::vector<IncomingMidi> pendingMidi;   // under lock
    std::atomic<int> droppedMessages { 0 };
    static constexpr int displayTime = 2000;
    static constexpr size_t maxPendingMidi = 512;

    juce::Component pnlBottom;
    juce::ComboBox cbRigs;
    juce::Label lblDevicesTitle, lblControlsTitle;
    juce::Viewport viewDevices, viewControls;
    EntryHolderPanel* devicesPanel = nullptr;    // owned by viewDevices
    EntryHolderPanel* controlsPanel = nullptr;   // owned by viewControls
    juce::ImageButton btnAddRig, btnRemoveRig, btnRenameRig;
    juce::Label lblMIDIData;
    juce::TextButton btnApply, btnClose, btnSave;
    juce::ImageButton btnAddDeviceName, addControlName;
    juce::Label lblInstructions, lblInstructions2;
    juce::TextButton btnExport, btnImport;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RigManagerComponent)
};

/** The content of one of the two scrolling lists: its rows, stacked. */
class RigManagerComponent::EntryHolderPanel : public juce::Component
{
public:
    EntryHolderPanel();
    ~EntryHolderPanel() override;

    int getNumRows() const noexcept                 { return rows.size(); }
    RigManagerEntry* getRow (int index) const       { return rows[index]; }

    void addRow (std::unique_ptr<RigManagerEntry> row);
    void deleteAllRows();

    /** Flashes the rows the message matches and the learning ones, lets a learning row
        learn it, and scrolls a flashed row into view. Message thread. */
    void handleIncomingMIDI (const juce::String& deviceName, const juce::String& key, int code);

    void resized() override;

private:
    juce::OwnedArray<RigManagerEntry> rows;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EntryHolderPanel)
};

/** The rig chooser's look: a dark box without outlines, in a bold 24-point font. */
class RigManagerComponent::RigManagerLookAndFeel : public juce::LookAndFeel_V4
{
public:
    RigManagerLookAndFeel();
    juce::Font getComboBoxFont (juce::ComboBox&) override;
};

} // namespace vux
