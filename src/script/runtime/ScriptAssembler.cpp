/*
 * Builds byte code by appending to one growing buffer, whose size at any moment is the address of
 * the next instruction. Labels and entries record that address, while branches leave a placeholder
 * word and a note of where it sits. Building patches a copy of the buffer, so a branch may name a
 * label defined after it.
 */
#include "script/runtime/ScriptAssembler.h"

#include <cstring>
#include <stdexcept>

namespace vux
{

void ScriptAssembler::appendWord (int32_t word)
{
    uint8_t bytes[4];
    std::memcpy (bytes, &word, 4);
    code.insert (code.end(), bytes, bytes + 4);
}

ScriptAssembler& ScriptAssembler::emit (int32_t opcode, std::initializer_list<int32_t> operands)
{
    appendWord (opcode);

    for (auto operand : operands)
        appendWord (operand);

    return *this;
}

ScriptAssembler& ScriptAssembler::pushDouble (double value)
{
    appendWord (op::PushDouble);
    uint8_t bytes[8];
    std::memcpy (bytes, &value, 8);
    code.insert (code.end(), bytes, bytes + 8);
    return *this;
}

ScriptAssembler& ScriptAssembler::branch (int32_t opcode, const juce::String& labelName)
{
    appendWord (opcode);
    // Taken after the opcode and before the placeholder, so this is the operand's own address: a
    // branch emitted at 0 records 4.
    fixups.emplace_back (position(), labelName);
    appendWord (-1);
    return *this;
}

ScriptAssembler& ScriptAssembler::label (const juce::String& labelName)
{
    // Defining a name again moves it, and branches emitted earlier then go to the new address too.
    labels[labelName] = position();
    return *this;
}

ScriptAssembler& ScriptAssembler::entry (const juce::String& entryName)
{
    entries.push_back ({ entryName, position() });
    return label (entryName);
}

int ScriptAssembler::addStringConstant (const juce::String& text)
{
    constants.add (text);
    return constants.size() - 1;
}

int ScriptAssembler::external (const juce::String& name)
{
    const int existing = externals.indexOf (name);

    if (existing >= 0)
        return existing;

    externals.add (name);
    return externals.size() - 1;
}

int ScriptAssembler::addressOf (const juce::String& labelName) const
{
    const auto found = labels.find (labelName);
    return found != labels.end() ? found->second : -1;
}

ScriptProgram ScriptAssembler::build() const
{
    ScriptProgram program;
    program.code = code;
    program.dataSize = dataSize;
    program.entries = entries;
    program.stringConstants = constants;
    program.externalFunctions = externals;

    for (const auto& [operandPosition, labelName] : fixups)
    {
        const int target = addressOf (labelName);

        // Address 0 is a valid target, so only a negative result means undefined.
        if (target < 0)
            throw std::invalid_argument (("Undefined label: " + labelName).toStdString());

        std::memcpy (program.code.data() + operandPosition, &target, 4);
    }

    return program;
}

} // namespace vux
