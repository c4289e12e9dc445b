/*
 * Answers two questions about an instruction word: what it is called and how many operand bytes
 * follow it. Both functions take a plain 32-bit number, so a word that is no opcode gives an empty
 * name or -1 instead of an error. The two switches and the enum are kept in step by hand. An
 * opcode missing from the first switch loses its name, and one missing from the second counts as
 * having no operands.
 */
#include "script/runtime/Opcode.h"

namespace vux
{
using namespace op;

// The result points to a string literal, so it stays valid for the whole run, must not be freed
// and is never null.
const char* getOpcodeName (int32_t opcode) noexcept
{
    // The switch is on an int32_t and has a default, so the compiler has no reason to warn when a
    // newly added opcode lacks a name here.
    switch (opcode)
    {
        // Stop is the word 0, apart from the block that starts at 100, so a zeroed word in the
        // code reads as Stop.
        case Stop: return "Stop";
        case NOP: return "NOP";
        case Call: return "Call";
        case Enter: return "Enter";
        case Leave: return "Leave";
        case Return: return "Return";
        case PushInt: return "PushInt";
        case PopInt: return "PopInt";
        case PushDouble: return "PushDouble";
        case PopDouble: return "PopDouble";
        case PushStringConstant: return "PushStringConstant";
        case IntPlus: return "IntPlus";
        case DoublePlus: return "DoublePlus";
        case IntMinus: return "IntMinus";
        case DoubleMinus: return "DoubleMinus";
        case IntMultiply: return "IntMultiply";
        case DoubleMultiply: return "DoubleMultiply";
        case IntDivide: return "IntDivide";
        case DoubleDivide: return "DoubleDivide";
        case IntModulo: return "IntModulo";
        case StringConcat: return "StringConcat";
        case BooleanAnd: return "BooleanAnd";
        case BooleanOr: return "BooleanOr";
        case CompareLE_Integer: return "CompareLE_Integer";
        case CompareLT_Integer: return "CompareLT_Integer";
        case CompareEQ_Integer: return "CompareEQ_Integer";
        case CompareNEQ_Integer: return "CompareNEQ_Integer";
        case CompareGT_Integer: return "CompareGT_Integer";
        case CompareGE_Integer: return "CompareGE_Integer";
        case CompareLE_Double: return "CompareLE_Double";
        case CompareLT_Double: return "CompareLT_Double";
        case CompareEQ_Double: return "CompareEQ_Double";
        case CompareNEQ_Double: return "CompareNEQ_Double";
        case CompareGT_Double: return "CompareGT_Double";
        case CompareGE_Double: return "CompareGE_Double";
        case CompareLE_String: return "CompareLE_String";
        case CompareLT_String: return "CompareLT_String";
        case CompareEQ_String: return "CompareEQ_String";
        case CompareNEQ_String: return "CompareNEQ_String";
        case CompareGT_String: return "CompareGT_String";
        case CompareGE_String: return "CompareGE_String";
        case CompareEQ_Object: return "CompareEQ_Object";
        case CompareNEQ_Object: return "CompareNEQ_Object";
        case CompareLE_Boolean: return "CompareLE_Boolean";
        case CompareLT_Boolean: return "CompareLT_Boolean";
        case CompareEQ_Boolean: return "CompareEQ_Boolean";
        case CompareNEQ_Boolean: return "CompareNEQ_Boolean";
        case CompareGT_Boolean: return "CompareGT_Boolean";
        case CompareGE_Boolean: return "CompareGE_Boolean";
        case IntToDouble: return "IntToDouble";
        case PushGlobalVariableAddress: return "PushGlobalVariableAddress";
        case PushLocalVariableAddress: return "PushLocalVariableAddress";
        case IncrementSP: return "IncrementSP";
        case DerefMachineAddress: return "DerefMachineAddress";
        case DerefIntSizeValue: return "DerefIntSizeValue";
        case DerefDoubleValue: return "DerefDoubleValue";
        case DerefStringValue: return "DerefStringValue";
        case DerefMidiMessageValue: return "DerefMidiMessageValue";
        case AllocateString: return "AllocateString";
        case ConstructMidiMessage: return "ConstructMidiMessage";
        case DeconstructMidiMessage: return "DeconstructMidiMessage";
        case AllocateDynamicArray: return "AllocateDynamicArray";
        case AllocateAndPushIntegerArray: return "AllocateAndPushIntegerArray";
        case AllocateAndPushDoubleArray: return "AllocateAndPushDoubleArray";
        case AllocateAndPushWidgetArray: return "AllocateAndPushWidgetArray";
        case AllocateAndPushFunctionGeneratorArray: return "AllocateAndPushFunctionGeneratorArray";
        case AllocateAndPushPluginBlockArray: return "AllocateAndPushPluginBlockArray";
        case AllocateAndPushStringArray: return "AllocateAndPushStringArray";
        case AllocateAndPushBooleanArray: return "AllocateAndPushBooleanArray";
        case StoreIntValue: return "StoreIntValue";
        case StoreStringValue: return "StoreStringValue";
        case StoreDoubleValue: return "StoreDoubleValue";
        case StoreMidiMessageValue: return "StoreMidiMessageValue";
        case StoreObject: return "StoreObject";
        case StoreObjectReversed: return "StoreObjectReversed";
        case RecallObject: return "RecallObject";
        case StoreIntArrayValue: return "StoreIntArrayValue";
        case RecallIntArrayValue: return "RecallIntArrayValue";
        case StoreBooleanArrayValue: return "StoreBooleanArrayValue";
        case RecallBooleanArrayValue: return "RecallBooleanArrayValue";
        case StoreDoubleArrayValue: return "StoreDoubleArrayValue";
        case RecallDoubleArrayValue: return "RecallDoubleArrayValue";
        case StoreObjectArrayValue: return "StoreObjectArrayValue";
        case RecallObjectArrayValue: return "RecallObjectArrayValue";
        case StoreStringArrayValue: return "StoreStringArrayValue";
        case RecallStringArrayValue: return "RecallStringArrayValue";
        case StoreMidiMessageArrayValue: return "StoreMidiMessageArrayValue";
        case RecallMidiMessageArrayValue: return "RecallMidiMessageArrayValue";
        case AssignArray: return "AssignArray";
        case CallExternalFunction: return "CallExternalFunction";
        case CallInternalFunction: return "CallInternalFunction";
        case IntToString: return "IntToString";
        case DoubleToString: return "DoubleToString";
        case BooleanToString: return "BooleanToString";
        case MidiMessageToString: return "MidiMessageToString";
        case DynamicObjectToString: return "DynamicObjectToString";
        case IntInRange: return "IntInRange";
        case DoubleInRange: return "DoubleInRange";
        case UnaryMinusInt: return "UnaryMinusInt";
        case UnaryMinusDouble: return "UnaryMinusDouble";
        case UnaryNotBoolean: return "UnaryNotBoolean";
        case JumpFalse: return "JumpFalse";
        case Jump: return "Jump";
        case AssociatePluginAddress: return "AssociatePluginAddress";
        case AssociateScriptorAddress: return "AssociateScriptorAddress";
        case AssociateWidgetAddress: return "AssociateWidgetAddress";
        case CreateAndAssociateGeneratorAddress: return "CreateAndAssociateGeneratorAddress";
        case CreatePluginParameter: return "CreatePluginParameter";
        case CreateAndAssociateDynamicObjectAddress: return "CreateAndAssociateDynamicObjectAddress";
        case DestroyDynamicObject: return "DestroyDynamicObject";
        case InitIntegerArray: return "InitIntegerArray";
        case RangeCheck: return "RangeCheck";
        case PushByteFromMidi: return "PushByteFromMidi";
        case ForLoopStep: return "ForLoopStep";
        default: break;
    }

    // Reached for negative words, 1 to 99 and 213 upwards. Empty text rather than null lets a
    // caller build a message from the result without testing it.
    return "";
}

// The count leaves out the opcode word itself, so the next instruction lies 4 bytes plus this
// result further on. A PushInt at address 40 has 4 operand bytes, and the next instruction starts
// at 48.
int getOperandBytes (int32_t opcode) noexcept
{
    switch (opcode)
    {
        // One 32-bit operand word each.
        case Enter: case Leave: case Return: case PushInt: case PushStringConstant:
        case PushGlobalVariableAddress: case PushLocalVariableAddress: case IncrementSP:
        case AllocateAndPushIntegerArray: case AllocateAndPushDoubleArray:
        case AllocateAndPushWidgetArray: case AllocateAndPushFunctionGeneratorArray:
        case AllocateAndPushPluginBlockArray: case AllocateAndPushStringArray:
        case AllocateAndPushBooleanArray: case CallExternalFunction: case CallInternalFunction:
        case JumpFalse: case Jump: case PushByteFromMidi:
            return 4;

        // The 8 bytes are a single double for PushDouble and two 32-bit words for the others.
        case PushDouble: case AllocateString: case AssociateScriptorAddress: case DestroyDynamicObject:
            return 8;

        // Three operand words each.
        case ConstructMidiMessage: case DeconstructMidiMessage: case CreateAndAssociateDynamicObjectAddress:
            return 12;

        // Four operand words each.
        case AllocateDynamicArray: case AssociatePluginAddress: case AssociateWidgetAddress:
        case CreateAndAssociateGeneratorAddress:
            return 16;

        // Seven operand words of 4 bytes, from the counter area to the body address, which makes
        // the whole instruction 32 bytes long.
        case ForLoopStep:
            return 28;

        // This is a valid opcode although it gives the same -1 as an unknown word. Code that steps
        // through a program must test for it before it takes -1 as a sign of a bad word, and must
        // work out the length from the operands.
        case CreatePluginParameter:
            return -1;

        // Covers the opcodes without operands as well as the words that are no opcodes: 110
        // (IntPlus) gives 0, while 50 gives -1. A new opcode with operands must be listed above,
        // because here it would give 0 and a reader would take its operands for instructions. A
        // number above 212 also needs a larger numOpcodeSlots, or isOpcode rejects it.
        default:
            return isOpcode (opcode) ? 0 : -1;
    }
}

} // namespace vux
