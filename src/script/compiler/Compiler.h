#pragma once

#include "script/compiler/SymbolTable.h"
#include "script/runtime/ScriptProgram.h"
#include "script/runtime/VirtualMachine.h"

#include <cstdint>
#include <optional>

namespace vux::script
{

/**
    The code buffer a compile emits into: the byte memory, the emission position, the entry
    names and the string constants of a VirtualMachine, used only for output.

    Every append checks the buffer's end, so no script, however long, makes the compiler
    write past it: a full buffer ends the compile with a CompileTimeException.
*/
class Compiler : public VirtualMachine
{
public:
    /** Bytes of the buffer a compile starts with. */
    static constexpr int bufferBytes = 1000000;

    Compiler();
    ~Compiler() override;

    /** Empties the buffer, the constants and the entry names, and starts emitting at 0. */
    void resetBuffer();

    void emitWord (int32_t word);
    void emit (int32_t opcode, std::initializer_list<int32_t> operands = {});
    void emitDouble (double value);

    /** Appends a jump (Jump or JumpFalse) to a target not known yet; returns the operand's
        position for patch(). */
    int emitForwardJump (int32_t opcode);

    /** Overwrites the word at the position (an operand emitted earlier). */
    void patch (int operandPosition, int32_t value);

    /** Replaces the value at the top of the stack (an address) with the value stored there. */
    void EmitDereference (int type);

    /** Reserves and prepares the caller's slot for a function's result. */
    void EmitReserveReturnValue (const SymbolInfo& function);

    /** Gathers the element values on the stack into a new array and pushes its reference. */
    void EmitAllocateArray (int elementType, int count);

    /** Creates or binds the scope's variables (the "$sysinit" block, a function's prologue). */
    void EmitVariableInitialization (const SymbolTable& scope);

    /** Releases what EmitVariableInitialization made that needs releasing. */
    void EmitVariableCleanup (const SymbolTable& scope);

    /** Appends the comparison of two values of the type; throws TypesNotCompatibleException
        for a type that has none. @param comparison  7 LE, 8 LT, 9 EQ, 10 NEQ, 11 GT, 12 GE */
    void EmitComparison (int type, int comparison);

    /** The instruction that stores into (or reads) an element of an array of the type, or -1
        when arrays of that type have none. */
    static int32_t getElementInstruction (int arrayType, bool store) noexcept;

    /** Adds the text to the constant pool (always a new entry) and returns its index. */
    int AddStringConstant (const juce::String& text);

    void setGlobalVariableSpace (int bytes) noexcept { globalVariableSpace = bytes; }

    /** The emitted code, data size, entry names and constants as the runtime loads them. */
    ScriptProgram toProgram (const juce::StringArray& externalFunctionNames) const;

    /** The code word at a byte position (for inspection). */
    int32_t getWord (int position) const noexcept;

    /** Drops everything emitted from the position on. */
    void truncate (int position) noexcept;

    /** The operands of a ForLoopStep instruction (after its opcode, before the body address). */
    struct CountedLoop
    {
        int32_t counterArea, counterOffset, step, comparison, limitKind, limit;
    };

    /** When the emitted test and step of a For loop have the counted form, "v < limit" (any
        Integer comparison, the limit an Integer constant or variable) and "v = v + constant"
        (or minus) on one Integer variable, their operands for ForLoopStep. */
    std::optional<CountedLoop> findCountedLoop (int condition, int conditionEnd, int step, int stepEnd) const noexcept;

private:
    void ensureRoom (int bytes);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Compiler)
};

} // namespace vux::script
