/*
 * Takes a message off the engine's value stack and passes it to the device behind a MIDI out
 * block. Each function pops its arguments from last to first, then tests the block. A missing
 * block, or one of another kind, is reported in the log window and nothing is sent.
 */
#include "script/library/MidiOutBlockFunctions.h"

#include "script/library/ScriptArguments.h"
#include "script/library/SysexFunctions.h"
#include "script/runtime/ScriptMidiOutBlock.h"
#include "script/runtime/SysexManager.h"

namespace vux
{

namespace
{
    using namespace ScriptArguments;

    /** A MidiOutBlock argument; null for no block and for a block of another kind. */
    const ScriptMidiOutBlock* popMidiOut (RuntimeEngine& engine) { return engine.popBlock().getBlock<const ScriptMidiOutBlock>(); }

    // Takes the message by value, so the new time stamp goes on a copy and the caller's message
    // keeps its own.
    void sendThrough (const ScriptMidiOutBlock& block, juce::MidiMessage message)
    {
        message.setTimeStamp (juce::Time::getMillisecondCounterHiRes());
        block.sendNowToDevice (message);
    }

    void sendNowExternal (RuntimeEngine& engine)
    {
        const auto message = engine.takeMidiMessage();

        if (auto* block = popMidiOut (engine))
            sendThrough (*block, message.toMidiMessage());
        else
            RuntimeEngine::DisplayInLogWindow ("MidiOut Block does not exist", true);
    }

    void sendSysexExternal (RuntimeEngine& engine)
    {
        // Both arguments are popped before either is tested, so the stack is left the same whether
        // or not anything is sent. The text comes off first because it is the later argument.
        const auto& text = getText (engine.popString());
        const auto* block = popMidiOut (engine);

        if (block == nullptr)
            RuntimeEngine::DisplayInLogWindow ("MidiOut Block does not exist", true);
        else if (auto message = SysexFunctions::fromSysexText (text)) // too short for F0 and F7: nothing to send
            sendThrough (*block, *message);
    }

    void smSendMidiOut (RuntimeEngine& engine)
    {
        // Here the block is the last argument, so it is popped before the manager. The stored
        // message does not go through sendThrough and keeps the time stamp it has.
        const auto* block = popMidiOut (engine);
        const auto& manager = popObject<SysexManager> (engine);

        if (block == nullptr)
            RuntimeEngine::DisplayInLogWindow ("Midi Plugin does not exist", true);
        else
            block->sendNowToDevice (manager.message);
    }
} // namespace

const SystemFunctionTable& MidiOutBlockFunctions::getTable()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const SystemFunctionTable table {
        { "SendNowExternal", "function SendNowExternal(p : MidiOutBlock, m : midiMessage) Autotype system",
          "(<p : MidiOutBlock>, <m : midiMessage>)",
          "Send a MIDI event out immediately through a MIDI Out block", sendNowExternal, "System" },
        { "SendSysexExternal", "function SendSysexExternal(p : MidiOutBlock, m : SysexMessage) system",
          "(<p : MidiOutBlock>, <m : SysexMessage>)",
          "Send a MIDI sysex message out immediately through a MIDI Out block", sendSysexExternal, "System" },
        { "SM_SendMidiOut", "function SM_SendMidiOut(sm : SysexManager, midiOut : MidiOutBlock) system",
          "(<sm : SysexManager>, <midiOut : MidiOutBlock>)",
          "Send a stored sysex message from a MidiOut block to an external MIDI device", smSendMidiOut, "Sysex" },
    };

    return table;
}

} // namespace vux
