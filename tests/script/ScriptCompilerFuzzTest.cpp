/*
 * Builds random scripts from a fixed seed, damages two of every three and gives each to the
 * compiler; what compiles is loaded into a fresh engine and run from set-up through functions and
 * callbacks to clean-up. The generator writes expressions for the type needed and remembers the
 * functions already written, so that its calls name existing ones. Undamaged scripts must compile,
 * and a run that ends normally must leave the stack balanced. The last tests use no random text:
 * they cover very long and deeply nested sources, code too big for its buffer, and the wording of
 * a warning.
 */
#include "ScriptCompilerTestSupport.h"

#include <random>

// Generated and mutated script texts: whatever the text, compiling it never crashes, and a
// program that compiles runs in the virtual machine without crashing it either (run-time
// errors are allowed: they end only the run).

namespace vux::script::test
{
namespace
{

/** Writes random scripts that mostly type-check: expressions are built for the type their
    place needs, over a fixed set of globals, so that many of them compile and run. */
class ScriptTextGenerator
{
public:
    explicit ScriptTextGenerator (uint32_t seed) : random (seed) {}

    juce::String script()
    {
        // The functions of the previous script are not declared in this one, so a call left over
        // from that list would not compile.
        functions.clear();
        juce::String text ("var gi : Integer\nvar gd : Double\nvar gs : String\nvar gb : Boolean\n"
                           "var ga : Integer Array\nvar gf : Double[4]\nvar gn : NoteMessage\nvar gx : SysexMessage\n");

        // No generated statement uses these globals; they only take more types through
        // declaration, set-up and clean-up.
        static const char* const extras[] = { "var gm : MidiMessage", "var gw : Widget", "var gt : NoteTracker",
                                              "var gr : Ramp", "var gl : String Array", "var gc : Boolean[2]" };
        if (chance (30))
            text << any (extras) << "\n";

        // The names count down: a pick of 3 writes f2, f1, f0. So f0 exists in each script, and
        // the token f0 that mutate drops in matches a real function.
        for (int i = pick (1, 4); --i >= 0;)
            text << function ("f" + juce::String (i)) << "\n";

        // The list holds all functions of the script by now, so the blocks can call any that fits.
        if (chance (50))
            text << callbackBlocks();

        return text;
    }

    /** Small random edits of a text: cuts, repeats, and tokens dropped in at random places. */
    juce::String mutate (juce::String text)
    {
        static const char* const tokens[] = { "(", ")", "[", "]", ",", ";", ":", "=", "+", "-", "*", "/", "%", "..", "'",
                                              "End", "If", "Then", "Else", "While", "Do", "For", "Select", "Var", "var",
                                              "Function", "Returns", "Array", "Integer", "String", "Not", "In", "result",
                                              "0", "129", "0x80", "C3", "G#8", "\"s\"", "1.5", "True", "gi", "ga", "f0", "@",
                                              "#F0 F7", "[1, 2]", "gs.Size()" };

        for (int edits = pick (1, 3); --edits >= 0;)
        {
            // Both ends are possible. At text.length() a token is appended, while a cut or a
            // repeat finds nothing to act on; a span that reaches past the end is clipped by
            // substring.
            const int at = pick (0, text.length());
            const int span = pick (0, 12);

            // Picks 2 and 3 both land in the default branch, so half of the edits insert a token
            // and a quarter each cut or repeat.
            switch (pick (0, 3))
            {
                case 0: text = text.substring (0, at) + text.substring (at + span); break;
                case 1: text = text.substring (0, at) + text.substring (at, at + span) + text.substring (at); break;
                default: text = text.substring (0, at) + " " + any (tokens) + " " + text.substring (at); break;
            }
        }

        return text;
    }

private:
    // What a later call needs to know of a function already written: its name, the type that
    // decides where it fits, and whether to pass the two arguments.
    struct Function
    {
        juce::String name;
        juce::String returnType;
        bool withParameters;
    };

    // Both bounds are included, and low must not exceed high. The distribution's algorithm is left
    // to the standard library, so the same seed may give other scripts on another platform.
    int pick (int low, int high) { return std::uniform_int_distribution<int> (low, high) (random); }
    // The draw is one of 0 to 99, so chance (30) is true for 0 to 29, and 0 would never be true.
    bool chance (int percent) { return pick (0, 99) < percent; }

    // The list must not be empty: its last index would be -1, below the lower bound given to pick.
    template <typename Container>
    juce::String any (const Container& items) { return items[(size_t) pick (0, (int) std::size (items) - 1)]; }

    juce::String function (const juce::String& name)
    {
        static const char* const returns[] = { "", "", "Integer", "String", "Double", "Boolean", "Integer Array" };
        const juce::String returnType = any (returns);
        const bool withParameters = chance (30);

        juce::String text = "Function " + name + (withParameters ? "(p : Integer, q : Double)" : "()");

        if (returnType.isNotEmpty())
            text << " Returns " << returnType;

        // Each body declares k, because integer() may read it and the For statement counts with
        // it; a body without it would not compile.
        text << " Var k : Integer\n";

        if (withParameters)
            text << "  k = p\n";

        text << statements (2);

        // The result is assigned after the random statements, with an expression of the declared
        // type. A function without a return type matches none of these lines.
        if (returnType == "Integer") text << "  result = " << integer (2) << "\n";
        if (returnType == "String") text << "  result = " << string (2) << "\n";
        if (returnType == "Double") text << "  result = " << real (2) << "\n";
        if (returnType == "Boolean") text << "  result = " << boolean (2) << "\n";
        if (returnType == "Integer Array") text << "  result = [" << integer (1) << ", " << integer (1) << "]\n";

        // Recorded only after the body is written, so a body finds earlier functions but not
        // itself, and generated scripts contain no recursion.
        functions.push_back ({ name, returnType, withParameters });
        return text + "End";
    }

    /** Some of the blocks a host starts, reading their parameters. */
    juce::String callbackBlocks()
    {
        // Each opening declares k for the same reason as function() does. The parameter lists must
        // agree with the byte counts in compileAndRun: one Double or two Integers, eight bytes
        // either way.
        static const char* const openings[] = { "Initialization Var k : Integer\n", "On Activate Var k : Integer\n",
                                                "On TimerTick(t : Double) Var k : Integer\n  gd = t\n",
                                                "On Variation(a : Integer, b : Integer) Var k : Integer\n  gi = a + b\n  k = b\n" };
        juce::String text;

        for (auto* opening : openings)
            if (chance (50))
                text << opening << statements (1) << "End\n";

        return text;
    }

    // A pick of 0 gives an empty body, so empty functions, loops and branches occur as well.
    juce::String statements (int depth)
    {
        juce::String text;

        for (int i = pick (0, 4); --i >= 0;)
            text << "  " << statement (depth) << "\n";

        return text;
    }

    juce::String statement (int depth)
    {
        // Cases 7 to 10 nest further statements at depth - 1 and are out of reach at depth 0,
        // which ends the recursion. With the depth of 2 that function() passes, blocks nest at
        // most two deep.
        switch (depth > 0 ? pick (0, 11) : pick (0, 6))
        {
            case 0: return "gi = " + integer (2);
            case 1: return "gd = " + (chance (50) ? real (2) : integer (2));
            case 2: return "gs = " + string (2);
            case 3: return "gb = " + boolean (2);
            // Nothing keeps the index inside the array, so an access out of range is part of what
            // the machine must survive.
            case 4: return "ga[" + integer (1) + "] = " + integer (2);
            case 5: return chance (50) ? "ga = [" + integer (1) + ", " + integer (1) + ", " + integer (1) + "]" : "gf[" + integer (0) + "] = " + real (1);
            case 6: return call ("");
            case 7: return "If " + boolean (2) + " Then " + statements (depth - 1)
                           + (chance (50) ? "Elsif " + boolean (1) + " Then " + statements (depth - 1) : juce::String())
                           + (chance (50) ? "Else " + statements (depth - 1) : juce::String()) + "End";
            case 8: return "While " + boolean (2) + " Do " + statements (depth - 1) + "End";
            // Nested loops share k and may never end. With an outer bound of 7 and an inner bound
            // of 1, the inner loop leaves k at 1, the outer step makes it 2, and the inner loop
            // sets it back again; only the instruction budget stops this.
            case 9: return "For k = 0; k < " + integer (1) + "; k = k + 1 Do " + statements (depth - 1) + "End";
            case 10: return "Select " + boolean (1) + " Do " + statements (depth - 1) + boolean (1) + " : " + statements (depth - 1) + "End";
            default: return "Note(" + string (1) + ")";
        }
    }

    /** A call of an earlier function of the given return type ("" for a statement), or a built-in. */
    juce::String call (const juce::String& returnType)
    {
        // Each fitting function is taken with 60 percent, in the order written. With two
        // candidates the first gets 60 percent, the second 24 and the built-in 16. Arguments are
        // built at depth 0, so they contain no further calls of script functions.
        for (const auto& f : functions)
            if (f.returnType == returnType && chance (60))
                return f.name + (f.withParameters ? "(" + integer (0) + ", " + real (0) + ")" : "()");

        if (returnType.isEmpty())
            return "Note(" + string (0) + ")";

        // Only "" and "Integer" are asked for here. Both built-ins in this line give an Integer,
        // which is why Double and String go through callOr with a fallback of their own type.
        return returnType == "Integer" ? "Twice(" + integer (0) + ")" : juce::String ("Size(ga)");
    }

    /** A call of an earlier function of the type, or the fallback when there is none. */
    juce::String callOr (const juce::String& returnType, const juce::String& fallback)
    {
        // The same 60 percent choice as in call(). The fallback text was already built by the
        // caller, so it uses up random draws even when a function is chosen.
        for (const auto& f : functions)
            if (f.returnType == returnType && chance (60))
                return f.name + (f.withParameters ? "(" + integer (0) + ", " + real (0) + ")" : "()");

        return fallback;
    }

    juce::String integer (int depth)
    {
        // The leaves mix notations (decimal, hexadecimal, note names) with the largest 32-bit
        // value, so that sums and products can overflow.
        static const char* const leaves[] = { "0", "1", "7", "0x7F", "2147483647", "C3", "Bb-1", "gi", "k", "Size(ga)" };
        // The right operand may well be 0, so division and remainder by zero are reached too.
        static const char* const operators[] = { " + ", " - ", " * ", " / ", " % " };

        if (depth <= 0)
            return any (leaves);

        switch (pick (0, 6))
        {
            case 0: return "(" + integer (depth - 1) + any (operators) + integer (depth - 1) + ")";
            case 1: return "-(" + integer (depth - 1) + ")";
            case 2: return "(" + integer (depth - 1) + ")";
            case 3: return "If " + boolean (depth - 1) + " Then " + integer (depth - 1) + " Else " + integer (depth - 1) + " End";
            case 4: return "ga[" + integer (depth - 1) + "]";
            case 5: return call ("Integer");
            default: return "Twice(" + integer (depth - 1) + ")";
        }
    }

    juce::String real (int depth)
    {
        // The constant indices 0 and 3 are the first and last of gf, which is declared with four
        // elements.
        static const char* const leaves[] = { "0.0", "1.5", "gd", "gf[0]", "gf[3]" };
        static const char* const operators[] = { " + ", " - ", " * ", " / " };

        if (depth <= 0)
            return any (leaves);

        switch (pick (0, 3))
        {
            // The left operand is real, so the whole expression stays a Double even when an
            // integer is chosen on the right.
            case 0: return "(" + real (depth - 1) + any (operators) + (chance (50) ? real (depth - 1) : integer (depth - 1)) + ")";
            case 1: return "-(" + real (depth - 1) + ")";
            case 2: return callOr ("Double", real (0));
            default: return "gf[" + integer (depth - 1) + "]";
        }
    }

    juce::String string (int depth)
    {
        static const char* const leaves[] = { "\"text\"", "<<<raw\\>>>", "gs", "'gi", "\"\"" };

        if (depth <= 0)
            return any (leaves);

        switch (pick (0, 3))
        {
            case 0: return string (depth - 1) + " + " + string (depth - 1);
            // The parentheses hold the operand together: boolean() can return a bare comparison
            // such as gi < 7, which would otherwise mix with the + before it.
            case 1: return string (depth - 1) + " + (" + (chance (50) ? integer (depth - 1) : chance (50) ? real (depth - 1) : boolean (depth - 1)) + ")";
            case 2: return "\"\" + " + (chance (50) ? juce::String ("gn") : juce::String ("gx"));
            default: return callOr ("String", string (0));
        }
    }

    juce::String boolean (int depth)
    {
        static const char* const leaves[] = { "True", "False", "gb" };
        static const char* const comparisons[] = { " < ", " <= ", " == ", " <> ", " > ", " >= " };

        if (depth <= 0)
            return any (leaves);

        switch (pick (0, 6))
        {
            case 0: return "Not (" + boolean (depth - 1) + ")";
            case 1: return integer (depth - 1) + any (comparisons) + integer (depth - 1);
            case 2: return real (depth - 1) + any (comparisons) + real (depth - 1);
            // Both sides are in parentheses because string() can return a sum such as gs + "text".
            case 3: return "(" + string (depth - 1) + ")" + any (comparisons) + "(" + string (depth - 1) + ")";
            case 4: return "(" + boolean (depth - 1) + (chance (50) ? ") And (" : ") Or (") + boolean (depth - 1) + ")";
            case 5: return chance (50) ? integer (depth - 1) + " In [" + integer (0) + " .. " + integer (0) + "]" : juce::String ("gn In [C3 .. G8]");
            default: return "(" + boolean (depth - 1) + ")";
        }
    }

    // Seeded once and then drawn from by script() and mutate() alike, so a script depends on
    // everything generated before it. To see number 500 again, the loop has to run through the
    // earlier ones.
    std::mt19937 random;
    // Functions written so far in the current script, in text order; call() and callOr() read it
    // while later bodies are being built.
    std::vector<Function> functions;
};

/** Compiles the text and, when it compiles, runs its set-up, every function without
    parameters and its clean-up with a small instruction budget. */
bool compileAndRun (const juce::String& text)
{
    auto outcome = ScriptCompiler::compile (testPrelude(), text);

    if (! outcome.compiled)
    {
        // A refused text must come with a reason, whatever was wrong with it.
        EXPECT_TRUE (outcome.message.isNotEmpty()) << text;
        return false;
    }

    vux::test::CapturingLogSink log;
    RuntimeEngine engine;
    // These are the three built-ins whose calls the generator writes.
    engine.registerSystemFunction ("Twice", twice);
    engine.registerSystemFunction ("Size", size);
    engine.registerSystemFunction ("Note", note);
    // A generated loop can have a condition that stays true, such as While True, and without a
    // limit the test would hang there.
    engine.setInstructionBudget (2000);

    // Starts one entry point on an empty stack and tells whether it ended normally. With asCall,
    // -1 stands where the return address belongs; the function has to take it off again, as the
    // pointer must be back at the base afterwards.
    auto run = [&engine, &text] (int entry, bool asCall)
    {
        try
        {
            // A run that was ended by an error may have left values behind; the reset keeps them
            // away from the next one.
            engine.setSP (engine.getStackBase());

            if (asCall)
                engine.pushInt (-1);

            engine.Execute (entry);
            EXPECT_EQ (engine.getSP(), engine.getStackBase()) << "a run that ended normally left the stack unbalanced:\n" << text;
            return true;
        }
        catch (const std::exception&)
        {
            return false; // a run-time error ends only this run
        }
    };

    try
    {
        // A program refused at loading still returns true, since the result reports on the
        // compiler and not on the run.
        engine.loadProgram (outcome.program);
    }
    catch (const std::exception&)
    {
        return true;
    }

    int address = -1;
    engine.GetFunctionAddress ("$sysinit", address);
    // A host starts nothing of a script whose set-up failed, but still cleans it up.
    const bool started = run (address, false);

    // Only the return address is pushed, so functions that expect arguments are left out, as are
    // those with a result. Return values of run are ignored here: an error in one function does
    // not keep the next from starting.
    for (auto* symbol : outcome.generator->getGlobalScope()->orderedSymbols)
        if (started && symbol->kind == SK_Function && ! symbol->isExternal && symbol->type == ST_Void
            && ! symbol->name.startsWith ("$") && ArgTypeList (*symbol->parameterScope).arguments.isEmpty())
            run (symbol->functionAddress, true);

    // Callbacks as the host starts them: their values, then -1 where a return address would be.
    const std::pair<const char*, int> callbacks[] = { { "$initialization", 0 }, { "$activate", 0 }, { "$timertick", 8 }, { "$variation", 8 } };

    for (const auto& [name, valueBytes] : callbacks)
    {
        // A script need not contain each block, so a missing one is skipped.
        if (! started || ! engine.GetFunctionAddress (name, address))
            continue;

        try
        {
            engine.setSP (engine.getStackBase());

            if (valueBytes > 0)
            {
                engine.pushDouble (2.5);
                engine.pushInt (-1);
            }

            // Measured after the pushes: unlike a called function, a callback leaves its values
            // and the -1 on the stack, and the pointer must end where it stood at the start.
            const int before = engine.getSP();
            engine.Execute (address);
            EXPECT_EQ (engine.getSP(), before) << name << " left the stack unbalanced:\n" << text;
        }
        catch (const std::exception&)
        {
        }
    }

    engine.GetFunctionAddress ("$sysclean", address);
    // The callbacks may have left values on the stack; run moves the pointer back to the base
    // before the clean-up starts.
    run (address, false);
    return true;
}

TEST (ScriptCompilerFuzz, GeneratedAndMutatedScriptsNeverCrashCompilerOrMachine)
{
    // The fixed seed makes a failure repeatable with the same build.
    ScriptTextGenerator generator (20261217u);
    int compiled = 0;

    for (int i = 0; i < 3000; ++i)
    {
        auto text = generator.script();

        // Indices divisible by 3 stay unmutated: 0, 3 and so on up to 2997, which is 1000 scripts.
        // A count above 1000 therefore needs at least one mutated script that compiles.
        if (i % 3 != 0)
            text = generator.mutate (text);

        if (compileAndRun (text))
            ++compiled;
        else
            EXPECT_NE (i % 3, 0) << "a generated script failed to compile:\n" << text;
    }

    // Every unmutated script compiles; a few mutated ones still do.
    EXPECT_GT (compiled, 1000);
}

} // namespace
} // namespace vux::script::test

namespace vux::script::test
{
namespace
{

TEST (ScriptCompilerLimits, TheLongestAndDeepestTextsTheParserTakesCompileAndRun)
{
    // One plus 4000 further ones gives the expected 4001, so a lost term would show in the result.
    const auto chain = "var r : Integer\nFunction main() r = 1" + juce::String::repeatedString (" + 1", 4000) + " End";
    // An even number of signs cancels out: 200 of them give 1 again, while one too few or too many
    // would give -1.
    const auto nested = "var r : Integer\nFunction main() r = " + juce::String::repeatedString ("-(", 200) + "1"
                      + juce::String::repeatedString (")", 200) + " End";
    // The 1 sits in the innermost Then; a wrong branch at any level would give 2.
    const auto conditions = "var r : Integer\nFunction main() r = " + juce::String::repeatedString ("If True Then ", 100) + "1"
                          + juce::String::repeatedString (" Else 2 End", 100) + " End";

    const std::pair<juce::String, const char*> cases[] = { { chain, "4001" }, { nested, "1" }, { conditions, "1" } };

    for (const auto& [text, expected] : cases)
    {
        CompiledScript script (text);
        ASSERT_TRUE (script.outcome.compiled) << script.outcome.message;
        script.call ("main");
        EXPECT_EQ (script.valueOf ("r"), expected);
    }
}

TEST (ScriptCompilerLimits, CodeThatOverflowsTheBufferEndsTheCompile)
{
    // Each assignment of a long sum emits a few hundred bytes; enough of them pass the buffer's end.
    juce::String body;
    // One line adds up 401 ones, and 400 such lines make 160400 constants. The text is valid in
    // itself, so the size is the one thing to refuse.
    const auto sum = "r = 1" + juce::String::repeatedString (" + 1", 400) + "\n";

    for (int i = 0; i < 400; ++i)
        body << sum;

    const auto outcome = ScriptCompiler::compile (testPrelude(), "var r : Integer\nFunction main()\n" + body + "End");
    ASSERT_FALSE (outcome.compiled);
    EXPECT_EQ (outcome.message, "The script is too long: its code does not fit the code buffer");
}

TEST (ScriptCompilerLimits, WarningsPrintTheirZeroBasedColumnAndDoNotStop)
{
    KSCodeGenerator generator;
    generator.setLineOffset (10);
    antlr4::CommonToken token (AutoGen::KelvrinScriptParser::Identifier, "x");
    token.setLine (12);
    token.setCharPositionInLine (4);

    // Capturing has to start before the warning is printed; fetching the text also ends the
    // capture.
    testing::internal::CaptureStdout();
    generator.Warning ("Look here", &token);
    EXPECT_EQ (testing::internal::GetCapturedStdout(), "Warning: Line 2, Col 4: Look here\n");
    EXPECT_EQ (generator.getWarningCount(), 1);
}

} // namespace
} // namespace vux::script::test
