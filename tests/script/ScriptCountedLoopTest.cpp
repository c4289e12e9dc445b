/*
 * Compiles small For loops, runs them and checks the final counts as well as whether the code
 * contains the ForLoopStep instruction. Each table row is wrapped in a main() twice, with i and k
 * as globals and then as locals, and CompiledScript compiles, loads and calls it. The outcome is
 * read back from the globals n and result. A last test gives loops a step of zero, so that the
 * engine's instruction budget has to end them.
 */
#include "ScriptCompilerTestSupport.h"

#include "script/runtime/Opcode.h"
#include "script/runtime/VXRuntimeException.h"

// Counted For loops end their body with one instruction that steps, tests and jumps back. They
// must count exactly as the loop's own test and step statement would, and keep every check.

namespace vux::script::test
{
namespace
{

// Steps from opcode to opcode instead of searching the raw bytes, since an operand may hold the
// same four bytes as op::ForLoopStep and must not count as a hit.
bool usesCountedLoopInstruction (const ScriptCompiler::Outcome& outcome)
{
    const auto& code = outcome.program.code;

    for (size_t at = 0; at + 4 <= code.size();)
    {
        int32_t opcode;
        std::memcpy (&opcode, code.data() + at, 4);

        if (opcode == op::ForLoopStep)
            return true;

        const int operands = getOperandBytes (opcode);

        // Without an operand size the next opcode cannot be located, so the walk gives up and
        // answers false.
        if (operands < 0)
            return false;

        at += 4 + (size_t) operands;
    }

    return false;
}

struct LoopCase
{
    const char* loop;           ///< declarations and main()'s statements; "n" counts the runs
    const char* expected;       ///< "n,i" after the loop
    bool counted;               ///< compiled to the one-instruction step
};

void PrintTo (const LoopCase& c, std::ostream* os) { *os << c.loop; }

// In the row starting at 2147483646 the body runs for that value and for 2147483647, then i wraps
// to -2147483648 and fails i > 0. The division row expects 7 / 0 to give 2147483647, which / 1
// keeps and / 2 turns into 1073741823.
const LoopCase loopCases[] = {
    { "For i = 0; i < 5; i = i + 1 Do n = n + 1 End", "5,5", true },
    { "For i = 0; i <= 5; i = i + 2 Do n = n + 1 End", "3,6", true },
    { "For i = 10; i > 0; i = i - 3 Do n = n + 1 End", "4,-2", true },
    { "For i = 10; i >= 10; i = i - 1 Do n = n + 1 End", "1,9", true },
    { "For i = 0; i != 6; i = i + 2 Do n = n + 1 End", "3,6", true },
    { "For i = 0; i == 0; i = i + 1 Do n = n + 1 End", "1,1", true },
    { "For i = 9; i < 5; i = i + 1 Do n = n + 1 End", "0,9", true },
    { "limit = 4 For i = 0; i < limit; i = i + 1 Do n = n + 1 End", "4,4", true },
    { "limit = 10 For i = 0; i < limit; i = i + 1 Do n = n + 1 limit = limit - 1 End", "5,5", true },
    { "For i = 0; i < 10; i = i + 1 Do n = n + 1 i = i + 1 End", "5,10", true },
    { "For i = 2147483646; i > 0; i = i + 1 Do n = n + 1 End", "2,-2147483648", true },
    { "For i = 0; i < 3; i = i + 1 Do For k = 0; k < 4; k = k + 1 Do n = n + 1 End End", "12,3", true },
    // A body of one assignment from two locals (in the local scope) runs with the step.
    { "k = 0 For i = 0; i < 5; i = i + 1 Do k = k + i End n = k", "10,5", true },
    { "k = 1 For i = 1; i < 6; i = i + 1 Do k = k * i End n = k", "120,6", true },
    { "k = 7 For i = 0; i < 3; i = i + 1 Do k = k / i End n = k", "1073741823,3", true },
    { "k = 0 For i = 3; i < 2; i = i + 1 Do k = k + i End n = k", "0,3", true },
    { "k = 0 For i = 0; i < 4; i = i + 1 Do k = i - k End n = k", "2,4", true },
    { "For i = 0; i < 6; i = i * 2 + 1 Do n = n + 1 End", "3,7", false },
    { "For i = 0; 5 > i; i = i + 1 Do n = n + 1 End", "5,5", false },
};

class CountedLoops : public ::testing::TestWithParam<LoopCase> {};

TEST_P (CountedLoops, CountAsTheirTestAndStepSay)
{
    const auto& c = GetParam();

    for (const auto* scope : { "global", "local" })
    {
        const bool local = juce::String (scope) == "local";
        // main() copies i into result because valueOf reads globals only and could not reach a
        // local i after the call.
        const juce::String text = juce::String ("var n, result, limit : Integer\n") + (local ? "" : "var i, k : Integer\n")
                                + "Function main()\n" + (local ? "Var i, k : Integer\n" : "")
                                + " n = 0 " + c.loop + " result = i\nEnd";
        CompiledScript script (text);
        ASSERT_TRUE (script.outcome.compiled) << script.outcome.message;
        EXPECT_EQ (usesCountedLoopInstruction (script.outcome), c.counted) << scope << ": " << c.loop;

        script.call ("main");
        EXPECT_EQ (script.valueOf ("n") + "," + script.valueOf ("result"), c.expected) << scope << ": " << c.loop;
    }
}

INSTANTIATE_TEST_SUITE_P (Table, CountedLoops, ::testing::ValuesIn (loopCases));

TEST (CountedLoops, AnEndlessCountedLoopRunsOutOfItsBudget)
{
    // Covers a local counter, a global counter stepped by subtraction, and a body that is a single
    // assignment from two locals.
    for (const auto* loop : { "Var i : Integer\n For i = 0; i < 10; i = i + 0 Do End", "For g = 0; g < 10; g = g - 0 Do End",
                              "Var i, k : Integer\n k = 0 For i = 0; i < 10; i = i + 0 Do k = k + i End" })
    {
        CompiledScript script (juce::String ("var g : Integer\nFunction main() ") + loop + " End");
        ASSERT_TRUE (usesCountedLoopInstruction (script.outcome)) << loop;
        // Set after construction, so the limit is in place before main() runs.
        script.engine.setInstructionBudget (10000);

        try
        {
            script.call ("main");
            FAIL() << "the loop did not stop: " << loop;
        }
        catch (const vux::VXScriptRuntimeException& e)
        {
            EXPECT_TRUE (juce::String (e.what()).startsWith ("Instruction limit of 10000")) << e.what();
        }
    }
}

} // namespace
} // namespace vux::script::test
