#pragma once

#include <cstdint>

namespace vux
{

namespace op
{
/** The instruction set of the script machine. An instruction is a 32-bit opcode word followed by
    its operand words (32-bit each, except the 8-byte double of PushDouble), little-endian. */
enum Opcode : int32_t
{
    Stop = 0,
    NOP = 100,
    Call = 101,
    Enter = 102,
    Leave = 103,
    Return = 104,
    PushInt = 105,
    PopInt = 106,
    PushDouble = 107,
    PopDouble = 108,
    PushStringConstant = 109,
    IntPlus = 110,
    DoublePlus = 111,
    IntMinus = 112,
    DoubleMinus = 113,
    IntMultiply = 114,
    DoubleMultiply = 115,
    IntDivide = 116,
    DoubleDivide = 117,
    IntModulo = 118,
    StringConcat = 119,
    BooleanAnd = 120,
    BooleanOr = 121,
    CompareLE_Integer = 122,
    CompareLT_Integer = 123,
    CompareEQ_Integer = 124,
    CompareNEQ_Integer = 125,
    CompareGT_Integer = 126,
    CompareGE_Integer = 127,
    CompareLE_Double = 128,
    CompareLT_Double = 129,
    CompareEQ_Double = 130,
    CompareNEQ_Double = 131,
    CompareGT_Double = 132,
    CompareGE_Double = 133,
    CompareLE_String = 134,
    CompareLT_String = 135,
    CompareEQ_String = 136,
    CompareNEQ_String = 137,
    CompareGT_String = 138,
    CompareGE_String = 139,
    CompareEQ_Object = 140,
    CompareNEQ_Object = 141,
    CompareLE_Boolean = 142,
    CompareLT_Boolean = 143,
    CompareEQ_Boolean = 144,
    CompareNEQ_Boolean = 145,
    CompareGT_Boolean = 146,
    CompareGE_Boolean = 147,
    IntToDouble = 148,
    PushGlobalVariableAddress = 149,
    PushLocalVariableAddress = 150,
    IncrementSP = 151,
    DerefMachineAddress = 152,
    DerefIntSizeValue = 153,
    DerefDoubleValue = 154,
    DerefStringValue = 155,
    DerefMidiMessageValue = 156,
    AllocateString = 157,
    ConstructMidiMessage = 158,
    DeconstructMidiMessage = 159,
    AllocateDynamicArray = 160,
    AllocateAndPushIntegerArray = 161,
    AllocateAndPushDoubleArray = 162,
    AllocateAndPushWidgetArray = 163,
    AllocateAndPushFunctionGeneratorArray = 164,
    AllocateAndPushPluginBlockArray = 165,
    AllocateAndPushStringArray = 166,
    AllocateAndPushBooleanArray = 167,
    StoreIntValue = 168,
    StoreStringValue = 169,
    StoreDoubleValue = 170,
    StoreMidiMessageValue = 171,
    StoreObject = 172,
    StoreObjectReversed = 173,
    RecallObject = 174,
    StoreIntArrayValue = 175,
    RecallIntArrayValue = 176,
    StoreBooleanArrayValue = 177,
    RecallBooleanArrayValue = 178,
    StoreDoubleArrayValue = 179,
    RecallDoubleArrayValue = 180,
    StoreObjectArrayValue = 181,
    RecallObjectArrayValue = 182,
    StoreStringArrayValue = 183,
    RecallStringArrayValue = 184,
    StoreMidiMessageArrayValue = 185,
    RecallMidiMessageArrayValue = 186,
    AssignArray = 187,
    CallExternalFunction = 188,
    CallInternalFunction = 189,
    IntToString = 190,
    DoubleToString = 191,
    BooleanToString = 192,
    MidiMessageToString = 193,
    DynamicObjectToString = 194,
    IntInRange = 195,
    DoubleInRange = 196,
    UnaryMinusInt = 197,
    UnaryMinusDouble = 198,
    UnaryNotBoolean = 199,
    JumpFalse = 200,
    Jump = 201,
    AssociatePluginAddress = 202,
    AssociateScriptorAddress = 203,
    AssociateWidgetAddress = 204,
    CreateAndAssociateGeneratorAddress = 205,
    CreatePluginParameter = 206,
    CreateAndAssociateDynamicObjectAddress = 207,
    DestroyDynamicObject = 208,
    InitIntegerArray = 209,
    RangeCheck = 210,
    PushByteFromMidi = 211,

    /** The end of a counted For loop, in one instruction: counter += step, then the loop's test
        against a limit; taken, it jumps back to the body, else the loop ends after it.
        Operands: counter area (1 local, 2 global), counter offset, step, Integer comparison
        opcode, limit kind (0 constant, 1 local, 2 global), limit value or offset, body address. */
    ForLoopStep = 212
};
} // namespace op

/** Number of entries of the opcode tables: opcode words 0 .. 212. */
constexpr int numOpcodeSlots = 213;

/** The opcode's name, or an empty text for a number that is not an opcode. */
const char* getOpcodeName (int32_t opcode) noexcept;

/** True for 0 and 100 .. 212. */
constexpr bool isOpcode (int32_t word) noexcept
{
    return word == op::Stop || (word >= op::NOP && word < numOpcodeSlots);
}

/** Bytes of operands that follow the opcode word, or -1 when the length depends on the operands
    (CreatePluginParameter) or the word is not an opcode. */
int getOperandBytes (int32_t opcode) noexcept;

} // namespace vux
