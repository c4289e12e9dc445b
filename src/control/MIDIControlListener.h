#pragma once

#include "control/MIDIControlListenerCallback.h"
#include "platform/MidiInputCallback.h"

#include <array>
#include <map>
#include <memory>
#include <set>

namespace vux
{

class MIDINoteTrackerCallback;

/** Receives every MIDI input and owns the global MIDI commands' listeners.

    For now it keeps the 39 global listeners (0..14 the fixed commands, then the song-part
    commands in order), hands program changes on to the show, and hands the release of a
    held note to the MIDI IN block that waits for it (the note-tracker table). Learned
    assignments, learning and the other steps of MIDI control come with that subsystem.
*/
class MIDIControlListener : public MidiInputCallback
{
public:
    /** A learned global command; its kind is its global MIDI mapping number. */
    class GlobalMIDIListener : public MIDIControlListenerCallback
    {
    public:
        explicit GlobalMIDIListener (int commandKind) : kind (commandKind) {}
        int getCommandKind() const noexcept { return kind; }

    private:
        const int kind;

        JUCE_DECLARE_NON_COPYABLE (GlobalMIDIListener)
    };

    static constexpr int numFixedGlobalListeners = 15;

    MIDIControlListener() = default;
    ~MIDIControlListener() override = default;

    /** Called on the MIDI input thread inside the MIDI callback lock. A program change is
        posted to the message thread, where the show switches; nothing switches here. A
        note-off (or note-on with velocity 0), or a sustain pedal lifted (controller 64 at
        63 or less), that a note-tracker callback waits for is handed to that callback's
        block.
    */
    void handleIncomingMidiMessage (const juce::String& deviceName, const juce::MidiMessage& message) override;

    /** Takes over a global listener: fixed kinds into their place, song parts appended. */
    void addGlobalListener (std::unique_ptr<GlobalMIDIListener> listener);

    /** The listener of a mapping number, or null when there is none. */
    GlobalMIDIListener* getGlobalListener (int mappingNumber) const;

    int getNumSongPartListeners() const noexcept { return songPartListeners.size(); }

    //==============================================================================
    /** A rackspace's learned widget controls by message text, and the message codes they
        take per device, handed over while the rackspace is active. */
    using DeviceCallbackMap = MIDIAssignmentTable;
    using DeviceKeyMap = MIDICodeSets;

    /** Makes a rackspace's maps the active ones (null for none). Call with the audio device
        manager's MIDI callback lock held, under which MIDI input reads them. */
    void setActiveRackSpaceMaps (DeviceCallbackMap* callbacks, DeviceKeyMap* keys) noexcept
    {
        activeCallbacks = callbacks;
        activeKeys = keys;
    }

    DeviceCallbackMap* getActiveCallbackMap() const noexcept { return activeCallbacks; }
    DeviceKeyMap* getActiveKeyMap() const noexcept           { return activeKeys; }

    //==============================================================================
    /** True when a learned control takes the message from that device. No control is
        learned yet, so nothing is taken. Any thread. */
    bool isAssigned (const juce::String& deviceName, const juce::MidiMessage& message) const noexcept;

    /** True while MIDI learn is on; learning comes with MIDI control. Any thread. */
    bool isLearning() const noexcept                         { return false; }

    //==============================================================================
    /** Files a held note's callback under the text of its device and release message,
        unless it is filed there already. Takes the MIDI callback lock. */
    void addNoteTrackerCallback (MIDINoteTrackerCallback* callback);

    /** Takes the callback out of the table wherever it is filed; a key left without
        callbacks goes. Takes the MIDI callback lock. */
    void removeNoteTrackerCallback (MIDINoteTrackerCallback* callback);

    /** How many callbacks are filed, under every key. */
    int getNumNoteTrackerCallbacks() const;

private:
    void handleProgramChange (const juce::MidiMessage& message);
    void releaseTrackedNotes (const juce::String& deviceName, const juce::MidiMessage& message);

    std::array<std::unique_ptr<GlobalMIDIListener>, numFixedGlobalListeners> fixedListeners;
    juce::OwnedArray<GlobalMIDIListener> songPartListeners;
    DeviceCallbackMap* activeCallbacks = nullptr;
    DeviceKeyMap* activeKeys = nullptr;

    // Guarded by the MIDI callback lock, under which MIDI input is dispatched.
    std::map<juce::String, juce::Array<MIDINoteTrackerCallback*>> noteTrackers;

    // Lives inside Globals until the process ends, so it carries no leak detector.
    JUCE_DECLARE_NON_COPYABLE (MIDIControlListener)
};

} // namespace vux
