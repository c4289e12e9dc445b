#pragma once

#include "control/MIDIControlListenerCallback.h"
#include "platform/MidiInputCallback.h"

#include <array>
#include <map>
#include <memory>
#include <set>

namespace vux
{

/** Receives every MIDI input and owns the global MIDI commands' listeners.

    For now it keeps the 39 global listeners (0..14 the fixed commands, then the song-part
    commands in order) and hands program changes on to the show; learned assignments and
    the other steps of MIDI control come with that subsystem.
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
        posted to the message thread, where the show switches; nothing switches here.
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

private:
    std::array<std::unique_ptr<GlobalMIDIListener>, numFixedGlobalListeners> fixedListeners;
    juce::OwnedArray<GlobalMIDIListener> songPartListeners;
    DeviceCallbackMap* activeCallbacks = nullptr;
    DeviceKeyMap* activeKeys = nullptr;

    // Lives inside Globals until the process ends, so it carries no leak detector.
    JUCE_DECLARE_NON_COPYABLE (MIDIControlListener)
};

} // namespace vux
