#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>

namespace vux
{

class RuntimeEngine;
struct MidiBlockSwitches;

/**
    Answers, for every MIDI message that reaches one MIDI IN block, whether it stops there:
    because a Block switch rejects its kind, or because a script callback of the rackspace claims
    it, in which case the callback is queued with the message.

    The tables hold, per event kind and note or controller number, the code address of the
    claiming callback; they are filled from the script's entry names whenever the rackspace binds
    its script. Dispatch runs on the MIDI input thread, the audio thread and whoever injects
    messages: it reads each entry once, whole, and queues with the address it read, so a
    message for a callback is never passed on while another thread hands one to it. It takes no
    lock and allocates nothing (but for a message of more than 8 bytes).
*/
class MidiEventScriptCallbackSystem
{
public:
    MidiEventScriptCallbackSystem();
    virtual ~MidiEventScriptCallbackSystem();

    /** The engine of the rackspace's script: callbacks are queued into it, names read from it. */
    void setEngine (RuntimeEngine* engine) noexcept { scriptEngine = engine; }
    RuntimeEngine* getEngine() const noexcept { return scriptEngine.load(); }

    /** The block's switches (null: none is set). */
    void setBlockSwitches (const MidiBlockSwitches* newSwitches) noexcept { switches = newSwitches; }

    /** Forgets every callback. */
    void clearCallbacks() noexcept;

    /** Binds the script's callbacks of the block: clears the tables, then reads the kinds 3 to 10
        and, last, the any-message kind 11. */
    void registerScriptCallbacks (const juce::String& blockName);

    /** Reads the engine's entries of the block and kind (3 to 11) into the kind's table: a
        constrained entry ("%s_" with a list of numbers, or "%r_" with a range) takes its numbers,
        the unconstrained one every number still free. */
    void RegisterCallbacks (const juce::String& blockName, int kind);

    /** True when the message stops at the block (blocked, or handed to a callback). */
    bool ProcessMidiMessage (const juce::MidiMessage& message);

    /** The same for raw bytes: a message object is made only for a callback that takes
        them, so a message no callback takes costs no copy. */
    bool ProcessMidiMessage (const juce::uint8* data, int size);

    /** False when no message can stop at the block now: no Block switch is set and no
        callback is bound. Lets a caller with many messages ask once instead of per message. */
    bool mayStopAnyMessage() const noexcept;

    /** The address registered for a kind (3 to 11) and number, -1 when none. */
    int getCallbackAddress (int kind, int number) const noexcept;

private:
    using Table = std::array<std::atomic<int>, 128>;

    Table* tableFor (int kind) noexcept;
    std::atomic<int>* singleEntryFor (int kind) noexcept;
    bool dispatch (const juce::uint8* data, int size, const juce::MidiMessage* message);
    bool handTo (const std::atomic<int>& entry, const juce::uint8* data, int size, const juce::MidiMessage* message);
    void store (std::atomic<int>& entry, int address) noexcept;

    std::atomic<RuntimeEngine*> scriptEngine { nullptr };
    std::atomic<const MidiBlockSwitches*> switches { nullptr };

    Table noteOnCallbacks, noteOffCallbacks, noteCallbacks, controllerCallbacks, polyPressureCallbacks;
    std::atomic<int> pitchBendCallback { -1 };
    std::atomic<int> channelPressureCallback { -1 };
    std::atomic<int> programChangeCallback { -1 };
    std::atomic<int> messageCallback { -1 };

    // Set once any entry above holds an address; cleared with the tables.
    std::atomic<bool> anyCallbackBound { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiEventScriptCallbackSystem)
};

} // namespace vux
