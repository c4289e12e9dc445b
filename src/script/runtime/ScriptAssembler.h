#pragma once

#include "script/runtime/Opcode.h"
#include "script/runtime/ScriptProgram.h"

#include <initializer_list>
#include <map>

namespace vux
{

/** Builds a ScriptProgram from instructions written one by one, with named labels for jump and
    call targets (patched when the program is built) and named entries. Used to run hand-written
    byte code before a compiler produces it. */
class ScriptAssembler
{
public:
    ScriptAssembler() = default;

    /** Appends an opcode word and its 32-bit operands. */
    ScriptAssembler& emit (int32_t opcode, std::initializer_list<int32_t> operands = {});

    /** Appends PushDouble with its 8-byte operand. */
    ScriptAssembler& pushDouble (double value);

    /** Appends Jump, JumpFalse or CallInternalFunction whose target is a label. */
    ScriptAssembler& branch (int32_t opcode, const juce::String& labelName);

    /** Names the current position. */
    ScriptAssembler& label (const juce::String& labelName);

    /** Names the current position as a callback entry (and as a label of the same name). */
    ScriptAssembler& entry (const juce::String& entryName);

    /** Index of a new string constant. */
    int addStringConstant (const juce::String& text);

    /** External index of a built-in function (the same name gives the same index). */
    int external (const juce::String& name);

    void setDataSize (int bytes) noexcept { dataSize = bytes; }

    /** Current emission position (a code address). */
    int position() const noexcept { return static_cast<int> (code.size()); }

    /** Address of a label defined so far, or -1. */
    int addressOf (const juce::String& labelName) const;

    /** The program; throws std::invalid_argument when a branch names an undefined label. */
    ScriptProgram build() const;

private:
    void appendWord (int32_t word);

    std::vector<uint8_t> code;
    int dataSize = 0;
    std::map<juce::String, int> labels;
    std::vector<std::pair<int, juce::String>> fixups;
    std::vector<ScriptProgram::Entry> entries;
    juce::StringArray constants, externals;
};

} // namespace vux
