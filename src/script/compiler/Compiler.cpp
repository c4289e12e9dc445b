/*
 * Appends instructions to the virtual machine's memory as 4-byte words, with doubles taking 8
 * bytes, and ip marks where the next one goes. Forward jumps leave a placeholder that is patched
 * once the target is known, and truncate moves ip back to discard code. The scope emitters address
 * variables by a selector and an offset, and pass texts as indexes into the constant pool. When
 * emission is done, toProgram copies the result out.
 */
#include "script/compiler/Compiler.h"

#include "script/compiler/TypesNotCompatibleException.h"
#include "script/runtime/Opcode.h"

#include <cstring>

namespace vux::script
{

namespace
{
    // The outermost scope, the one without a parent, gets selector 2 for globals; every nested
    // scope gets 1. findCountedLoop uses the same numbers for its areas.
    constexpr int selectorFor (const SymbolTable& scope) noexcept { return scope.parent == nullptr ? 2 : 1; }
} // namespace

Compiler::Compiler()
{
    resetBuffer();
}

Compiler::~Compiler() = default;

void Compiler::resetBuffer()
{
    VirtualMachine::Reset (bufferBytes);
    globalVariableSpace = 0;
}

void Compiler::ensureRoom (int bytes)
{
    // Subtracting from memorySize avoids the overflow that ip + bytes could cause. In a buffer of
    // 1000000 bytes the last position for a word is 999996.
    if (memory == nullptr || ip < 0 || ip > memorySize - bytes)
        throw CompileTimeException ("The script is too long: its code does not fit the code buffer");
}

void Compiler::emitWord (int32_t word)
{
    ensureRoom (4);
    std::memcpy (memory.get() + ip, &word, 4);
    ip += 4;
}

// Room is checked word by word, so an exception can leave an instruction partly emitted; the
// compile has to end there.
void Compiler::emit (int32_t opcode, std::initializer_list<int32_t> operands)
{
    emitWord (opcode);

    for (auto operand : operands)
        emitWord (operand);
}

void Compiler::emitDouble (double value)
{
    ensureRoom (8);
    // The position may be a multiple of 4 but not of 8, as when an opcode at 0 puts the double at
    // 4, so the bytes are copied instead of stored through a double pointer.
    std::memcpy (memory.get() + ip, &value, 8);
    ip += 8;
}

// The position returned is that of the operand, not of the opcode: a jump emitted at 40 returns
// 44. The -1 stands there until patch replaces it.
int Compiler::emitForwardJump (int32_t opcode)
{
    emitWord (opcode);
    const int operandPosition = ip;
    emitWord (-1);
    return operandPosition;
}

// The position must be that of a whole word already emitted. ip does not move, so emission carries
// on at the end of the code.
void Compiler::patch (int operandPosition, int32_t value)
{
    jassert (operandPosition >= 0 && operandPosition <= ip - 4);
    std::memcpy (memory.get() + operandPosition, &value, 4);
}

// Only ip changes: constants and entry names added since that position remain. Patch positions at
// or after the cut must not be used any more.
void Compiler::truncate (int position) noexcept
{
    if (position >= 0 && position < ip)
        ip = position;
}

// Matches the emitted words against fixed layouts and changes nothing. getWord answers -1 outside
// the emitted code, so words can be read here before the lengths have been compared.
std::optional<Compiler::CountedLoop> Compiler::findCountedLoop (int condition, int conditionEnd, int step, int stepEnd) const noexcept
{
    auto w = [this] (int position) { return getWord (position); };
    auto areaOf = [] (int32_t opcode) { return opcode == op::PushLocalVariableAddress ? 1 : opcode == op::PushGlobalVariableAddress ? 2 : 0; };

    // The step: v's address twice, the value, a constant, IntPlus or IntMinus, StoreIntValue.
    const int32_t area = areaOf (w (step));
    const int32_t arithmetic = w (step + 28);

    // The step is exactly nine words: two address pairs at 0 and 8, the dereference at 16, PushInt
    // and its constant at 20 and 24, the arithmetic at 28 and the store at 32. Both address pairs
    // must be equal, so that the variable read is also the one written.
    if (stepEnd - step != 36 || area == 0 || w (step + 8) != w (step) || w (step + 12) != w (step + 4)
        || w (step + 16) != op::DerefIntSizeValue || w (step + 20) != op::PushInt
        || (arithmetic != op::IntPlus && arithmetic != op::IntMinus) || w (step + 32) != op::StoreIntValue)
        return std::nullopt;

    const int32_t constant = w (step + 24);
    // A subtraction becomes a negative step, so "v = v - 3" gives -3. Negating as unsigned avoids
    // signed overflow for the smallest 32-bit value, which maps to itself.
    CountedLoop loop { area, w (step + 4), arithmetic == op::IntPlus ? constant : (int32_t) (0u - (uint32_t) constant), 0, 0, 0 };

    // The test: v's value, then a constant or another Integer variable, then the comparison.
    if (w (condition) != w (step) || w (condition + 4) != loop.counterOffset || w (condition + 8) != op::DerefIntSizeValue)
        return std::nullopt;

    // A constant limit makes the test six words, 24 bytes, and limitKind stays 0. A variable limit
    // needs an address, an offset and a dereference instead, making 28 bytes, and limitKind
    // becomes its area, 1 or 2.
    if (conditionEnd - condition == 24 && w (condition + 12) == op::PushInt)
    {
        loop.limit = w (condition + 16);
        loop.comparison = w (condition + 20);
    }
    else if (conditionEnd - condition == 28 && areaOf (w (condition + 12)) != 0 && w (condition + 20) == op::DerefIntSizeValue)
    {
        loop.limitKind = areaOf (w (condition + 12));
        loop.limit = w (condition + 16);
        loop.comparison = w (condition + 24);
    }
    else
    {
        return std::nullopt;
    }

    // The range test relies on the Integer comparison opcodes being consecutive from LE to GE, as
    // EmitComparison does.
    if (loop.comparison < op::CompareLE_Integer || loop.comparison > op::CompareGE_Integer)
        return std::nullopt;

    return loop;
}

// The whole word must lie below ip. Since -1 can also be an emitted word, such as an unpatched
// jump operand, the result alone does not prove that the position was out of range.
int32_t Compiler::getWord (int position) const noexcept
{
    if (position < 0 || position > ip - 4)
        return -1;

    int32_t word;
    std::memcpy (&word, memory.get() + position, 4);
    return word;
}

void Compiler::EmitDereference (int type)
{
    // Every array, an Array parameter included, is read as its reference: leaving the address
    // in its place would hand a 4-byte address where an 8-byte reference belongs.
    if (isArrayType (type) || type == ST_AnyArray)
    {
        emit (op::RecallObject);
        return;
    }

    switch (type)
    {
        case ST_Boolean: case ST_Integer: case ST_PluginParameter:
            emit (op::DerefIntSizeValue);
            break;

        case ST_Double:
            emit (op::DerefDoubleValue);
            break;

        case ST_String: case ST_SysexMessage:
            emit (op::DerefStringValue);
            break;

        case ST_Note: case ST_PitchBend: case ST_ControlChange: case ST_AfterTouch:
        case ST_PolyTouch: case ST_ProgramChange: case ST_MidiMessage:
            emit (op::DerefMidiMessageValue);
            break;

        case ST_Void: case ST_ArrayTypeStart: case ST_ArrayTypeEnd: case ST_Undefined:
            break;

        default:
            emit (op::RecallObject);
            break;
    }
}

// The instruction that prepares the result comes before IncrementSP, and its selector and offset
// are both 0 because the slot is no declared variable. Numeric results only get the space, and a
// type of size 0 emits nothing.
void Compiler::EmitReserveReturnValue (const SymbolInfo& function)
{
    const int type = function.type;

    if (type == ST_String || type == ST_SysexMessage)
        emit (op::AllocateString, { 0, 0 });
    else if (isMidiMessageType (type))
        emit (op::ConstructMidiMessage, { type, 0, 0 });
    else if (isArrayType (type))
        // Every returned array gets an empty array of its type, so the function's stores to
        // its result always find an array there.
        emit (op::AllocateDynamicArray, { type, -2, 0, 0 });

    const int size = getTypeStorageSize (type);

    if (size > 0)
        emit (op::IncrementSP, { size });
}

// The count must equal the number of values the caller has pushed. Element types outside these
// cases emit no instruction, so no array reference results for them.
void Compiler::EmitAllocateArray (int elementType, int count)
{
    switch (elementType)
    {
        case ST_Boolean: emit (op::AllocateAndPushBooleanArray, { count }); break;
        case ST_String: case ST_SysexMessage: emit (op::AllocateAndPushStringArray, { count }); break;
        case ST_Integer: case ST_PluginParameter: emit (op::AllocateAndPushIntegerArray, { count }); break;
        case ST_Double: emit (op::AllocateAndPushDoubleArray, { count }); break;
        case ST_MidiInBlock: case ST_PluginBlock: emit (op::AllocateAndPushPluginBlockArray, { count }); break;
        case ST_Widget: emit (op::AllocateAndPushWidgetArray, { count }); break;
        case ST_RampGenerator: case ST_SquareWaveGenerator: case ST_ADSR: case ST_LFO: case ST_Generator:
            emit (op::AllocateAndPushFunctionGeneratorArray, { count });
            break;
        default:
            break;
    }
}

// Variables are handled in declaration order, and each instruction carries the selector and
// address of its variable. Plain Boolean, Integer and Double variables need no instruction.
void Compiler::EmitVariableInitialization (const SymbolTable& scope)
{
    const int selector = selectorFor (scope);

    for (auto* symbol : scope.orderedSymbols)
    {
        if (symbol->kind != SK_Variable)
            continue;

        const int type = symbol->type;
        const int address = symbol->address;

        if (isArrayType (type))
        {
            emit (op::AllocateDynamicArray, { type, symbol->arraySize, selector, address });
        }
        else if (type == ST_PluginParameter)
        {
            const auto& info = *symbol->parameterInfo;
            // The instruction has a variable length that depends on its last fixed operand,
            // valueStyle. Style 1 adds two words for the bounds; style 2 adds a count and one
            // constant index per name, so three names add four words. The extra words must follow
            // directly, with nothing emitted between.
            emit (op::CreatePluginParameter, { info.index, AddStringConstant (info.exposedName), -1, selector, address,
                                               info.valueStyle });

            if (info.valueStyle == 1)
            {
                emitWord (info.lowBound);
                emitWord (info.highBound);
            }
            else if (info.valueStyle == 2)
            {
                emitWord (info.valueNames.size());

                for (const auto& valueName : info.valueNames)
                    emitWord (AddStringConstant (valueName));
            }
        }
        else if (type == ST_String || type == ST_SysexMessage)
        {
            emit (op::AllocateString, { selector, address });
        }
        else if (isMidiMessageType (type))
        {
            emit (op::ConstructMidiMessage, { type, selector, address });
        }
        else if (isBlockType (type))
        {
            emit (op::AssociatePluginAddress, { AddStringConstant (symbol->name), type, selector, address });
        }
        else if (type == ST_Widget)
        {
            emit (op::AssociateWidgetAddress, { AddStringConstant (symbol->name), type, selector, address });
        }
        else if (isGeneratorType (type))
        {
            emit (op::CreateAndAssociateGeneratorAddress, { AddStringConstant (symbol->name), type, selector, address });
        }
        else if (type == ST_Dynamic)
        {
            const auto typeName = symbol->typeSymbol != nullptr ? symbol->typeSymbol->name : juce::String();
            // The constant here is the name of the variable's type, unlike the bindings above,
            // which pass the variable's own name.
            emit (op::CreateAndAssociateDynamicObjectAddress, { AddStringConstant (typeName), selector, address });
        }
        else if (type == ST_Scriptor)
        {
            emit (op::AssociateScriptorAddress, { selector, address });
        }
    }
}

// Only MIDI messages and dynamic objects get a release instruction. The scope must still have the
// types and addresses it had at initialization, because the operands are worked out again from
// them.
void Compiler::EmitVariableCleanup (const SymbolTable& scope)
{
    const int selector = selectorFor (scope);

    for (auto* symbol : scope.orderedSymbols)
    {
        if (symbol->kind != SK_Variable)
            continue;

        if (isMidiMessageType (symbol->type))
            emit (op::DeconstructMidiMessage, { symbol->type, selector, symbol->address });
        else if (symbol->type == ST_Dynamic)
            emit (op::DestroyDynamicObject, { selector, symbol->address });
    }
}

void Compiler::EmitComparison (int type, int comparison)
{
    // Comparison codes 7 to 12 become offsets 0 to 5 from the LE opcode of the type. Code 10, NEQ,
    // gives offset 3, so each opcode family must keep the order LE, LT, EQ, NEQ, GT, GE.
    const int offset = comparison - 7; // LE, LT, EQ, NEQ, GT, GE

    if (offset < 0 || offset > 5)
        throw TypesNotCompatibleException();

    switch (type)
    {
        case ST_Boolean: emit (op::CompareLE_Boolean + offset); return;
        case ST_String: case ST_SysexMessage: emit (op::CompareLE_String + offset); return;
        case ST_Integer: emit (op::CompareLE_Integer + offset); return;
        case ST_Double: emit (op::CompareLE_Double + offset); return;

        case ST_MidiInBlock: case ST_PluginBlock: case ST_Widget:
            // Objects have an identity but no order.
            if (comparison == 9) { emit (op::CompareEQ_Object); return; }
            if (comparison == 10) { emit (op::CompareNEQ_Object); return; }
            break;

        default:
            break;
    }

    // Reached by types without comparisons and by objects compared for order; nothing has been
    // emitted by then.
    throw TypesNotCompatibleException();
}

// A caller must test for -1 before emitting, since emit would write it into the code like any
// other word.
int32_t Compiler::getElementInstruction (int arrayType, bool store) noexcept
{
    switch (elementTypeOf (arrayType))
    {
        case ST_Boolean: return store ? op::StoreBooleanArrayValue : op::RecallBooleanArrayValue;
        case ST_String: case ST_SysexMessage: return store ? op::StoreStringArrayValue : op::RecallStringArrayValue;
        case ST_Integer: return store ? op::StoreIntArrayValue : op::RecallIntArrayValue;
        case ST_PluginParameter: return store ? -1 : op::RecallIntArrayValue; // plug-in parameters are read-only
        case ST_Double: return store ? op::StoreDoubleArrayValue : op::RecallDoubleArrayValue;
        case ST_MidiMessage: return store ? op::StoreMidiMessageArrayValue : op::RecallMidiMessageArrayValue;
        case ST_MidiInBlock: case ST_PluginBlock: case ST_Widget: case ST_RampGenerator:
        case ST_SquareWaveGenerator: case ST_ADSR: case ST_LFO: case ST_Generator:
            return store ? op::StoreObjectArrayValue : op::RecallObjectArrayValue;
        default:
            // Arrays of the specific MIDI message types, of MidiOutBlock and of Block have no
            // element instructions.
            return -1;
    }
}

// The new entry is the last one, so its index is the count less one: the fifth constant gets 4.
int Compiler::AddStringConstant (const juce::String& text)
{
    addStringConstant (text);
    return getNumStringConstants() - 1;
}

// Copies just the bytes below ip, not the whole buffer. The global space must have been set since
// the last reset, or dataSize is 0. Entries follow the hash map's iteration order, which is not
// the order of declaration.
ScriptProgram Compiler::toProgram (const juce::StringArray& externalFunctionNames) const
{
    ScriptProgram program;
    program.code.assign (memory.get(), memory.get() + ip);
    program.dataSize = globalVariableSpace;

    for (juce::HashMap<juce::String, int>::Iterator i (functionAddresses); i.next();)
        program.entries.push_back ({ i.getKey(), i.getValue() });

    // Index order must be kept here, because the emitted code refers to constants by these
    // positions.
    for (int i = 0; i < getNumStringConstants(); ++i)
        program.stringConstants.add (getStringConstant (i)->text);

    program.externalFunctions = externalFunctionNames;
    return program;
}

} // namespace vux::script
