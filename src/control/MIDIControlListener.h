#pragma once

#include "control/MIDIControlListenerCallback.h"

#include <array>
#include <memory>

namespace vux
{

/** Receives every MIDI input and owns the global MIDI commands' listeners.

    For now it only keeps the 39 global listeners: 0..14 the fixed commands, then the
    song-part commands in order.
*/
class MIDIControlListener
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
    virtual ~MIDIControlListener() = default;

    /** Takes over a global listener: fixed kinds into their place, song parts appended. */
    void addGlobalListener (std::unique_ptr<GlobalMIDIListener> listener);

    /** The listener of a mapping number, or null when there is none. */
    GlobalMIDIListener* getGlobalListener (int mappingNumber) const;

    int getNumSongPartListeners() const noexcept { return songPartListeners.size(); }

private:
    std::array<std::unique_ptr<GlobalMIDIListener>, numFixedGlobalListeners> fixedListeners;
    juce::OwnedArray<GlobalMIDIListener> songPartListeners;

    // Lives inside Globals until the process ends, so it carries no leak detector.
    JUCE_DECLARE_NON_COPYABLE (MIDIControlListener)
};

} // namespace vux
