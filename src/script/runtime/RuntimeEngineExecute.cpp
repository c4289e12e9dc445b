#include "script/runtime/RuntimeEngine.h"

#include "script/runtime/Opcode.h"
#include "script/runtime/ScriptMidiValue.h"
#include "script/runtime/ScriptNumberFormat.h"
#include "script/runtime/VXRuntimeException.h"
#include "script/runtime/VXSDynamicArrayInstance.h"

#include <cstring>
#include <functional>
#include <limits>
#include <stdexcept>

// The execution loop. Locals with destructors live only in inner blocks that end before the next
// dispatch, since a computed goto out of a scope runs no destructors. Every instruction is dispatched through a table of label addresses indexed
// by a per-word handler table built when the program is loaded, so a dispatch is two loads and
// one indirect jump, with no range test: words that are not opcodes and the guard past the end of
// the code have handlers that end the run with an error. Registers live in locals during the run
// and are written back whenever control leaves the loop (errors, built-in calls, the end).

namespace vux
{

namespace
{
    // Handler ids beyond the opcode words.
    enum HandlerId : uint16_t
    {
        hEndOfCode = numOpcodeSlots,
        hUnknownWord,
        hPushLocalInt,
        hPushGlobalInt,
        hPushLocalDouble,
        hPushGlobalDouble,
        hPushLocalObject,
        hPushGlobalObject,
        hIntOpConst,
        hLocalIntAddConst,
        hIntCompareJump,
        hIntCompareConstJump,
        hPushLocalIntPair,
        hLocalCompareConstJump,
        hLocalAssignLocalsOp,
        hLocalIntOpConst,
        hLocalCopyInt,
        hDoubleToStringConcat,
        hLocalAssignLocalsAdd,
        hForLoopStepLocalConstant,
        hForLoopStepLocalBelowConstant,
        hStringConcatStore,
        hCountedLoopOfLocalsOp,
        numHandlers
    };

    // Guard bytes after the code: longer than any instruction's operands, so that reading the
    // operands of a last instruction that was cut off stays inside the image.
    constexpr int guardBytes = 64;

    inline int32_t ld32 (const uint8_t* p) noexcept { int32_t v; std::memcpy (&v, p, 4); return v; }
    inline void st32 (uint8_t* p, int32_t v) noexcept { std::memcpy (p, &v, 4); }
    inline double ldD (const uint8_t* p) noexcept { double v; std::memcpy (&v, p, 8); return v; }
    inline void stD (uint8_t* p, double v) noexcept { std::memcpy (p, &v, 8); }

    template <typename T = void>
    inline T* ldP (const uint8_t* p) noexcept { T* v; std::memcpy (&v, p, 8); return v; }
    inline void stP (uint8_t* p, const void* v) noexcept { std::memcpy (p, &v, 8); }

    inline int32_t wrapAdd (int32_t a, int32_t b) noexcept { return (int32_t) ((uint32_t) a + (uint32_t) b); }
    inline int32_t wrapSub (int32_t a, int32_t b) noexcept { return (int32_t) ((uint32_t) a - (uint32_t) b); }
    inline int32_t wrapMul (int32_t a, int32_t b) noexcept { return (int32_t) ((uint32_t) a * (uint32_t) b); }

    inline int32_t intDivide (int32_t a, int32_t b) noexcept
    {
        if (b == 0) return std::numeric_limits<int32_t>::max();
        if (b == -1) return wrapSub (0, a); // INT_MIN / -1 wraps to INT_MIN instead of trapping
        return a / b;
    }

    inline int32_t intModulo (int32_t a, int32_t b) noexcept
    {
        if (b == 0) return std::numeric_limits<int32_t>::max();
        if (b == -1) return 0;
        return a % b;
    }

    inline double doubleDivide (double a, double b) noexcept
    {
        return b == 0.0 ? std::numeric_limits<double>::max() : a / b;
    }

    // The six integer comparisons as masks of {less, equal, greater}, in opcode order, so that
    // a fused compare needs no branch on which comparison it is.
    inline bool compareInts (int32_t opcode, int32_t a, int32_t b) noexcept
    {
        static constexpr uint8_t masks[] = { 3, 1, 2, 5, 4, 6, 0, 0 }; // LE, LT, EQ, NEQ, GT, GE
        const int outcome = a < b ? 1 : (a == b ? 2 : 4);
        return (masks[static_cast<uint32_t> (opcode - op::CompareLE_Integer) & 7u] & outcome) != 0;
    }

    inline int32_t applyIntOperator (int32_t opcode, int32_t a, int32_t b) noexcept
    {
        switch (opcode)
        {
            case op::IntPlus: return wrapAdd (a, b);
            case op::IntMinus: return wrapSub (a, b);
            case op::IntMultiply: return wrapMul (a, b);
            case op::IntDivide: return intDivide (a, b);
            default: return intModulo (a, b);
        }
    }

    inline bool isIntComparison (int32_t w) noexcept { return w >= op::CompareLE_Integer && w <= op::CompareGE_Integer; }
    inline bool isIntArithmetic (int32_t w) noexcept
    {
        return w == op::IntPlus || w == op::IntMinus || w == op::IntMultiply || w == op::IntDivide || w == op::IntModulo;
    }

    [[noreturn]] void throwOutOfBounds() { throw std::out_of_range ("Array index out of bounds"); }

    /** The array class that an AllocateDynamicArray type code stands for. Arrays of the MIDI
        message types are MIDI message arrays, SysexMessage arrays are String arrays, and arrays
        of every block and generator type are reference arrays. */
    VXSDynamicArray* makeArrayForType (int typeCode)
    {
        switch (typeCode)
        {
            case 27: return VXSDynamicArrayInstance<bool>::create();
            case 28: case 38: return VXSDynamicArrayInstance<VXSRTString*>::create();
            case 29: case 49: return VXSDynamicArrayInstance<int>::create();
            case 30: return VXSDynamicArrayInstance<double>::create();
            case 31: case 32: case 33: case 34: case 35: case 36: case 37:
                return VXSDynamicArrayInstance<juce::MidiMessage>::create();
            case 39: case 40: case 41: case 42: return VXSDynamicArrayInstance<VXNode*>::create();
            case 43: return VXSDynamicArrayInstance<VuxRackWidget*>::create();
            case 18: case 19: case 20: case 21: case 22:
            case 44: case 45: case 46: case 47: case 48:
                return VXSDynamicArrayInstance<FunctionGenerator*>::create();
            default: return nullptr;
        }
    }

    constexpr int kindBool = ArrayElementTraits<bool>::kind;
    constexpr int kindInt = ArrayElementTraits<int>::kind;
    constexpr int kindDouble = ArrayElementTraits<double>::kind;
    constexpr int kindString = ArrayElementTraits<VXSRTString*>::kind;
    constexpr int kindMidi = ArrayElementTraits<juce::MidiMessage>::kind;

    inline bool isReferenceKind (int kind) noexcept { return kind >= ArrayElementTraits<VXNode*>::kind; }

    template <typename T>
    T& element (VXSDynamicArray* array, int index) noexcept
    {
        return static_cast<VXSDynamicArrayInstance<T>*> (array)->items[index];
    }
} // namespace

void RuntimeEngine::buildDispatchTable()
{
    codeImage.assign (static_cast<size_t> (codeSize + guardBytes), 0);

    if (codeSize > 0)
        std::memcpy (codeImage.data(), memory.get(), static_cast<size_t> (codeSize));

    threadedDispatch.clear();
    const int numWords = static_cast<int> (codeImage.size()) / 4;
    const int codeWords = (codeSize + 3) / 4;
    dispatch.assign (static_cast<size_t> (numWords), hEndOfCode);

    auto word = [this, codeWords] (int index) -> int32_t
    {
        return index < codeWords ? ld32 (codeImage.data() + index * 4) : -1;
    };

    for (int i = 0; i < codeWords; ++i)
    {
        const auto w = word (i);
        dispatch[(size_t) i] = isOpcode (w) ? static_cast<uint16_t> (w) : static_cast<uint16_t> (hUnknownWord);
    }

    // Superinstructions: a word that starts one of these sequences gets a handler that runs the
    // whole sequence. The words themselves stay as they were, so a jump into the middle of a
    // sequence still runs the single instructions from there.
    for (int i = 0; i < codeWords; ++i)
    {
        const auto w0 = word (i);
        const bool pushAddress = (w0 == op::PushLocalVariableAddress || w0 == op::PushGlobalVariableAddress);
        const bool local = w0 == op::PushLocalVariableAddress;
        auto& handler = dispatch[(size_t) i];

        const bool pushLocalInt = local && word (i + 2) == op::DerefIntSizeValue;

        if (pushLocalInt && word (i + 3) == op::PushInt && isIntComparison (word (i + 5)) && word (i + 6) == op::JumpFalse)
            handler = hLocalCompareConstJump;
        else if (local && word (i + 2) == op::PushLocalVariableAddress && word (i + 4) == op::DerefIntSizeValue
                 && word (i + 5) == op::PushLocalVariableAddress && word (i + 7) == op::DerefIntSizeValue
                 && isIntArithmetic (word (i + 8)) && word (i + 9) == op::StoreIntValue)
            handler = word (i + 8) == op::IntPlus ? hLocalAssignLocalsAdd : hLocalAssignLocalsOp;
        else if (pushLocalInt && word (i + 3) == op::PushInt && isIntArithmetic (word (i + 5)))
            handler = hLocalIntOpConst;
        else if (local && word (i + 2) == op::PushLocalVariableAddress && word (i + 4) == op::DerefIntSizeValue
                 && word (i + 5) == op::StoreIntValue)
            handler = hLocalCopyInt;
        else if (local && word (i + 2) == op::PushLocalVariableAddress && word (i + 3) == word (i + 1)
            && word (i + 4) == op::DerefIntSizeValue && word (i + 5) == op::PushInt
            && word (i + 7) == op::IntPlus && word (i + 8) == op::StoreIntValue)
            handler = hLocalIntAddConst;
        else if (local && word (i + 2) == op::DerefIntSizeValue
                 && word (i + 3) == op::PushLocalVariableAddress && word (i + 5) == op::DerefIntSizeValue)
            handler = hPushLocalIntPair;
        else if (pushAddress && word (i + 2) == op::DerefIntSizeValue)
            handler = local ? hPushLocalInt : hPushGlobalInt;
        else if (pushAddress && word (i + 2) == op::DerefDoubleValue)
            handler = local ? hPushLocalDouble : hPushGlobalDouble;
        else if (pushAddress && (word (i + 2) == op::RecallObject || word (i + 2) == op::DerefStringValue))
            handler = local ? hPushLocalObject : hPushGlobalObject;
        else if (w0 == op::PushInt && isIntComparison (word (i + 2)) && word (i + 3) == op::JumpFalse)
            handler = hIntCompareConstJump;
        else if (w0 == op::PushInt && isIntArithmetic (word (i + 2)))
            handler = hIntOpConst;
        else if (isIntComparison (w0) && word (i + 1) == op::JumpFalse)
            handler = hIntCompareJump;
        else if (w0 == op::DoubleToString && word (i + 1) == op::StringConcat)
            handler = hDoubleToStringConcat;
        else if (w0 == op::StringConcat && word (i + 1) == op::StoreStringValue)
            handler = hStringConcatStore;
    }

    // The commonest counted loop, a local counter against a constant with a body inside the
    // code, gets the handler that checks nothing it has checked here already.
    for (int i = 0; i < codeWords; ++i)
    {
        const auto body = word (i + 7);

        if (word (i) == op::ForLoopStep && word (i + 1) == 1 && word (i + 5) == 0
            && juce::isPositiveAndBelow (body, codeSize) && (body & 3) == 0)
            dispatch[(size_t) i] = word (i + 4) == op::CompareLT_Integer ? hForLoopStepLocalBelowConstant : hForLoopStepLocalConstant;
    }

    // A counted loop whose whole body is one "local = local op local": the body's first word runs
    // the body and the step together until the loop ends, with every check of the two.
    for (int i = 0; i + 10 < codeWords; ++i)
    {
        const auto bodyHandler = dispatch[(size_t) i];

        if ((bodyHandler == hLocalAssignLocalsAdd || bodyHandler == hLocalAssignLocalsOp)
            && dispatch[(size_t) i + 10] == hForLoopStepLocalBelowConstant && word (i + 17) == i * 4)
            dispatch[(size_t) i] = hCountedLoopOfLocalsOp;
    }
}

void RuntimeEngine::runLoop (int startAddress)
{
    if (memory == nullptr || codeSize <= 0)
        throwError ("No program is loaded");

    if (startAddress >= codeSize || (startAddress & 3) != 0)
        throwErrorAt ("Entry address outside the code:", startAddress, startAddress);

    if (sp < stackBase || sp > stackBase + stackAreaBytes)
        throwError ("Stack pointer outside the stack area");

    static const void* const labels[numHandlers] = {
        &&op_Stop, &&op_unknown, &&op_unknown, &&op_unknown,
        &&op_unknown, &&op_unknown, &&op_unknown, &&op_unknown,
        &&op_unknown, &&op_unknown, &&op_unknown, &&op_unknown,
        &&op_unknown, &&op_unknown, &&op_unknown, &&op_unknown,
        &&op_unknown, &&op_unknown, &&op_unknown, &&op_unknown,
        &&op_unknown, &&op_unknown, &&op_unknown, &&op_unknown,
        &&op_unknown, &&op_unknown, &&op_unknown, &&op_unknown,
        &&op_unknown, &&op_unknown, &&op_unknown, &&op_unknown,
        &&op_unknown, &&op_unknown, &&op_unknown, &&op_unknown,
        &&op_unknown, &&op_unknown, &&op_unknown, &&op_unknown,
        &&op_unknown, &&op_unknown, &&op_unknown, &&op_unknown,
        &&op_unknown, &&op_unknown, &&op_unknown, &&op_unknown,
        &&op_unknown, &&op_unknown, &&op_unknown, &&op_unknown,
        &&op_unknown, &&op_unknown, &&op_unknown, &&op_unknown,
        &&op_unknown, &&op_unknown, &&op_unknown, &&op_unknown,
        &&op_unknown, &&op_unknown, &&op_unknown, &&op_unknown,
        &&op_unknown, &&op_unknown, &&op_unknown, &&op_unknown,
        &&op_unknown, &&op_unknown, &&op_unknown, &&op_unknown,
        &&op_unknown, &&op_unknown, &&op_unknown, &&op_unknown,
        &&op_unknown, &&op_unknown, &&op_unknown, &&op_unknown,
        &&op_unknown, &&op_unknown, &&op_unknown, &&op_unknown,
        &&op_unknown, &&op_unknown, &&op_unknown, &&op_unknown,
        &&op_unknown, &&op_unknown, &&op_unknown, &&op_unknown,
        &&op_unknown, &&op_unknown, &&op_unknown, &&op_unknown,
        &&op_unknown, &&op_unknown, &&op_unknown, &&op_unknown,
        &&op_NoOperation, &&op_NoOperation, &&op_Enter, &&op_Leave,
        &&op_Return, &&op_PushInt, &&op_NoOperation, &&op_PushDouble,
        &&op_NoOperation, &&op_PushStringConstant, &&op_IntPlus, &&op_DoublePlus,
        &&op_IntMinus, &&op_DoubleMinus, &&op_IntMultiply, &&op_DoubleMultiply,
        &&op_IntDivide, &&op_DoubleDivide, &&op_IntModulo, &&op_StringConcat,
        &&op_BooleanAnd, &&op_BooleanOr, &&op_CompareLE_Integer, &&op_CompareLT_Integer,
        &&op_CompareEQ_Integer, &&op_CompareNEQ_Integer, &&op_CompareGT_Integer, &&op_CompareGE_Integer,
        &&op_CompareLE_Double, &&op_CompareLT_Double, &&op_CompareEQ_Double, &&op_CompareNEQ_Double,
        &&op_CompareGT_Double, &&op_CompareGE_Double, &&op_CompareLE_String, &&op_CompareLT_String,
        &&op_CompareEQ_String, &&op_CompareNEQ_String, &&op_CompareGT_String, &&op_CompareGE_String,
        &&op_CompareEQ_Object, &&op_CompareNEQ_Object, &&op_CompareLE_Boolean, &&op_CompareLT_Boolean,
        &&op_CompareEQ_Boolean, &&op_CompareNEQ_Boolean, &&op_CompareGT_Boolean, &&op_CompareGE_Boolean,
        &&op_IntToDouble, &&op_PushGlobalVariableAddress, &&op_PushLocalVariableAddress, &&op_IncrementSP,
        &&op_DerefMachineAddress, &&op_DerefIntSizeValue, &&op_DerefDoubleValue, &&op_DerefStringValue,
        &&op_DerefMidiMessageValue, &&op_AllocateString, &&op_ConstructMidiMessage, &&op_DeconstructMidiMessage,
        &&op_AllocateDynamicArray, &&op_AllocateAndPushIntegerArray, &&op_AllocateAndPushDoubleArray, &&op_AllocateAndPushWidgetArray,
        &&op_AllocateAndPushFunctionGeneratorArray, &&op_AllocateAndPushPluginBlockArray, &&op_AllocateAndPushStringArray, &&op_AllocateAndPushBooleanArray,
        &&op_StoreIntValue, &&op_StoreStringValue, &&op_StoreDoubleValue, &&op_StoreMidiMessageValue,
        &&op_StoreObject, &&op_StoreObjectReversed, &&op_RecallObject, &&op_StoreIntArrayValue,
        &&op_RecallIntArrayValue, &&op_StoreBooleanArrayValue, &&op_RecallBooleanArrayValue, &&op_StoreDoubleArrayValue,
        &&op_RecallDoubleArrayValue, &&op_StoreObjectArrayValue, &&op_RecallObjectArrayValue, &&op_StoreStringArrayValue,
        &&op_RecallStringArrayValue, &&op_StoreMidiMessageArrayValue, &&op_RecallMidiMessageArrayValue, &&op_AssignArray,
        &&op_CallExternalFunction, &&op_CallInternalFunction, &&op_IntToString, &&op_DoubleToString,
        &&op_BooleanToString, &&op_MidiMessageToString, &&op_DynamicObjectToString, &&op_IntInRange,
        &&op_DoubleInRange, &&op_UnaryMinusInt, &&op_UnaryMinusDouble, &&op_UnaryNotBoolean,
        &&op_JumpFalse, &&op_Jump, &&op_AssociatePluginAddress, &&op_AssociateScriptorAddress,
        &&op_AssociateWidgetAddress, &&op_CreateAndAssociateGeneratorAddress, &&op_CreatePluginParameter, &&op_CreateAndAssociateDynamicObjectAddress,
        &&op_DestroyDynamicObject, &&op_NoOperation, &&op_NoOperation, &&op_PushByteFromMidi,
        &&op_ForLoopStep,
        &&op_endOfCode, &&op_unknown, &&fused_PushLocalInt, &&fused_PushGlobalInt,
        &&fused_PushLocalDouble, &&fused_PushGlobalDouble, &&fused_PushLocalObject, &&fused_PushGlobalObject,
        &&fused_IntOpConst, &&fused_LocalIntAddConst, &&fused_IntCompareJump, &&fused_IntCompareConstJump,
        &&fused_PushLocalIntPair, &&fused_LocalCompareConstJump, &&fused_LocalAssignLocalsOp, &&fused_LocalIntOpConst,
        &&fused_LocalCopyInt, &&fused_DoubleToStringConcat, &&fused_LocalAssignLocalsAdd, &&fused_ForLoopStepLocalConstant,
        &&fused_ForLoopStepLocalBelowConstant, &&fused_StringConcatStore, &&fused_CountedLoopOfLocalsOp,
    };
    static_assert (sizeof (labels) / sizeof (labels[0]) == numHandlers);

#define VX_UNLIKELY(condition) __builtin_expect (static_cast<bool> (condition), 0)
// GCC moves the code after a cold label out of the hot path; clang has no cold labels.
#if defined (__clang__)
 #define VX_COLD_LABEL
#else
 #define VX_COLD_LABEL __attribute__ ((cold))
#endif

    if (threadedDispatch.size() != dispatch.size())
    {
        threadedDispatch.resize (dispatch.size());

        for (size_t i = 0; i < dispatch.size(); ++i)
            threadedDispatch[i] = labels[dispatch[i]];
    }

    uint8_t* const mem = memory.get();
    const uint8_t* const code = codeImage.data();
    const uint16_t* const ops = dispatch.data();
    const void* const* const threaded = threadedDispatch.data();
    uint8_t* const stackLo = mem + stackBase;
    uint8_t* const stackHi = stackLo + stackAreaBytes;
    const uint32_t dataStart = static_cast<uint32_t> (globalBase);
    const uint32_t dataSpan = static_cast<uint32_t> (memorySize - globalBase);
    const uint32_t codeLimit = static_cast<uint32_t> (codeSize);

    int32_t pc = startAddress;
    uint8_t* s = mem + sp;
    int32_t f = fp;
    int64_t budget = instructionBudget;

    // Error details, filled in before jumping to the error exits.
    int32_t badValue = 0;

#define VX_SYNC() do { ip = pc; sp = static_cast<int> (s - mem); fp = f; } while (false)
#define VX_NEXT() goto *threaded[static_cast<uint32_t> (pc) >> 2]
#define VX_OPERAND(offset) ld32 (code + pc + (offset))
#define VX_NEED_PUSH(n) if (VX_UNLIKELY (static_cast<size_t> (stackHi - s) < static_cast<size_t> (n))) goto fail_overflow
#define VX_NEED_POP(n) if (VX_UNLIKELY (static_cast<size_t> (s - stackLo) < static_cast<size_t> (n))) goto fail_underflow
// The data span (globals and the 10000-byte stack) is always wider than any value.
#define VX_CHECK_DATA(address, n) \
    if (VX_UNLIKELY (static_cast<uint32_t> (address) - dataStart > dataSpan - static_cast<uint32_t> (n))) \
        { badValue = (address); goto fail_address; }
// The three local addresses of "local = local op local", checked: target, left, right.
#define VX_LOCALS_OF_ASSIGNMENT() \
    const int32_t target = wrapAdd (f, VX_OPERAND (4)); \
    const int32_t left = wrapAdd (f, VX_OPERAND (12)); \
    const int32_t right = wrapAdd (f, VX_OPERAND (24)); \
    VX_CHECK_DATA (target, 4); \
    VX_CHECK_DATA (left, 4); \
    VX_CHECK_DATA (right, 4)
#define VX_JUMP_TO(target) \
    do { const int32_t t_ = (target); \
         if (VX_UNLIKELY (static_cast<uint32_t> (t_) >= codeLimit || (t_ & 3) != 0)) { badValue = t_; goto fail_target; } \
         if (VX_UNLIKELY (--budget < 0)) goto fail_budget; \
         pc = t_; } while (false)
#define VX_AREA_BASE(area) ((area) == 1 ? f : (area) == 2 ? globalBase : static_cast<int32_t> (s - mem))
#define VX_FRAME_SIZE(name) \
    const int32_t name = VX_OPERAND (4); \
    if (VX_UNLIKELY (name < 0)) { badValue = name; goto fail_frame; }
#define VX_CALL(expression) do { VX_SYNC(); expression; } while (false)

    VX_NEXT();

    //==============================================================================
    // Control flow and calls
op_Stop:
    pc = -1;
    goto done;

op_NoOperation:
    pc += 4;
    VX_NEXT();

op_Jump:
    VX_JUMP_TO (VX_OPERAND (4));
    VX_NEXT();

op_JumpFalse:
{
    VX_NEED_POP (4);
    s -= 4;

    if (ld32 (s) <= 0)
        VX_JUMP_TO (VX_OPERAND (4));
    else
        pc += 8;

    VX_NEXT();
}

op_CallInternalFunction:
{
    VX_NEED_PUSH (4);
    st32 (s, pc + 8);
    s += 4;
    VX_JUMP_TO (VX_OPERAND (4));
    VX_NEXT();
}

op_CallExternalFunction:
{
    const int32_t index = VX_OPERAND (4);
    pc += 8;

    if (VX_UNLIKELY (static_cast<uint32_t> (index) >= externalFunctionTable.size() || externalFunctionTable[(size_t) index] == nullptr))
    {
        badValue = index;
        goto fail_external;
    }

    VX_SYNC();
    externalFunctionTable[(size_t) index] (*this);

    // The built-in worked on the members; take them back (it may also have moved IP).
    if (VX_UNLIKELY (sp < stackBase || sp > stackBase + stackAreaBytes))
        goto fail_overflow;

    s = mem + sp;
    f = fp;

    if (ip != pc)
    {
        if (ip < 0)
        {
            pc = ip;
            goto done;
        }

        VX_JUMP_TO (ip);
    }

    VX_NEXT();
}

op_Enter:
{
    VX_FRAME_SIZE (n);

    VX_NEED_PUSH (static_cast<int64_t> (n) + 4);
    st32 (s, f);
    s += 4;
    f = static_cast<int32_t> (s - mem);
    s += n;
    pc += 8;
    VX_NEXT();
}

op_Leave:
{
    VX_FRAME_SIZE (n);

    VX_NEED_POP (static_cast<int64_t> (n) + 4);
    s -= n + 4;
    f = ld32 (s);
    pc += 8;
    VX_NEXT();
}

op_Return:
{
    VX_FRAME_SIZE (k);
    VX_NEED_POP (4);
    s -= 4;
    const int32_t returnAddress = ld32 (s);

    VX_NEED_POP (k);
    s -= k;

    if (returnAddress < 0)
    {
        pc = returnAddress;
        goto done;
    }

    VX_JUMP_TO (returnAddress);
    VX_NEXT();
}

    //==============================================================================
    // Constants, addresses and loads
op_PushInt:
    VX_NEED_PUSH (4);
    std::memcpy (s, code + pc + 4, 4);
    s += 4;
    pc += 8;
    VX_NEXT();

op_PushDouble:
    VX_NEED_PUSH (8);
    std::memcpy (s, code + pc + 4, 8);
    s += 8;
    pc += 12;
    VX_NEXT();

op_PushStringConstant:
{
    const int32_t index = VX_OPERAND (4);

    if (VX_UNLIKELY (! juce::isPositiveAndBelow (index, getNumStringConstants())))
    {
        badValue = index;
        goto fail_constant;
    }

    VX_NEED_PUSH (8);
    stP (s, stringConstants[(size_t) index].get());
    s += 8;
    pc += 8;
    VX_NEXT();
}

op_PushGlobalVariableAddress:
    VX_NEED_PUSH (4);
    st32 (s, wrapAdd (globalBase, VX_OPERAND (4)));
    s += 4;
    pc += 8;
    VX_NEXT();

op_PushLocalVariableAddress:
    VX_NEED_PUSH (4);
    st32 (s, wrapAdd (f, VX_OPERAND (4)));
    s += 4;
    pc += 8;
    VX_NEXT();

op_IncrementSP:
{
    const int64_t n = VX_OPERAND (4);
    const int64_t newOffset = (s - stackLo) + n;

    if (VX_UNLIKELY (newOffset < 0))
        goto fail_underflow;

    if (VX_UNLIKELY (newOffset > stackAreaBytes))
        goto fail_overflow;

    s = stackLo + newOffset;
    pc += 8;
    VX_NEXT();
}

op_DerefMachineAddress:
op_DerefIntSizeValue:
{
    VX_NEED_POP (4);
    const int32_t address = ld32 (s - 4);
    VX_CHECK_DATA (address, 4);
    std::memcpy (s - 4, mem + address, 4);
    pc += 4;
    VX_NEXT();
}

    // Doubles and references are both 8 bytes held in place.
op_DerefDoubleValue:
op_DerefStringValue:
op_RecallObject:
{
    VX_NEED_POP (4);
    VX_NEED_PUSH (4);
    const int32_t address = ld32 (s - 4);
    VX_CHECK_DATA (address, 8);
    std::memcpy (s - 4, mem + address, 8);
    s += 4;
    pc += 4;
    VX_NEXT();
}

op_DerefMidiMessageValue:
{
    VX_NEED_POP (4);
    VX_NEED_PUSH (20);
    const int32_t address = ld32 (s - 4);
    VX_CHECK_DATA (address, ScriptMidiValue::slotBytes);
    s -= 4;
    VX_CALL (ScriptMidiValue::copy (s, mem + address));
    s += ScriptMidiValue::slotBytes;
    pc += 4;
    VX_NEXT();
}

    //==============================================================================
    // Stores
op_StoreIntValue:
{
    VX_NEED_POP (8);
    s -= 8;
    const int32_t address = ld32 (s);
    VX_CHECK_DATA (address, 4);
    std::memcpy (mem + address, s + 4, 4);
    pc += 4;
    VX_NEXT();
}

op_StoreDoubleValue:
op_StoreObject:
{
    VX_NEED_POP (12);
    s -= 12;
    const int32_t address = ld32 (s);
    VX_CHECK_DATA (address, 8);
    std::memcpy (mem + address, s + 4, 8);
    pc += 4;
    VX_NEXT();
}

op_StoreObjectReversed:
{
    VX_NEED_POP (12);
    s -= 12;
    const int32_t address = ld32 (s + 8);
    VX_CHECK_DATA (address, 8);
    std::memmove (mem + address, s, 8);
    pc += 4;
    VX_NEXT();
}

op_StoreStringValue:
{
    VX_NEED_POP (12);
    s -= 12;
    const int32_t address = ld32 (s);
    VX_CHECK_DATA (address, 8);
    auto* target = ldP<VXSRTString> (mem + address);
    auto* source = ldP<VXSRTString> (s + 4);

    if (VX_UNLIKELY (target == nullptr))
        goto fail_null;

    if (target != source)
        VX_CALL (target->text = getText (source));

    pc += 4;
    VX_NEXT();
}

op_StoreMidiMessageValue:
{
    VX_NEED_POP (28);
    s -= 28;
    const int32_t address = ld32 (s);
    VX_CHECK_DATA (address, ScriptMidiValue::slotBytes);
    uint8_t* const target = mem + address;

    // The popped message is consumed: its separate bytes (if any) now belong to the variable.
    if (target != s + 4)
    {
        ScriptMidiValue::release (target);
        ScriptMidiValue::moveSlot (target, s + 4);
    }

    pc += 4;
    VX_NEXT();
}

    //==============================================================================
    // Storage set-up and release
op_AllocateString:
{
    const int32_t area = VX_OPERAND (4);
    const int32_t address = wrapAdd (VX_AREA_BASE (area), VX_OPERAND (8));
    VX_CHECK_DATA (address, 8);
    VX_SYNC();

    {
        ObjectRef object (VXSRTString::create());
        stP (mem + address, object.get());
        (area == 2 ? globalObjects : temporaryObjects).push_back (std::move (object));
    }

    pc += 12;
    VX_NEXT();
}

op_ConstructMidiMessage:
{
    const int32_t type = VX_OPERAND (4);
    const int32_t area = VX_OPERAND (8);
    const int32_t address = wrapAdd (VX_AREA_BASE (area), VX_OPERAND (12));
    VX_CHECK_DATA (address, ScriptMidiValue::slotBytes);
    ScriptMidiValue::construct (mem + address, type);
    pc += 16;
    VX_NEXT();
}

op_DeconstructMidiMessage:
{
    const int32_t area = VX_OPERAND (8);
    const int32_t address = wrapAdd (VX_AREA_BASE (area), VX_OPERAND (12));
    VX_CHECK_DATA (address, ScriptMidiValue::slotBytes);
    ScriptMidiValue::release (mem + address);
    pc += 16;
    VX_NEXT();
}

    //==============================================================================
    // Arithmetic
// Pops a and b of one width and pushes the result in the same width.
#define VX_BINARY(label, width, load, store, expression) \
label: \
{ \
    VX_NEED_POP (2 * (width)); \
    s -= (width); \
    const auto a = load (s - (width)), b = load (s); \
    store (s - (width), (expression)); \
    pc += 4; \
    VX_NEXT(); \
}

#define VX_INT_BINARY(label, expression) VX_BINARY (label, 4, ld32, st32, expression)
#define VX_DOUBLE_BINARY(label, expression) VX_BINARY (label, 8, ldD, stD, expression)

#define VX_DOUBLE_COMPARE(label, expression) \
label: \
{ \
    VX_NEED_POP (16); \
    s -= 16; \
    const double a = ldD (s), b = ldD (s + 8); \
    st32 (s, (expression) ? 1 : 0); \
    s += 4; \
    pc += 4; \
    VX_NEXT(); \
}

#define VX_STRING_COMPARE(label, expression) \
label: \
{ \
    VX_NEED_POP (16); \
    s -= 16; \
    const auto* sa = ldP<VXSRTString> (s); \
    const auto* sb = ldP<VXSRTString> (s + 8); \
    const int c = (sa == sb) ? 0 : getText (sa).compare (getText (sb)); \
    st32 (s, (expression) ? 1 : 0); \
    s += 4; \
    pc += 4; \
    VX_NEXT(); \
}

    VX_INT_BINARY (op_IntPlus, wrapAdd (a, b))
    VX_INT_BINARY (op_IntMinus, wrapSub (a, b))
    VX_INT_BINARY (op_IntMultiply, wrapMul (a, b))
    VX_INT_BINARY (op_IntDivide, intDivide (a, b))
    VX_INT_BINARY (op_IntModulo, intModulo (a, b))
    VX_INT_BINARY (op_BooleanAnd, (a > 0 && b > 0) ? 1 : 0)
    VX_INT_BINARY (op_BooleanOr, (a > 0 || b > 0) ? 1 : 0)
    VX_INT_BINARY (op_CompareLE_Integer, a <= b ? 1 : 0)
    VX_INT_BINARY (op_CompareLT_Integer, a < b ? 1 : 0)
    VX_INT_BINARY (op_CompareEQ_Integer, a == b ? 1 : 0)
    VX_INT_BINARY (op_CompareNEQ_Integer, a != b ? 1 : 0)
    VX_INT_BINARY (op_CompareGT_Integer, a > b ? 1 : 0)
    VX_INT_BINARY (op_CompareGE_Integer, a >= b ? 1 : 0)
    VX_INT_BINARY (op_CompareLE_Boolean, (a > 0) <= (b > 0) ? 1 : 0)
    VX_INT_BINARY (op_CompareLT_Boolean, (a > 0) < (b > 0) ? 1 : 0)
    VX_INT_BINARY (op_CompareEQ_Boolean, (a > 0) == (b > 0) ? 1 : 0)
    VX_INT_BINARY (op_CompareNEQ_Boolean, (a > 0) != (b > 0) ? 1 : 0)
    VX_INT_BINARY (op_CompareGT_Boolean, (a > 0) > (b > 0) ? 1 : 0)
    VX_INT_BINARY (op_CompareGE_Boolean, (a > 0) >= (b > 0) ? 1 : 0)

    VX_DOUBLE_BINARY (op_DoublePlus, a + b)
    VX_DOUBLE_BINARY (op_DoubleMinus, a - b)
    VX_DOUBLE_BINARY (op_DoubleMultiply, a * b)
    VX_DOUBLE_BINARY (op_DoubleDivide, doubleDivide (a, b))

    VX_DOUBLE_COMPARE (op_CompareLE_Double, a <= b)
    VX_DOUBLE_COMPARE (op_CompareLT_Double, a < b)
    VX_DOUBLE_COMPARE (op_CompareEQ_Double, a == b)
    VX_DOUBLE_COMPARE (op_CompareNEQ_Double, a != b)
    VX_DOUBLE_COMPARE (op_CompareGT_Double, a > b)
    VX_DOUBLE_COMPARE (op_CompareGE_Double, a >= b)

    VX_STRING_COMPARE (op_CompareLE_String, c <= 0)
    VX_STRING_COMPARE (op_CompareLT_String, c < 0)
    VX_STRING_COMPARE (op_CompareEQ_String, c == 0)
    VX_STRING_COMPARE (op_CompareNEQ_String, c != 0)
    VX_STRING_COMPARE (op_CompareGT_String, c > 0)
    VX_STRING_COMPARE (op_CompareGE_String, c >= 0)

op_CompareEQ_Object:
op_CompareNEQ_Object:
{
    VX_NEED_POP (16);
    s -= 16;
    const bool same = std::memcmp (s, s + 8, 8) == 0;
    const bool wantSame = ld32 (code + pc) == op::CompareEQ_Object;
    st32 (s, same == wantSame ? 1 : 0);
    s += 4;
    pc += 4;
    VX_NEXT();
}

op_UnaryMinusInt:
    VX_NEED_POP (4);
    st32 (s - 4, wrapSub (0, ld32 (s - 4)));
    pc += 4;
    VX_NEXT();

op_UnaryMinusDouble:
    VX_NEED_POP (8);
    s[-1] ^= 0x80; // the sign bit of a little-endian double
    pc += 4;
    VX_NEXT();

op_UnaryNotBoolean:
    VX_NEED_POP (4);
    st32 (s - 4, ld32 (s - 4) <= 0 ? 1 : 0);
    pc += 4;
    VX_NEXT();

op_IntInRange:
{
    VX_NEED_POP (12);
    s -= 12;
    const int32_t x = ld32 (s), lo = ld32 (s + 4), hi = ld32 (s + 8);
    st32 (s, (lo <= x && x <= hi) ? 1 : 0);
    s += 4;
    pc += 4;
    VX_NEXT();
}

op_DoubleInRange:
{
    VX_NEED_POP (24);
    s -= 24;
    const double x = ldD (s), lo = ldD (s + 8), hi = ldD (s + 16);
    st32 (s, (x >= lo && hi >= x) ? 1 : 0);
    s += 4;
    pc += 4;
    VX_NEXT();
}

op_IntToDouble:
    VX_NEED_POP (4);
    VX_NEED_PUSH (4);
    stD (s - 4, static_cast<double> (ld32 (s - 4)));
    s += 4;
    pc += 4;
    VX_NEXT();

    //==============================================================================
    // Conversions to text and concatenation: each makes a temporary string.
op_IntToString:
{
    VX_NEED_POP (4);
    VX_NEED_PUSH (4);
    s -= 4;
    const int32_t value = ld32 (s);
    VX_SYNC();
    PushString (juce::String (value));
    s = mem + sp;
    pc += 4;
    VX_NEXT();
}

op_DoubleToString:
{
    VX_NEED_POP (8);
    s -= 8;
    const double value = ldD (s);
    VX_SYNC();
    PushString (ScriptNumberFormat::doubleToString (value));
    s = mem + sp;
    pc += 4;
    VX_NEXT();
}

op_BooleanToString:
{
    VX_NEED_POP (4);
    VX_NEED_PUSH (4);
    s -= 4;
    const bool value = ld32 (s) > 0;
    VX_SYNC();
    PushString (value ? "True" : "False");
    s = mem + sp;
    pc += 4;
    VX_NEXT();
}

op_MidiMessageToString:
{
    VX_NEED_POP (ScriptMidiValue::slotBytes);
    s -= ScriptMidiValue::slotBytes;
    VX_SYNC();

    {
        const auto description = ScriptMidiValue::toMidiMessage (s).getDescription();
        ScriptMidiValue::release (s);
        PushString (description);
    }

    s = mem + sp;
    pc += 4;
    VX_NEXT();
}

op_DynamicObjectToString:
{
    VX_NEED_POP (8);
    s -= 8;
    const auto* object = ldP<VXSRTBaseObject> (s);
    VX_SYNC();
    PushString (object != nullptr ? object->ToString() : juce::String());
    s = mem + sp;
    pc += 4;
    VX_NEXT();
}

op_StringConcat:
{
    VX_NEED_POP (16);
    s -= 16;
    const auto* sa = ldP<VXSRTString> (s);
    const auto* sb = ldP<VXSRTString> (s + 8);
    VX_SYNC();
    checkNewString (getText (sa).getNumBytesAsUTF8() + getText (sb).getNumBytesAsUTF8());
    PushString (getText (sa) + getText (sb));
    s = mem + sp;
    pc += 4;
    VX_NEXT();
}

op_ForLoopStep:
{
    // The counter is stepped before the test reads it, as the step statement would have.
    const int32_t counter = wrapAdd (VX_AREA_BASE (VX_OPERAND (4)), VX_OPERAND (8));
    VX_CHECK_DATA (counter, 4);
    const int32_t stepped = wrapAdd (ld32 (mem + counter), VX_OPERAND (12));
    st32 (mem + counter, stepped);

    const int32_t limitKind = VX_OPERAND (20);
    int32_t limit = VX_OPERAND (24);

    if (limitKind != 0)
    {
        const int32_t at = wrapAdd (limitKind == 1 ? f : globalBase, limit);
        VX_CHECK_DATA (at, 4);
        limit = ld32 (mem + at);
    }

    if (compareInts (VX_OPERAND (16), stepped, limit))
        VX_JUMP_TO (VX_OPERAND (28));
    else
        pc += 32;

    VX_NEXT();
}

op_PushByteFromMidi:
{
    VX_NEED_POP (ScriptMidiValue::slotBytes);
    const int32_t position = VX_OPERAND (4);
    s -= ScriptMidiValue::slotBytes;
    const int size = ScriptMidiValue::getSize (s);
    const int32_t byte = juce::isPositiveAndBelow (position, size) ? (ScriptMidiValue::getData (s)[position] & 0x7F) : 0;
    ScriptMidiValue::release (s);
    st32 (s, byte);
    s += 4;
    pc += 8;
    VX_NEXT();
}

    //==============================================================================
    // Arrays
op_AllocateDynamicArray:
{
    const int32_t type = VX_OPERAND (4);
    int32_t count = VX_OPERAND (8);
    const int32_t area = VX_OPERAND (12);
    const int32_t address = wrapAdd (VX_AREA_BASE (area), VX_OPERAND (16));
    VX_CHECK_DATA (address, 8);

    if (count == -2)
        count = 0;

    VX_SYNC();

    if (count > VXSDynamicArray::capacity)
        throwOutOfBounds();

    bool made = false;

    {
        ObjectRef array (makeArrayForType (type));

        if (array != nullptr)
        {
            auto* dynamicArray = static_cast<VXSDynamicArray*> (array.get());
            dynamicArray->count = count;
            dynamicArray->ResetElements();
            stP (mem + address, dynamicArray);
            (area == 2 ? globalObjects : temporaryObjects).push_back (std::move (array));
            made = true;
        }
    }

    if (! made)
    {
        badValue = type;
        goto fail_array_type;
    }

    pc += 20;
    VX_NEXT();
}

#define VX_ARRAY_LITERAL(label, ElementType, width, readValue) \
label: \
{ \
    int32_t n = VX_OPERAND (4); \
    if (n == -2) n = 0; \
    VX_SYNC(); \
    if (n < 0 || n > VXSDynamicArray::capacity) throwOutOfBounds(); \
    VX_NEED_POP (static_cast<int64_t> (n) * (width)); \
    { \
        VX_SYNC(); \
        ObjectRef object (VXSDynamicArrayInstance<ElementType>::create()); \
        auto* array = static_cast<VXSDynamicArrayInstance<ElementType>*> (object.get()); \
        array->count = n; \
        array->ResetElements(); \
        for (int i = n - 1; i >= 0; --i) \
        { \
            s -= (width); \
            readValue; \
        } \
        temporaryObjects.push_back (std::move (object)); \
        stP (s, array); \
        s += 8; \
    } \
    pc += 8; \
    VX_NEXT(); \
}

    VX_ARRAY_LITERAL (op_AllocateAndPushIntegerArray, int, 4, array->items[i] = ld32 (s))
    VX_ARRAY_LITERAL (op_AllocateAndPushDoubleArray, double, 8, array->items[i] = ldD (s))
    VX_ARRAY_LITERAL (op_AllocateAndPushBooleanArray, bool, 4, array->items[i] = ld32 (s) > 0)
    VX_ARRAY_LITERAL (op_AllocateAndPushStringArray, VXSRTString*, 8, array->setStringElement (i, getText (ldP<VXSRTString> (s))))
    VX_ARRAY_LITERAL (op_AllocateAndPushWidgetArray, VuxRackWidget*, 8, array->items[i] = ldP<VuxRackWidget> (s))
    VX_ARRAY_LITERAL (op_AllocateAndPushFunctionGeneratorArray, FunctionGenerator*, 8, array->items[i] = ldP<FunctionGenerator> (s))
    VX_ARRAY_LITERAL (op_AllocateAndPushPluginBlockArray, juce::AudioProcessorGraph::Node*, 8, array->items[i] = ldP<juce::AudioProcessorGraph::Node> (s))

    // Element stores pop address, index and value; recalls pop the reference and the index.
#define VX_ARRAY_STORE(label, valueWidth, kindTest, writeElement) \
label: \
{ \
    VX_NEED_POP (8 + (valueWidth)); \
    s -= 8 + (valueWidth); \
    const int32_t address = ld32 (s); \
    const int32_t index = ld32 (s + 4); \
    const uint8_t* const value = s + 8; \
    VX_CHECK_DATA (address, 8); \
    auto* array = ldP<VXSDynamicArray> (mem + address); \
    if (VX_UNLIKELY (array == nullptr)) goto fail_null; \
    if (VX_UNLIKELY (! (kindTest))) goto fail_array_kind; \
    VX_SYNC(); \
    if (index < 0 || index >= VXSDynamicArray::capacity || index > array->count) throwOutOfBounds(); \
    writeElement; \
    if (index == array->count) array->count = index + 1; \
    pc += 4; \
    VX_NEXT(); \
}

#define VX_ARRAY_RECALL(label, valueWidth, kindTest, readElement) \
label: \
{ \
    VX_NEED_POP (12); \
    s -= 12; \
    auto* array = ldP<VXSDynamicArray> (s); \
    const int32_t index = ld32 (s + 8); \
    if (VX_UNLIKELY (array == nullptr)) goto fail_null; \
    if (VX_UNLIKELY (! (kindTest))) goto fail_array_kind; \
    VX_SYNC(); \
    if (index < 0 || index >= VXSDynamicArray::capacity || index >= array->count) throwOutOfBounds(); \
    VX_NEED_PUSH (valueWidth); \
    readElement; \
    s += (valueWidth); \
    pc += 4; \
    VX_NEXT(); \
}

    VX_ARRAY_STORE (op_StoreIntArrayValue, 4, array->getElementKind() == kindInt, element<int> (array, index) = ld32 (value))
    VX_ARRAY_RECALL (op_RecallIntArrayValue, 4, array->getElementKind() == kindInt, st32 (s, element<int> (array, index)))
    VX_ARRAY_STORE (op_StoreBooleanArrayValue, 4, array->getElementKind() == kindBool, element<bool> (array, index) = ld32 (value) > 0)
    VX_ARRAY_RECALL (op_RecallBooleanArrayValue, 4, array->getElementKind() == kindBool, st32 (s, element<bool> (array, index) ? 1 : 0))
    VX_ARRAY_STORE (op_StoreDoubleArrayValue, 8, array->getElementKind() == kindDouble, element<double> (array, index) = ldD (value))
    VX_ARRAY_RECALL (op_RecallDoubleArrayValue, 8, array->getElementKind() == kindDouble, stD (s, element<double> (array, index)))
    VX_ARRAY_STORE (op_StoreObjectArrayValue, 8, isReferenceKind (array->getElementKind()), array->setReference (index, ldP (value)))
    VX_ARRAY_RECALL (op_RecallObjectArrayValue, 8, isReferenceKind (array->getElementKind()), stP (s, array->getReference (index)))
    VX_ARRAY_STORE (op_StoreStringArrayValue, 8, array->getElementKind() == kindString,
                    static_cast<VXSDynamicArrayInstance<VXSRTString*>*> (array)->setStringElement (index, getText (ldP<VXSRTString> (value))))
    VX_ARRAY_RECALL (op_RecallStringArrayValue, 8, array->getElementKind() == kindString, stP (s, element<VXSRTString*> (array, index)))
    VX_ARRAY_STORE (op_StoreMidiMessageArrayValue, 24, array->getElementKind() == kindMidi,
                    { const auto message = ScriptMidiValue::toMidiMessage (value); element<juce::MidiMessage> (array, index) = message; }
                    ScriptMidiValue::release (const_cast<uint8_t*> (value)))
    VX_ARRAY_RECALL (op_RecallMidiMessageArrayValue, 24, array->getElementKind() == kindMidi,
                     ScriptMidiValue::write (s, element<juce::MidiMessage> (array, index)))

op_AssignArray:
{
    VX_NEED_POP (12);
    s -= 12;
    const int32_t address = ld32 (s);
    auto* source = ldP<VXSDynamicArray> (s + 4);
    VX_CHECK_DATA (address, 8);
    auto* target = ldP<VXSDynamicArray> (mem + address);

    if (VX_UNLIKELY (source == nullptr || target == nullptr))
        goto fail_null;

    if (VX_UNLIKELY (source->getElementKind() != target->getElementKind()))
        goto fail_array_kind;

    VX_CALL (target->CopyFrom (*source));
    pc += 4;
    VX_NEXT();
}

    //==============================================================================
    // Host bindings: they write the global variable whatever their area operand says.
op_AssociateScriptorAddress:
{
    // Only a scriptor block is a scriptor host, and no script here runs in one.
    const int32_t address = wrapAdd (globalBase, VX_OPERAND (8));
    VX_CHECK_DATA (address, 8);
    stP (mem + address, nullptr);
    pc += 12;
    VX_NEXT();
}

    // Name index, type code, area, address: the variable's name names the block, widget or
    // generator of the host.
#define VX_BIND_BY_NAME(label, bind) \
label: \
{ \
    const int32_t nameIndex = VX_OPERAND (4); \
    const int32_t typeCode = VX_OPERAND (8); \
    const int32_t address = wrapAdd (globalBase, VX_OPERAND (16)); \
    VX_CHECK_DATA (address, 8); \
    if (VX_UNLIKELY (! juce::isPositiveAndBelow (nameIndex, getNumStringConstants()))) \
    { \
        badValue = nameIndex; \
        goto fail_constant; \
    } \
    VX_SYNC(); \
    juce::ignoreUnused (typeCode); \
    void* const bound = bind; \
    stP (mem + address, bound); \
    rememberHostReference (address, bound); \
    pc += 20; \
    VX_NEXT(); \
}

    VX_BIND_BY_NAME (op_AssociatePluginAddress, bindBlockForScript (stringConstants[(size_t) nameIndex]->text, typeCode).toScriptValue())
    VX_BIND_BY_NAME (op_AssociateWidgetAddress, bindWidgetForScript (stringConstants[(size_t) nameIndex]->text))
    VX_BIND_BY_NAME (op_CreateAndAssociateGeneratorAddress, createGeneratorForScript (stringConstants[(size_t) nameIndex]->text, typeCode))
#undef VX_BIND_BY_NAME

op_CreatePluginParameter:
{
    // Only a scriptor block has a parameter table; anywhere else the variable just takes the
    // parameter's number. The value names or bounds that follow must lie inside the code.
    const int32_t number = VX_OPERAND (4);
    const int32_t address = wrapAdd (globalBase, VX_OPERAND (20));
    const int32_t style = VX_OPERAND (24);
    VX_CHECK_DATA (address, 4);
    int32_t extraWords = style == 1 ? 2 : 0;

    if (style == 2)
    {
        const int32_t count = VX_OPERAND (28);

        if (VX_UNLIKELY (count < 0 || count > (codeSize >> 2)))
        {
            badValue = count;
            goto fail_target;
        }

        extraWords = 1 + count;
    }

    const int32_t next = pc + 28 + 4 * extraWords;

    if (VX_UNLIKELY (static_cast<uint32_t> (next) > codeLimit))
    {
        badValue = next;
        goto fail_target;
    }

    st32 (mem + address, number);
    pc = next;
    VX_NEXT();
}

    //==============================================================================
    // Dynamic objects
op_CreateAndAssociateDynamicObjectAddress:
{
    const int32_t nameIndex = VX_OPERAND (4);
    const int32_t area = VX_OPERAND (8);
    const int32_t address = wrapAdd (VX_AREA_BASE (area), VX_OPERAND (12));
    VX_CHECK_DATA (address, 8);

    if (VX_UNLIKELY (! juce::isPositiveAndBelow (nameIndex, getNumStringConstants())))
    {
        badValue = nameIndex;
        goto fail_constant;
    }

    VX_SYNC();
    const auto& typeName = stringConstants[(size_t) nameIndex]->text;

    if (! dynamicObjectFactories.contains (typeName))
        throw std::bad_function_call();

    stP (mem + address, dynamicObjectFactories[typeName]());
    pc += 16;
    VX_NEXT();
}

op_DestroyDynamicObject:
{
    const int32_t area = VX_OPERAND (4);
    const int32_t address = wrapAdd (VX_AREA_BASE (area), VX_OPERAND (8));
    VX_CHECK_DATA (address, 8);

    // The slot is cleared as well, so that destroying it twice releases nothing the second time.
    // A slot still holding the image's fill bytes was never given an object (its set-up ended
    // early with an error), so there is nothing to release.
    auto* object = ldP<VXSRTBaseObject> (mem + address);
    stP (mem + address, nullptr);

    if (reinterpret_cast<uintptr_t> (object) != ~uintptr_t { 0 })
        VXSRTBaseObject::release (object);
    pc += 12;
    VX_NEXT();
}

    //==============================================================================
    // Superinstructions (see buildDispatchTable). Those that leave the stack as they found it do
    // not test for room the single instructions' intermediate values would have needed.
fused_PushLocalInt:
fused_PushGlobalInt:
{
    VX_NEED_PUSH (4);
    const int32_t address = wrapAdd (ops[static_cast<uint32_t> (pc) >> 2] == hPushLocalInt ? f : globalBase, VX_OPERAND (4));
    VX_CHECK_DATA (address, 4);
    std::memcpy (s, mem + address, 4);
    s += 4;
    pc += 12;
    VX_NEXT();
}

fused_PushLocalIntPair:
{
    VX_NEED_PUSH (8);
    const int32_t first = wrapAdd (f, VX_OPERAND (4));
    const int32_t second = wrapAdd (f, VX_OPERAND (16));
    VX_CHECK_DATA (first, 4);
    VX_CHECK_DATA (second, 4);
    std::memcpy (s, mem + first, 4);
    std::memcpy (s + 4, mem + second, 4);
    s += 8;
    pc += 24;
    VX_NEXT();
}

fused_PushLocalDouble:
fused_PushGlobalDouble:
fused_PushLocalObject:
fused_PushGlobalObject:
{
    VX_NEED_PUSH (8);
    const auto handler = ops[static_cast<uint32_t> (pc) >> 2];
    const bool isLocal = handler == hPushLocalDouble || handler == hPushLocalObject;
    const int32_t address = wrapAdd (isLocal ? f : globalBase, VX_OPERAND (4));
    VX_CHECK_DATA (address, 8);
    std::memcpy (s, mem + address, 8);
    s += 8;
    pc += 12;
    VX_NEXT();
}

fused_IntOpConst:
{
    VX_NEED_POP (4);
    st32 (s - 4, applyIntOperator (VX_OPERAND (8), ld32 (s - 4), VX_OPERAND (4)));
    pc += 12;
    VX_NEXT();
}

fused_LocalIntAddConst:
{
    const int32_t address = wrapAdd (f, VX_OPERAND (4));
    VX_CHECK_DATA (address, 4);
    st32 (mem + address, wrapAdd (ld32 (mem + address), VX_OPERAND (24)));
    pc += 36;
    VX_NEXT();
}

fused_IntCompareJump:
{
    VX_NEED_POP (8);
    s -= 8;

    if (compareInts (VX_OPERAND (0), ld32 (s), ld32 (s + 4)))
        pc += 12;
    else
        VX_JUMP_TO (VX_OPERAND (8));

    VX_NEXT();
}

fused_IntCompareConstJump:
{
    VX_NEED_POP (4);
    VX_NEED_PUSH (4);
    s -= 4;

    if (compareInts (VX_OPERAND (8), ld32 (s), VX_OPERAND (4)))
        pc += 20;
    else
        VX_JUMP_TO (VX_OPERAND (16));

    VX_NEXT();
}

fused_LocalCompareConstJump:
{
    const int32_t address = wrapAdd (f, VX_OPERAND (4));
    VX_CHECK_DATA (address, 4);

    if (compareInts (VX_OPERAND (20), ld32 (mem + address), VX_OPERAND (16)))
        pc += 32;
    else
        VX_JUMP_TO (VX_OPERAND (28));

    VX_NEXT();
}

fused_LocalAssignLocalsAdd:
{
    VX_LOCALS_OF_ASSIGNMENT();
    st32 (mem + target, wrapAdd (ld32 (mem + left), ld32 (mem + right)));
    pc += 40;
    VX_NEXT();
}

fused_LocalAssignLocalsOp:
{
    VX_LOCALS_OF_ASSIGNMENT();
    st32 (mem + target, applyIntOperator (VX_OPERAND (32), ld32 (mem + left), ld32 (mem + right)));
    pc += 40;
    VX_NEXT();
}

fused_LocalIntOpConst:
{
    VX_NEED_PUSH (8);
    const int32_t address = wrapAdd (f, VX_OPERAND (4));
    VX_CHECK_DATA (address, 4);
    st32 (s, applyIntOperator (VX_OPERAND (20), ld32 (mem + address), VX_OPERAND (16)));
    s += 4;
    pc += 24;
    VX_NEXT();
}

fused_LocalCopyInt:
{
    const int32_t target = wrapAdd (f, VX_OPERAND (4));
    const int32_t source = wrapAdd (f, VX_OPERAND (12));
    VX_CHECK_DATA (target, 4);
    VX_CHECK_DATA (source, 4);
    std::memcpy (mem + target, mem + source, 4);
    pc += 24;
    VX_NEXT();
}

fused_ForLoopStepLocalConstant:
{
    // The body address was checked when the table was built.
    const int32_t counter = wrapAdd (f, VX_OPERAND (8));
    VX_CHECK_DATA (counter, 4);
    const int32_t stepped = wrapAdd (ld32 (mem + counter), VX_OPERAND (12));
    st32 (mem + counter, stepped);

    if (VX_UNLIKELY (--budget < 0))
        goto fail_budget;

    // A branch, not a select: the next dispatch can start before the comparison is known.
    if (compareInts (VX_OPERAND (16), stepped, VX_OPERAND (24)))
        pc = VX_OPERAND (28);
    else
        pc += 32;

    VX_NEXT();
}

fused_ForLoopStepLocalBelowConstant:
{
    // The same for the commonest test, "counter < constant".
    const int32_t counter = wrapAdd (f, VX_OPERAND (8));
    VX_CHECK_DATA (counter, 4);
    const int32_t stepped = wrapAdd (ld32 (mem + counter), VX_OPERAND (12));
    st32 (mem + counter, stepped);

    if (VX_UNLIKELY (--budget < 0))
        goto fail_budget;

    if (stepped < VX_OPERAND (24))
        pc = VX_OPERAND (28);
    else
        pc += 32;

    VX_NEXT();
}

fused_CountedLoopOfLocalsOp:
{
    // pc stays at the body; the step's operands follow the body's 40 bytes.
    const int32_t opcode = VX_OPERAND (32);
    const int32_t limit = VX_OPERAND (40 + 24);
    const int32_t increment = VX_OPERAND (40 + 12);

    for (;;)
    {
        VX_LOCALS_OF_ASSIGNMENT();
        const int32_t a = ld32 (mem + left), b = ld32 (mem + right);
        st32 (mem + target, opcode == op::IntPlus ? wrapAdd (a, b) : applyIntOperator (opcode, a, b));

        const int32_t counter = wrapAdd (f, VX_OPERAND (40 + 8));
        VX_CHECK_DATA (counter, 4);
        const int32_t stepped = wrapAdd (ld32 (mem + counter), increment);
        st32 (mem + counter, stepped);

        if (VX_UNLIKELY (--budget < 0))
        {
            pc += 40;
            goto fail_budget;
        }

        if (stepped >= limit)
            break;
    }

    pc += 40 + 32;
    VX_NEXT();
}

fused_StringConcatStore:
{
    // target = left + right, with no temporary for the sum. "s = s + x" appends in place, and
    // the text grows by doubling, so that building a text piece by piece is not quadratic.
    VX_NEED_POP (20);
    s -= 20;
    const int32_t address = ld32 (s);
    VX_CHECK_DATA (address, 8);
    auto* target = ldP<VXSRTString> (mem + address);
    const auto* left = ldP<VXSRTString> (s + 4);
    const auto* right = ldP<VXSRTString> (s + 12);

    if (VX_UNLIKELY (target == nullptr))
        goto fail_null;

    VX_SYNC();

    if (left == target && right != target)
    {
        const auto& tail = getText (right);
        const size_t needed = std::strlen (target->text.toRawUTF8()) + std::strlen (tail.toRawUTF8());
        checkNewString (needed);
        target->text.preallocateBytes (juce::nextPowerOfTwo ((int) needed));
        target->text += tail;
    }
    else
    {
        checkNewString (getText (left).getNumBytesAsUTF8() + getText (right).getNumBytesAsUTF8());
        target->text = getText (left) + getText (right);
    }

    pc += 8;
    VX_NEXT();
}

fused_DoubleToStringConcat:
{
    // text + number, the commonest string expression: one new text instead of two.
    VX_NEED_POP (16);
    s -= 16;
    const auto* prefix = ldP<VXSRTString> (s);
    char number[64];
    const int length = ScriptNumberFormat::formatDouble (ldD (s + 8), number);
    VX_SYNC();

    {
        // Locals with destructors must end before the next dispatch: a computed goto out of a
        // scope runs no destructors.
        juce::String text (getText (prefix));
        text.appendCharPointer (juce::CharPointer_UTF8 (number), juce::CharPointer_UTF8 (number + length));
        PushString (text);
    }

    s = mem + sp;
    pc += 8;
    VX_NEXT();
}

    //==============================================================================
    // Ends of the run
done:
    VX_SYNC();
    return;

op_unknown: VX_COLD_LABEL;
    VX_SYNC();
    throwErrorAt ("Unknown opcode", ld32 (code + pc), pc);

op_endOfCode: VX_COLD_LABEL;
    VX_SYNC();
    throwErrorAt ("Execution ran past the end of the code:", pc, pc);

fail_overflow: VX_COLD_LABEL;
    VX_SYNC();
    throwError ("Stack overflow");

fail_underflow: VX_COLD_LABEL;
    VX_SYNC();
    throwError ("Stack underflow");

fail_address: VX_COLD_LABEL;
    VX_SYNC();
    throwErrorAt ("Memory address outside the data area:", badValue, pc);

fail_target: VX_COLD_LABEL;
    VX_SYNC();
    throwErrorAt ("Jump target outside the code:", badValue, pc);

fail_budget: VX_COLD_LABEL;
    VX_SYNC();
    throwError (("Instruction limit of " + juce::String (instructionBudget) + " reached; the run was stopped").toRawUTF8());

fail_frame: VX_COLD_LABEL;
    VX_SYNC();
    throwErrorAt ("Bad frame size", badValue, pc);

fail_external: VX_COLD_LABEL;
    VX_SYNC();
    throwErrorAt ("External function not linked:", badValue, pc);

fail_constant: VX_COLD_LABEL;
    VX_SYNC();
    throwErrorAt ("No string constant with index", badValue, pc);

fail_null: VX_COLD_LABEL;
    VX_SYNC();
    throwErrorAt ("Empty object reference used", 0, pc);

fail_array_kind: VX_COLD_LABEL;
    VX_SYNC();
    throwErrorAt ("Array of the wrong element type used", 0, pc);

fail_array_type: VX_COLD_LABEL;
    VX_SYNC();
    throwErrorAt ("Arrays of this type are not supported: type", badValue, pc);

#undef VX_UNLIKELY
#undef VX_COLD_LABEL
#undef VX_SYNC
#undef VX_NEXT
#undef VX_OPERAND
#undef VX_NEED_PUSH
#undef VX_NEED_POP
#undef VX_CHECK_DATA
#undef VX_LOCALS_OF_ASSIGNMENT
#undef VX_JUMP_TO
#undef VX_AREA_BASE
#undef VX_CALL
#undef VX_FRAME_SIZE
#undef VX_BINARY
#undef VX_INT_BINARY
#undef VX_DOUBLE_BINARY
#undef VX_DOUBLE_COMPARE
#undef VX_STRING_COMPARE
#undef VX_ARRAY_LITERAL
#undef VX_ARRAY_STORE
#undef VX_ARRAY_RECALL
}

} // namespace vux
