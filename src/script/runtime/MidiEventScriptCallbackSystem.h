#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace vux
{

class RuntimeEngine;
class VXMidiEventHandler;

/** Decides, for every message that reaches a MIDI IN block, whether it stops there: kept
    out by one of the block's Block switches, or taken by a script callback.

    The switches are built; the script's MIDI event callback tables are a stand-in until
    scripts are bound to the show: no callback is registered, so only the switches take
    messages. Nothing here allocates or locks, so the check may run on the audio thread.
*/
class MidiEventScriptCallbackSystem
{
public:
    MidiEventScriptCallbackSystem() = default;
    virtual ~MidiEventScriptCallbackSystem();

    /** The switches to read; null reads every switch as off. */
    void setBlockSwitches (const VXMidiEventHandler* switches) noexcept { blockSwitches = switches; }
    void setScriptEngine (RuntimeEngine* engineToUse) noexcept          { engine = engineToUse; }
    RuntimeEngine* getScriptEngine() const noexcept                     { return engine; }

    /** True when the message is taken: a switch blocks its kind (controller 1, 7 and 64
        only by their own switches, every other controller by the controllers switch).
        System exclusive messages are never taken. */
    bool ProcessMidiMessage (const juce::MidiMessage& message) const noexcept;

    /** The same for raw message bytes. */
    bool ProcessMidiMessage (const juce::uint8* data, int size) const noexcept;

    /** Fills the tables of one callback kind from the script's callbacks for the block. */
    void RegisterCallbacks (const juce::String& blockName, int callbackKind);

    /** Sets every table entry to none. */
    void clearCallbacks() noexcept {}

private:
    const VXMidiEventHandler* blockSwitches = nullptr;
    RuntimeEngine* engine = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiEventScriptCallbackSystem)
};

} // namespace vux
