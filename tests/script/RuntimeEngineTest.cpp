/*
 * Runs small byte code programs on the script engine and checks what they leave in memory, on the
 * stack, in the log and in the string pool. Programs are written with a ScriptAssembler, loaded,
 * started at address 0 or at a named entry, and read back through the engine's base addresses.
 * Loading comes first, because it lays out code, globals and stack and looks up the built-ins by
 * name. Globals outlast a run, while executeFromStackBase begins with an empty stack, so some
 * tests run one program in stages. Many of the later programs must fail with a stated error.
 */
#include "ScriptRuntimeTestSupport.h"

#include "script/runtime/ScriptMidiValue.h"
#include "script/runtime/VXRuntimeException.h"
#include "script/runtime/VXSRTString.h"

#include <cmath>
#include <limits>

namespace vux::test
{
namespace
{

// Texts that the byte code under test hands to the built-in "Capture".
std::vector<juce::String> captured;

// Popping the string takes its reference off the stack, so a program can call this several times
// in a row without cleaning up.
void captureString (RuntimeEngine& engine) { captured.push_back (getText (engine.popString())); }

class RuntimeEngineTest : public ::testing::Test
{
protected:
    // The list of captured texts is shared by the whole file and is emptied for each test.
    // "Capture" has to be registered before a program that names it is loaded, since loading fails
    // on an unknown built-in.
    void SetUp() override
    {
        captured.clear();
        engine.registerSystemFunction ("Capture", captureString);
    }

    void load (const ScriptAssembler& assembler) { engine.loadProgram (assembler.build()); }

    void runMain() { engine.executeFromStackBase (0); }

    // Declared before the engine, so it is destroyed after it and the engine never outlives the
    // log sink.
    CapturingLogSink log;
    RuntimeEngine engine;
};

TEST_F (RuntimeEngineTest, MemoryImageFollowsTheDeclaredSizes)
{
    ScriptAssembler a;
    a.emit (op::Stop);

    // Positions count bytes and each opcode is one 4-byte word, so nine NOPs after the Stop fill
    // the code up to 40 bytes.
    while (a.position() < 40)
        a.emit (op::NOP);

    a.setDataSize (12);
    load (a);

    // The image is code, then globals, then a stack of 10000 bytes: 40 + 12 + 10000 = 10052. The
    // globals therefore start at 40 and the stack at 52.
    EXPECT_EQ (engine.getMemorySize(), 10052);
    EXPECT_EQ (engine.getGlobalBase(), 40);
    EXPECT_EQ (engine.getStackBase(), 52);
    EXPECT_EQ (engine.getGlobalVariableSpace(), 12);
    EXPECT_EQ (engine.getMemory()[45], 0xFF) << "the global area starts filled with 0xFF";

    // Named through the base class to reach the reset that takes a size. It replaces the loaded
    // image with 100 bytes of filler and starts again at address 0.
    engine.VirtualMachine::Reset (100);
    EXPECT_EQ (engine.getMemorySize(), 100);
    EXPECT_EQ (engine.getIP(), 0);

    for (int i = 0; i < 100; ++i)
        ASSERT_EQ (engine.getMemory()[i], 0xFF);
}

TEST_F (RuntimeEngineTest, EntryNamesAreFoundExactly)
{
    ScriptAssembler a;
    // Each Stop takes one word, so the three entries lie at 0, 4 and 8.
    a.entry ("$activate").emit (op::Stop).entry ("OscMessageReceived$/a").emit (op::Stop).entry ("OscMessageReceived$/b").emit (op::Stop);
    load (a);

    int address = 0;
    EXPECT_TRUE (engine.GetFunctionAddress ("OscMessageReceived$/a", address));
    EXPECT_EQ (address, 4);
    // Names are matched by case. A failed search also overwrites the address, with -1, so an
    // address found earlier does not survive it.
    EXPECT_FALSE (engine.GetFunctionAddress ("$Activate", address));
    EXPECT_EQ (address, -1);

    // An empty prefix matches every entry.
    EXPECT_EQ (engine.GetFunctionNamesStartingWith ("").size(), 3);
    EXPECT_EQ (engine.GetFunctionNamesStartingWith ("OscMessageReceived$").size(), 2);
    EXPECT_TRUE (engine.GetFunctionNamesStartingWith ("nothing").isEmpty());
}

TEST_F (RuntimeEngineTest, DumpAfterResetShowsAnEmptyMachine)
{
    engine.Reset();
    const auto text = engine.getDumpText();
    EXPECT_TRUE (text.contains ("IP: 0\n"));
    // The two headings follow each other with only a blank line between, which shows that no
    // function was left in the list.
    EXPECT_TRUE (text.contains ("\nFunction address list\n\nString constant pool\n"));
    EXPECT_TRUE (text.endsWith ("SP: 0\nFP: 0\n"));
}

TEST_F (RuntimeEngineTest, FunctionCallLeavesOnlyItsResultOnTheStack)
{
    // function add (a : Integer, b : Integer) returns Integer: result = a + b
    ScriptAssembler a;
    // The caller reserves 4 bytes for the result before it pushes the arguments. The result thus
    // lies below them and stays when they are dropped.
    a.emit (op::IncrementSP, { 4 }).emit (op::PushInt, { 30 }).emit (op::PushInt, { 12 })
     .branch (op::CallInternalFunction, "add").emit (op::Stop);
    // The frame pointer stands just above the saved one. Going down from it are the saved frame
    // pointer at -4, the return address at -8, b at -12, a at -16 and the result slot at -20.
    // Return drops the 8 bytes of arguments, which leaves the 4-byte result on top.
    a.label ("add").emit (op::Enter, { 0 })
     .emit (op::PushLocalVariableAddress, { -20 })
     .emit (op::PushLocalVariableAddress, { -16 }).emit (op::DerefIntSizeValue)
     .emit (op::PushLocalVariableAddress, { -12 }).emit (op::DerefIntSizeValue)
     .emit (op::IntPlus).emit (op::StoreIntValue)
     .emit (op::Leave, { 0 }).emit (op::Return, { 8 });
    load (a);
    runMain();

    EXPECT_EQ (engine.getSP(), engine.getStackBase() + 4);
    EXPECT_EQ (readInt (engine, engine.getStackBase()), 42);
}

// A function without parameters or locals that counts a global down and calls itself while it
// is above zero; with the test removed it recurses until the stack runs out.
ScriptAssembler makeRecursion (int depth, bool bounded)
{
    ScriptAssembler a;
    // The counter lies at global 0 and the number of calls made at global 4.
    a.setDataSize (8);
    a.emit (op::PushGlobalVariableAddress, { 0 }).emit (op::PushInt, { depth }).emit (op::StoreIntValue)
     .emit (op::PushGlobalVariableAddress, { 4 }).emit (op::PushInt, { 0 }).emit (op::StoreIntValue)
     .branch (op::CallInternalFunction, "f").emit (op::Stop);
    // Each call first adds 1 to the calls made and takes 1 off the counter, and only then tests
    // it. A depth of 100 thus gives exactly 100 calls, the last of which finds 0 and returns.
    a.label ("f").emit (op::Enter, { 0 })
     .emit (op::PushGlobalVariableAddress, { 4 }).emit (op::PushGlobalVariableAddress, { 4 }).emit (op::DerefIntSizeValue)
     .emit (op::PushInt, { 1 }).emit (op::IntPlus).emit (op::StoreIntValue)
     .emit (op::PushGlobalVariableAddress, { 0 }).emit (op::PushGlobalVariableAddress, { 0 }).emit (op::DerefIntSizeValue)
     .emit (op::PushInt, { 1 }).emit (op::IntMinus).emit (op::StoreIntValue);

    // JumpFalse skips the inner call once the counter is no longer above zero. Without these lines
    // the "end" label is reached only by returning from a call that never returns.
    if (bounded)
        a.emit (op::PushGlobalVariableAddress, { 0 }).emit (op::DerefIntSizeValue).emit (op::PushInt, { 0 })
         .emit (op::CompareGT_Integer).branch (op::JumpFalse, "end");

    a.branch (op::CallInternalFunction, "f");
    a.label ("end").emit (op::Leave, { 0 }).emit (op::Return, { 0 });
    return a;
}

TEST_F (RuntimeEngineTest, HundredDeepRecursionReturns)
{
    load (makeRecursion (100, true));
    runMain();

    EXPECT_EQ (readInt (engine, engine.getGlobalBase() + 4), 100) << "calls made";
    EXPECT_EQ (readInt (engine, engine.getGlobalBase()), 0);
    // Each level has removed its own return address and saved frame pointer, so nothing is left on
    // the stack.
    EXPECT_EQ (engine.getSP(), engine.getStackBase());
}

TEST_F (RuntimeEngineTest, RunawayRecursionEndsWithStackOverflow)
{
    // A level takes 8 bytes, the return address and the saved frame pointer, so the 10000 bytes
    // are used up after about 1250 calls. The depth is irrelevant here because nothing tests the
    // counter.
    load (makeRecursion (0, false));
    EXPECT_THROW (runMain(), VXScriptRuntimeException);
    EXPECT_TRUE (log.contains ("VXScript Runtime Exception: Stack overflow"));
    // The overflow has to be noticed before the write, so the stack pointer may not have passed
    // the end of the stack area.
    EXPECT_LE (engine.getSP(), engine.getStackBase() + VirtualMachine::stackAreaBytes);

    // The engine stays usable: the next run starts from a fresh stack.
    load (makeRecursion (3, true));
    runMain();
    EXPECT_EQ (readInt (engine, engine.getGlobalBase() + 4), 3);
}

// Operand a is pushed first and is the left one: 7 and 2 under IntDivide mean 7 / 2.
struct IntCase
{
    int32_t opcode, a, b, expected;
};

TEST_F (RuntimeEngineTest, IntegerOperatorsTable)
{
    constexpr int32_t intMax = std::numeric_limits<int32_t>::max();
    constexpr int32_t intMin = std::numeric_limits<int32_t>::min();

    // Division and modulo by zero give the largest integer, whatever the sign of the dividend.
    // Results that do not fit wrap around: 65536 * 65536 = 2^32 becomes 0. Division cuts towards
    // zero, and the remainder takes the sign of the dividend. As a Boolean, only a number above
    // zero is true, so 7 equals 1 and -3 equals 0.
    const IntCase cases[] = {
        { op::IntDivide, 7, 2, 3 },           { op::IntDivide, -7, 2, -3 },
        { op::IntModulo, 7, -2, 1 },          { op::IntModulo, -7, 2, -1 },
        { op::IntDivide, 5, 0, intMax },      { op::IntDivide, -5, 0, intMax },
        { op::IntModulo, 5, 0, intMax },      { op::IntDivide, intMin, -1, intMin },
        { op::IntModulo, intMin, -1, 0 },     { op::IntPlus, intMax, 1, intMin },
        { op::IntMinus, intMin, 1, intMax },  { op::IntMultiply, 65536, 65536, 0 },
        { op::BooleanAnd, 2, 3, 1 },          { op::BooleanAnd, 1, -1, 0 },
        { op::BooleanOr, 0, -5, 0 },          { op::BooleanOr, 0, 7, 1 },
        { op::CompareEQ_Boolean, 7, 1, 1 },   { op::CompareEQ_Boolean, -3, 0, 1 },
        { op::CompareLT_Boolean, 0, 3, 1 },   { op::CompareGT_Boolean, -2, 0, 0 },
        { op::CompareLE_Integer, -1, -1, 1 }, { op::CompareGE_Integer, intMin, intMax, 0 },
        { op::CompareNEQ_Integer, 4, 4, 0 },  { op::CompareLT_Integer, -2, 1, 1 },
    };

    for (const auto& c : cases)
    {
        ScriptAssembler a;
        a.emit (op::PushInt, { c.a }).emit (op::PushInt, { c.b }).emit (c.opcode).emit (op::Stop);
        load (a);
        runMain();
        EXPECT_EQ (readInt (engine, engine.getStackBase()), c.expected) << getOpcodeName (c.opcode) << " " << c.a << ", " << c.b;
        // Two operands went on and one result remains, so the stack has grown by a single integer.
        EXPECT_EQ (engine.getSP(), engine.getStackBase() + 4);
    }
}

TEST_F (RuntimeEngineTest, UnaryAndRangeOperators)
{
    struct Case { std::vector<int32_t> pushed; int32_t opcode, expected; };
    // Negating the smallest integer gives itself again, as its positive counterpart does not fit.
    // The range test takes value, lower and upper bound in the order pushed and includes both
    // bounds: -3 lies within -10 to -3. Bounds given the wrong way round, 6 and 4, are not swapped
    // and contain nothing.
    const Case cases[] = {
        { { std::numeric_limits<int32_t>::min() }, op::UnaryMinusInt, std::numeric_limits<int32_t>::min() },
        { { 5 }, op::UnaryMinusInt, -5 },
        { { -1 }, op::UnaryNotBoolean, 1 },
        { { 2 }, op::UnaryNotBoolean, 0 },
        { { 5, 5, 5 }, op::IntInRange, 1 },
        { { 5, 6, 4 }, op::IntInRange, 0 },
        { { -3, -10, -3 }, op::IntInRange, 1 },
    };

    for (const auto& c : cases)
    {
        ScriptAssembler a;

        // The number of operands differs by operator, so the pushes come from the list and the
        // operator follows the last one.
        for (auto v : c.pushed)
            a.emit (op::PushInt, { v });

        a.emit (c.opcode).emit (op::Stop);
        load (a);
        runMain();
        EXPECT_EQ (readInt (engine, engine.getStackBase()), c.expected) << getOpcodeName (c.opcode);
    }
}

TEST_F (RuntimeEngineTest, DoubleOperatorsTable)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double largest = std::numeric_limits<double>::max();

    struct Case { double a, b; int32_t opcode; double expected; };
    // Dividing by either zero gives the largest finite double, even for -1.0 and 0.0 as dividends,
    // so no infinity or NaN comes out of a division by zero.
    const Case results[] = {
        { 1.0, 0.0, op::DoubleDivide, largest },  { -1.0, 0.0, op::DoubleDivide, largest },
        { 0.0, 0.0, op::DoubleDivide, largest },  { 1.0, -0.0, op::DoubleDivide, largest },
        { 7.0, 2.0, op::DoubleDivide, 3.5 },      { 0.5, 0.25, op::DoubleMinus, 0.25 },
        { 1.5, 2.0, op::DoubleMultiply, 3.0 },
    };

    for (const auto& c : results)
    {
        ScriptAssembler a;
        a.pushDouble (c.a).pushDouble (c.b).emit (c.opcode).emit (op::Stop);
        load (a);
        runMain();
        EXPECT_EQ (readDouble (engine, engine.getStackBase()), c.expected) << getOpcodeName (c.opcode) << " " << c.a << ", " << c.b;
    }

    // The expected value is a truth value kept in the double field of the same struct. NaN is
    // unequal even to itself and fails every ordering, while 0.0 and -0.0 are equal.
    const Case comparisons[] = {
        { nan, nan, op::CompareEQ_Double, 0 },  { nan, nan, op::CompareNEQ_Double, 1 },
        { nan, 1.0, op::CompareLE_Double, 0 },  { 0.0, -0.0, op::CompareEQ_Double, 1 },
        { 1.0, 2.0, op::CompareLT_Double, 1 },
    };

    for (const auto& c : comparisons)
    {
        ScriptAssembler a;
        a.pushDouble (c.a).pushDouble (c.b).emit (c.opcode).emit (op::Stop);
        load (a);
        runMain();
        EXPECT_EQ (readInt (engine, engine.getStackBase()), (int) c.expected) << getOpcodeName (c.opcode);
        // Both 8-byte operands are replaced by one 4-byte truth value.
        EXPECT_EQ (engine.getSP(), engine.getStackBase() + 4);
    }

    ScriptAssembler a;
    a.pushDouble (0.0).emit (op::UnaryMinusDouble).pushDouble (2.0).pushDouble (1.0).pushDouble (3.0)
     .emit (op::DoubleInRange).emit (op::Stop);
    load (a);
    runMain();
    // An equality test could not tell -0.0 from 0.0, so the sign bit is read. The double takes the
    // first 8 bytes, which puts the result of the range test at offset 8.
    EXPECT_TRUE (std::signbit (readDouble (engine, engine.getStackBase())));
    EXPECT_EQ (readInt (engine, engine.getStackBase() + 8), 1);
}

TEST_F (RuntimeEngineTest, ConversionsToText)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();

    // Texts have at most seven decimals, rounded, without trailing zeros but with at least one
    // digit after the point. So 0.00000006 rounds up to 0.0000001 and 0.00000004 down to 0.0.
    // Large values are written out in full, without an exponent.
    const std::pair<double, const char*> doubles[] = {
        { 3.0, "3.0" }, { 2.0, "2.0" }, { 0.1, "0.1" }, { 1.0 / 3.0, "0.3333333" }, { 2.5e-8, "0.0" },
        { -0.5, "-0.5" }, { 1e20, "100000000000000000000.0" }, { nan, "nan" }, { inf, "inf" },
        { -inf, "-inf" }, { 1234.5678, "1234.5678" }, { 0.00000004, "0.0" }, { 0.00000006, "0.0000001" },
        { -0.0, "-0.0" },
    };

    // External functions are numbered in the order in which they are added, so "Capture", added
    // first in each program, has index 0.
    const int capture = 0;

    for (const auto& [value, expected] : doubles)
    {
        ScriptAssembler a;
        a.external ("Capture");
        a.pushDouble (value).emit (op::DoubleToString).emit (op::CallExternalFunction, { capture }).emit (op::Stop);
        load (a);
        runMain();
    }

    // Each program captured one text. The sizes must agree before the loop below pairs them by
    // index.
    ASSERT_EQ (captured.size(), std::size (doubles));

    for (size_t i = 0; i < captured.size(); ++i)
        EXPECT_EQ (captured[i], juce::String (doubles[i].second));

    captured.clear();
    ScriptAssembler a;
    a.external ("Capture");
    // The Boolean -1 prints as False, in line with the operators, which take only numbers above
    // zero as true. StringConcat puts the text pushed first on the left.
    a.emit (op::PushInt, { -42 }).emit (op::IntToString).emit (op::CallExternalFunction, { capture })
     .emit (op::PushInt, { -1 }).emit (op::BooleanToString).emit (op::CallExternalFunction, { capture })
     .emit (op::PushInt, { 1 }).emit (op::BooleanToString).emit (op::CallExternalFunction, { capture })
     .emit (op::PushStringConstant, { a.addStringConstant ("Value: ") })
     .pushDouble (2.5).emit (op::DoubleToString).emit (op::StringConcat).emit (op::CallExternalFunction, { capture })
     .emit (op::Stop);
    load (a);
    runMain();
    EXPECT_EQ (captured, (std::vector<juce::String> { "-42", "False", "True", "Value: 2.5" }));
    // The conversions and the concatenation create strings of their own, and none of them may be
    // left once the run is over.
    EXPECT_EQ (engine.getNumTemporaries(), 0u);
}

TEST_F (RuntimeEngineTest, StringComparisonsTable)
{
    struct Case { const char* a; const char* b; int32_t opcode; int expected; };
    // Texts are ordered by character code and not alphabetically: "B" (0x42) comes before "a"
    // (0x61), and é comes after z. A text that is the beginning of another is the smaller one.
    const Case cases[] = {
        { "B", "a", op::CompareLT_String, 1 },     { "abc", "abd", op::CompareLT_String, 1 },
        { "", "a", op::CompareLT_String, 1 },      { "ab", "abc", op::CompareGE_String, 0 },
        { "same", "same", op::CompareEQ_String, 1 }, { "\xc3\xa9", "z", op::CompareGT_String, 1 },
    };

    for (const auto& c : cases)
    {
        ScriptAssembler a;
        // The cases are UTF-8 bytes and have to be decoded explicitly, because a juce::String made
        // from a plain char pointer expects ASCII.
        a.emit (op::PushStringConstant, { a.addStringConstant (juce::String::fromUTF8 (c.a)) })
         .emit (op::PushStringConstant, { a.addStringConstant (juce::String::fromUTF8 (c.b)) })
         .emit (c.opcode).emit (op::Stop);
        load (a);
        runMain();
        EXPECT_EQ (readInt (engine, engine.getStackBase()), c.expected) << c.a << " " << getOpcodeName (c.opcode) << " " << c.b;
    }
}

TEST_F (RuntimeEngineTest, StringVariablesHoldTheirOwnText)
{
    // globals: s1 at 0, s2 at 8; s1 = constant; s2 = s1; s1 = s1 + "!"
    ScriptAssembler a;
    a.setDataSize (16);
    const int hello = a.addStringConstant ("hello");
    const int bang = a.addStringConstant ("!");
    // Each variable is an 8-byte reference, hence the offsets 0 and 8. Both are given a string
    // object before anything is stored, since StoreStringValue changes the text of the object that
    // is already there.
    a.emit (op::AllocateString, { 2, 0 }).emit (op::AllocateString, { 2, 8 })
     .emit (op::PushGlobalVariableAddress, { 0 }).emit (op::PushStringConstant, { hello }).emit (op::StoreStringValue)
     .emit (op::PushGlobalVariableAddress, { 8 }).emit (op::PushGlobalVariableAddress, { 0 }).emit (op::DerefStringValue).emit (op::StoreStringValue)
     .emit (op::PushGlobalVariableAddress, { 0 }).emit (op::PushGlobalVariableAddress, { 0 }).emit (op::DerefStringValue)
     .emit (op::PushStringConstant, { bang }).emit (op::StringConcat).emit (op::StoreStringValue)
     .emit (op::Stop);
    load (a);
    runMain();

    // s1 was changed after s2 took its text. If a store shared the object instead of copying the
    // text, s2 and the constant would read "hello!" too.
    EXPECT_EQ (readPointer<VXSRTString> (engine, engine.getGlobalBase())->text, "hello!");
    EXPECT_EQ (readPointer<VXSRTString> (engine, engine.getGlobalBase() + 8)->text, "hello");
    EXPECT_EQ (engine.getStringConstant (hello)->text, "hello");
    EXPECT_EQ (engine.getNumGlobalObjects(), 2u);
}

TEST_F (RuntimeEngineTest, MidiMessageValuesAreCopiedAndReleased)
{
    // A 20-byte message in one variable is loaded and stored into a second one; both stay equal
    // and independent, and reading a byte from a note message gives its note number.
    ScriptAssembler a;
    // One message variable takes 24 bytes, so the two lie at 0 and 24.
    a.setDataSize (48);
    a.emit (op::ConstructMidiMessage, { 7, 2, 24 }).emit (op::Stop);
    // The note message is built in the free space at the top of the stack, and IncrementSP then
    // takes its 24 bytes in. PushByteFromMidi replaces it with byte 1, the note number 60.
    a.entry ("copy").emit (op::PushGlobalVariableAddress, { 24 })
     .emit (op::PushGlobalVariableAddress, { 0 }).emit (op::DerefMidiMessageValue)
     .emit (op::StoreMidiMessageValue)
     .emit (op::ConstructMidiMessage, { 5, 0, 0 }).emit (op::IncrementSP, { 24 }).emit (op::PushByteFromMidi, { 1 })
     .emit (op::Stop);
    load (a);
    runMain();

    auto* globals = engine.getMemory() + engine.getGlobalBase();
    EXPECT_EQ (ScriptMidiValue::toMidiMessage (globals + 24).getControllerValue(), 0x40) << "controller default";

    uint8_t sysex[20] = { 0xF0 };
    sysex[19] = 0xF7;
    // Written straight into the first variable between the two runs. This works because starting
    // another entry leaves the globals as they are.
    ScriptMidiValue::write (globals, sysex, 20, 1.5);

    int copyEntry = -1;
    ASSERT_TRUE (engine.GetFunctionAddress ("copy", copyEntry));
    engine.executeFromStackBase (copyEntry);

    EXPECT_EQ (readInt (engine, engine.getStackBase()), 60);
    ASSERT_EQ (ScriptMidiValue::getSize (globals + 24), 20);
    // Equal bytes at different addresses show that the store made its own copy, so either variable
    // can be released without the other losing its data.
    EXPECT_NE (ScriptMidiValue::getData (globals + 24), ScriptMidiValue::getData (globals));
    EXPECT_EQ (std::memcmp (ScriptMidiValue::getData (globals + 24), sysex, 20), 0);

    ScriptMidiValue::release (globals);
    ScriptMidiValue::release (globals);  // a second release finds nothing to free
    EXPECT_EQ (ScriptMidiValue::getSize (globals + 24), 20);
    // Values written or copied into slots own their bytes, and the test releases them itself when
    // it is done.
    ScriptMidiValue::release (globals + 24);
}

TEST_F (RuntimeEngineTest, StackMovesAndReversedStoresKeepTheirOperands)
{
    // globals: two references at 0 and 8; the double pushed first stays in the bytes that
    // IncrementSP reserves again.
    ScriptAssembler a;
    a.setDataSize (16);
    const int constant = a.addStringConstant ("shared");
    // The stack pointer goes up by 8, down by 8 and up by 12. Dropping and reserving only move it,
    // so the 2.5 is still found at the base.
    a.pushDouble (2.5).emit (op::IncrementSP, { -8 }).emit (op::IncrementSP, { 12 }).emit (op::Stop);
    a.entry ("frame").emit (op::Enter, { 0 }).emit (op::PushLocalVariableAddress, { -12 }).emit (op::Stop);
    // StoreObject expects the address below the value, StoreObjectReversed the value below the
    // address. Both store the reference itself, so both globals end up pointing at the constant,
    // unlike StoreStringValue, which copies text.
    a.entry ("stores")
     .emit (op::PushGlobalVariableAddress, { 0 }).emit (op::PushStringConstant, { constant }).emit (op::StoreObject)
     .emit (op::PushStringConstant, { constant }).emit (op::PushGlobalVariableAddress, { 8 }).emit (op::StoreObjectReversed)
     .emit (op::Stop);
    load (a);

    runMain();
    EXPECT_EQ (engine.getSP(), engine.getStackBase() + 12);
    EXPECT_EQ (readDouble (engine, engine.getStackBase()), 2.5) << "reserving leaves the bytes as they were";

    int frame = -1, stores = -1;
    ASSERT_TRUE (engine.GetFunctionAddress ("frame", frame));
    ASSERT_TRUE (engine.GetFunctionAddress ("stores", stores));

    engine.executeFromStackBase (frame);
    // Enter saves the old frame pointer in the first 4 bytes, which puts the new one at base + 4
    // and the pushed address right there. That address lies below the stack base, which does no
    // harm because it is never read through.
    EXPECT_EQ (readInt (engine, engine.getStackBase() + 4), engine.getFP() - 12);
    EXPECT_EQ (engine.getFP(), engine.getStackBase() + 4);

    engine.executeFromStackBase (stores);
    EXPECT_EQ (engine.getSP(), engine.getStackBase());
    EXPECT_EQ (readPointer<VXSRTString> (engine, engine.getGlobalBase()), engine.getStringConstant (constant));
    EXPECT_EQ (readPointer<VXSRTString> (engine, engine.getGlobalBase() + 8), engine.getStringConstant (constant));
}

TEST_F (RuntimeEngineTest, MidiVariablesStartWithTheDefaultOfTheirType)
{
    struct Case { int type; std::vector<uint8_t> bytes; };
    // Notes start at 60 with velocity 64, and the pitch wheel at 0x00, 0x40, its centre of 8192.
    // Types 11, 31 and 0 all give a system exclusive message without content, F0 F7.
    const std::vector<Case> cases {
        { 5, { 0x90, 0x3C, 0x40 } }, { 6, { 0xE0, 0x00, 0x40 } }, { 7, { 0xB0, 0x00, 0x40 } },
        { 8, { 0xD0, 0x00 } }, { 9, { 0xA0, 0x3C, 0x40 } }, { 10, { 0x90, 0x3C, 0x40 } },
        { 11, { 0xF0, 0xF7 } }, { 31, { 0xF0, 0xF7 } }, { 0, { 0xF0, 0xF7 } },
    };

    for (const auto& c : cases)
    {
        // Area 7 counts as the stack top; the global slot is first filled with a time-stamped
        // 3-byte message so that the time stamp of the default can be seen to be 0, and a
        // DeconstructMidiMessage of a short message leaves it as it is.
        ScriptAssembler a;
        a.setDataSize (24);
        a.emit (op::ConstructMidiMessage, { c.type, 2, 0 }).emit (op::DeconstructMidiMessage, { c.type, 2, 0 })
         .emit (op::ConstructMidiMessage, { c.type, 7, 0 }).emit (op::IncrementSP, { 24 }).emit (op::Stop);
        load (a);

        auto* globals = engine.getMemory() + engine.getGlobalBase();
        const uint8_t stale[] = { 0x80, 0x10, 0x10 };
        // Has to follow the load, which lays out the memory, and come before the run, which must
        // replace all of the old message: size, bytes and time stamp.
        ScriptMidiValue::write (globals, stale, 3, 7.25);
        runMain();

        // The same default is expected in the global variable and in the slot at the stack base,
        // where area 7 pointed when the stack was still empty.
        for (const auto* slot : { globals, engine.getMemory() + engine.getStackBase() })
        {
            ASSERT_EQ (ScriptMidiValue::getSize (slot), (int) c.bytes.size()) << "type " << c.type;
            EXPECT_EQ (std::memcmp (ScriptMidiValue::getData (slot), c.bytes.data(), c.bytes.size()), 0) << "type " << c.type;
            EXPECT_EQ (ScriptMidiValue::getTimeStamp (slot), 0.0) << "type " << c.type;
        }
    }
}

TEST_F (RuntimeEngineTest, BuiltInsTakeMessagesOffTheStackAndPushNewOnes)
{
    ScriptAssembler a;
    a.emit (op::Stop);
    load (a);
    // No code is run here, so the stack pointer is put at the base by hand, as a run would do.
    engine.setSP (engine.getStackBase());

    uint8_t sysex[12] = { 0xF0, 0x43, 0x10 };
    sysex[11] = 0xF7;
    // The integer lies under both messages. Getting 7 back at the end shows that the pops removed
    // exactly one slot for each message.
    engine.pushInt (7);
    engine.pushMidiMessage (sysex, 12, 2.5);
    engine.pushMidiMessage (juce::MidiMessage::noteOn (3, 64, (juce::uint8) 90).withTimeStamp (4.0));
    EXPECT_EQ (engine.getSP(), engine.getStackBase() + 4 + 2 * ScriptMidiValue::slotBytes);

    // Messages come off in reverse order, so the note pushed last is the first one out.
    const auto note = engine.popMidiMessage();
    EXPECT_TRUE (note.isNoteOn());
    EXPECT_EQ (note.getChannel(), 3);
    EXPECT_EQ (note.getTimeStamp(), 4.0);

    {
        // Unlike popMidiMessage, this hands the slot's bytes over to the returned object. The slot
        // now lies just above the lowered stack pointer and can be inspected there.
        const auto taken = engine.takeMidiMessage();
        uint8_t* const slot = engine.getMemory() + engine.getSP();
        EXPECT_EQ (taken.getSize(), 12);
        EXPECT_EQ (std::memcmp (taken.getData(), sysex, 12), 0);
        EXPECT_EQ (taken[11], 0xF7);
        EXPECT_EQ (taken[12], 0) << "past the end reads 0";
        EXPECT_EQ (ScriptMidiValue::getSize (slot), 0) << "the slot gave its bytes up";

        // A push reuses the slot at once; the taken bytes stay the taken message's own.
        engine.pushMidiMessage (juce::MidiMessage::controllerEvent (1, 7, 100));
        EXPECT_EQ (std::memcmp (taken.getData(), sysex, 12), 0);
        // The pushed controller message is removed by hand: its slot is released first, and then
        // the stack pointer goes down by one slot.
        ScriptMidiValue::release (slot);
        engine.setSP (engine.getSP() - ScriptMidiValue::slotBytes);
    }

    EXPECT_EQ (engine.popInt(), 7);
    EXPECT_THROW (engine.takeMidiMessage(), VXScriptRuntimeException) << "nothing left to take";
}

TEST_F (RuntimeEngineTest, BuiltInFailureIsLoggedAndRethrown)
{
    engine.registerSystemFunction ("Fail", [] (RuntimeEngine&)
    {
        throw VXScriptSystemFunctionRuntimeException ("MidiSequence_GetCurrentEvents. No tracks available.");
    });

    ScriptAssembler a;
    // IntToString leaves a temporary string on the stack when the built-in throws, so the check at
    // the end proves that a failed run frees its strings as well.
    a.emit (op::PushInt, { 1 }).emit (op::IntToString).emit (op::CallExternalFunction, { a.external ("Fail") }).emit (op::Stop);
    load (a);

    // The exception reaches the caller with its own type, and the log line puts the kind of
    // failure in front of its text.
    EXPECT_THROW (runMain(), VXScriptSystemFunctionRuntimeException);
    EXPECT_TRUE (log.contains ("VXScript System Function Exception: MidiSequence_GetCurrentEvents. No tracks available."));
    EXPECT_EQ (engine.getNumTemporaries(), 0u);
}

TEST_F (RuntimeEngineTest, OtherFailuresAreLoggedByClass)
{
    // Plugin failures are logged with their bare text, so the whole log is compared to rule out a
    // prefix. A thrown value of unknown type gets a general message and is still passed on
    // unchanged, here as an int.
    engine.registerSystemFunction ("Plugin", [] (RuntimeEngine&) { throw VXPluginBlockRuntimeException ("Plugin 'x' not found"); });
    engine.registerSystemFunction ("Odd", [] (RuntimeEngine&) { throw 42; });

    ScriptAssembler a;
    a.emit (op::CallExternalFunction, { a.external ("Plugin") }).emit (op::Stop);
    a.entry ("odd").emit (op::CallExternalFunction, { a.external ("Odd") }).emit (op::Stop);
    load (a);

    EXPECT_THROW (runMain(), VXPluginBlockRuntimeException);
    EXPECT_EQ (log.getLines().joinIntoString ("|"), "Plugin 'x' not found");

    int odd = -1;
    engine.GetFunctionAddress ("odd", odd);
    EXPECT_THROW (engine.executeFromStackBase (odd), int);
    EXPECT_TRUE (log.contains ("Unrecognized VX Script runtime error"));
}

TEST_F (RuntimeEngineTest, MissingBuiltInRefusesTheProgram)
{
    ScriptAssembler a;
    a.emit (op::CallExternalFunction, { a.external ("NoSuchFunction") }).emit (op::Stop);

    try
    {
        // The missing name is found while loading, before any instruction runs, so a program
        // cannot stop halfway over an unknown built-in.
        load (a);
        FAIL() << "loading should have failed";
    }
    catch (const VXScriptRuntimeException& e)
    {
        EXPECT_STREQ (e.what(), "External function 'NoSuchFunction' does not exist");
    }
}

TEST_F (RuntimeEngineTest, TenThousandStringsReturnToThePool)
{
    auto& pool = VXSRTString::getPool();

    // The second round ends in an error, which must give back as many strings as a normal end
    // does.
    for (const bool failAtTheEnd : { false, true })
    {
        // counter at global 0; loop: push a new string, drop its reference, until 10000 were made
        ScriptAssembler a;
        a.setDataSize (4);
        a.emit (op::PushGlobalVariableAddress, { 0 }).emit (op::PushInt, { 0 }).emit (op::StoreIntValue);
        // A pass takes 16 instructions, so the loop needs about 160000, and the engine's
        // instruction limit has to allow this without being raised.
        a.label ("top").emit (op::PushGlobalVariableAddress, { 0 }).emit (op::DerefIntSizeValue)
         .emit (op::PushInt, { 10000 }).emit (op::CompareLT_Integer).branch (op::JumpFalse, "end")
         .emit (op::PushGlobalVariableAddress, { 0 }).emit (op::DerefIntSizeValue).emit (op::IntToString)
         .emit (op::IncrementSP, { -8 })
         .emit (op::PushGlobalVariableAddress, { 0 }).emit (op::PushGlobalVariableAddress, { 0 }).emit (op::DerefIntSizeValue)
         .emit (op::PushInt, { 1 }).emit (op::IntPlus).emit (op::StoreIntValue)
         .branch (op::Jump, "top");
        a.label ("end");

        // The stack is empty at this point, so IntPlus finds no operands and ends the run with a
        // stack underflow.
        if (failAtTheEnd)
            a.emit (op::IntPlus);

        a.emit (op::Stop);
        load (a);

        const int freeBefore = pool.getNumFreeBlocks();

        if (failAtTheEnd)
            EXPECT_THROW (runMain(), VXScriptRuntimeException);
        else
            runMain();

        EXPECT_EQ (engine.getNumTemporaries(), 0u);
        // Dropping a reference does not free its string before the run ends, so all 10000 exist at
        // once. The pool grows only by what it lacks: with 4000 free blocks before there are 10000
        // afterwards, while 12000 would stay 12000.
        EXPECT_EQ (pool.getNumFreeBlocks(), juce::jmax (freeBefore, 10000)) << "fail: " << failAtTheEnd;
    }
}

TEST_F (RuntimeEngineTest, FaultyCodeEndsTheRunWithAnError)
{
    struct Case { const char* name; std::function<void (ScriptAssembler&)> write; const char* message; };
    // Jump targets must lie inside the code and on a word boundary, so 2 is refused just like 4000
    // and -8. Loads and stores must stay within the data area, which leaves out address 0, where
    // the code lies. Reserving 10004 bytes is one word more than the stack has. Each message names
    // the bad value where there is one.
    const Case cases[] = {
        { "unknown opcode", [] (ScriptAssembler& a) { a.emit (5); }, "Unknown opcode 5" },
        { "opcode above the table", [] (ScriptAssembler& a) { a.emit (999); }, "Unknown opcode 999" },
        { "jump past the code", [] (ScriptAssembler& a) { a.emit (op::Jump, { 4000 }); }, "Jump target outside the code: 4000" },
        { "jump into a word", [] (ScriptAssembler& a) { a.emit (op::NOP).emit (op::Jump, { 2 }); }, "Jump target outside the code: 2" },
        { "negative jump", [] (ScriptAssembler& a) { a.emit (op::Jump, { -8 }); }, "Jump target outside the code: -8" },
        { "endless loop", [] (ScriptAssembler& a) { a.emit (op::Jump, { 0 }); }, "Instruction limit of" },
        { "pop from an empty stack", [] (ScriptAssembler& a) { a.emit (op::IntPlus).emit (op::Stop); }, "Stack underflow" },
        { "drop below the stack", [] (ScriptAssembler& a) { a.emit (op::IncrementSP, { -4 }).emit (op::Stop); }, "Stack underflow" },
        { "reserve past the stack", [] (ScriptAssembler& a) { a.emit (op::IncrementSP, { 10004 }).emit (op::Stop); }, "Stack overflow" },
        { "code without an end", [] (ScriptAssembler& a) { a.emit (op::PushInt, { 1 }); }, "past the end of the code" },
        { "load outside memory", [] (ScriptAssembler& a) { a.emit (op::PushInt, { -5 }).emit (op::DerefIntSizeValue).emit (op::Stop); }, "Memory address outside the data area: -5" },
        { "store into the code", [] (ScriptAssembler& a) { a.emit (op::PushInt, { 0 }).emit (op::PushInt, { 7 }).emit (op::StoreIntValue).emit (op::Stop); }, "Memory address outside the data area: 0" },
        { "return to a bad address", [] (ScriptAssembler& a) { a.emit (op::PushInt, { 4002 }).emit (op::Return, { 0 }); }, "Jump target outside the code: 4002" },
        { "missing constant", [] (ScriptAssembler& a) { a.emit (op::PushStringConstant, { 3 }).emit (op::Stop); }, "No string constant with index 3" },
        { "widget outside a rackspace", [] (ScriptAssembler& a) { a.addStringConstant ("K"); a.emit (op::AssociateWidgetAddress, { 0, 17, 2, 0 }).emit (op::Stop); },
          "Cannot refer to a widget from outside a rackspace" },
        { "block outside a rackspace", [] (ScriptAssembler& a) { a.addStringConstant ("B"); a.emit (op::AssociatePluginAddress, { 0, 15, 2, 0 }).emit (op::Stop); },
          "Cannot refer to plugin from outside a rackspace" },
        { "generator outside a rackspace", [] (ScriptAssembler& a) { a.addStringConstant ("G"); a.emit (op::CreateAndAssociateGeneratorAddress, { 0, 18, 2, 0 }).emit (op::Stop); },
          "Cannot create generator outside a rackspace" },
        { "binding without its name", [] (ScriptAssembler& a) { a.emit (op::AssociateWidgetAddress, { 4, 17, 2, 0 }).emit (op::Stop); },
          "No string constant with index 4" },
        { "parameter names past the code", [] (ScriptAssembler& a) { a.emit (op::CreatePluginParameter, { 1, 0, 0, 2, 0, 2, 1000000 }).emit (op::Stop); },
          "Jump target outside the code: 1000000" },
    };

    // Keeps the endless loop short. The other cases fail after a few instructions and never come
    // near the limit.
    engine.setInstructionBudget (10000);

    for (const auto& c : cases)
    {
        ScriptAssembler a;
        c.write (a);
        load (a);

        try
        {
            runMain();
            ADD_FAILURE() << c.name << ": the run should have failed";
        }
        catch (const VXScriptRuntimeException& e)
        {
            // Only part of the text is compared, because some messages go on with details such as
            // the number behind "Instruction limit of".
            EXPECT_TRUE (juce::String (e.what()).contains (c.message)) << c.name << ": " << e.what();
        }
    }

    EXPECT_TRUE (log.contains ("VXScript Runtime Exception: Unknown opcode 5"));
}

TEST_F (RuntimeEngineTest, NegativeStartAddressRunsNothing)
{
    ScriptAssembler a;
    // Started at address 0, this program would fail with a stack underflow and log it, so an empty
    // log shows that nothing ran.
    a.emit (op::IntPlus).emit (op::Stop);
    load (a);
    // A failed search for a function name gives -1 as the address, so passing such a result
    // straight on has no effect.
    engine.Execute (-1);
    EXPECT_TRUE (log.getLines().isEmpty());
}

TEST_F (RuntimeEngineTest, NoOperationOpcodesOnlyMoveOn)
{
    ScriptAssembler a;
    // PopInt and PopDouble run on an empty stack here and would underflow if they moved the stack
    // pointer. Enter and Leave with 0 bytes cancel each other out.
    a.emit (op::NOP).emit (op::PopInt).emit (op::PopDouble).emit (op::Call).emit (op::RangeCheck).emit (op::InitIntegerArray)
     .emit (op::Enter, { 0 }).emit (op::Leave, { 0 }).emit (op::Stop);
    load (a);
    runMain();
    EXPECT_EQ (engine.getSP(), engine.getStackBase());
    // Stop leaves the instruction pointer at -1, which marks the machine as not running.
    EXPECT_EQ (engine.getIP(), -1);
}

} // namespace
} // namespace vux::test
