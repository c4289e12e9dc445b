// Scripts of several rackspaces may be compiled from different threads; the runtime's
// shared prediction caches must never see two parses at once.
#include "ScriptParseHelpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace vux::script::test
{
namespace
{

// Each script differs in shape, so every parse still teaches the shared caches something new.
std::string variedExpression (int n)
{
    // Builds a left-growing expression from a seed. For n = 0 the seeds are 0, 7 and 224, which
    // give "(a + b)", then " / f(d, e)", then " + -c". The result depends on n alone, so a failing
    // script can be built again.
    std::string e = "a";
    const char* const operators[] = { " + ", " * ", " < ", " == ", " And ", " Or ", " - ", " / " };

    for (int i = 0, seed = n; i < 3 + n % 7; ++i, seed = (int) ((unsigned) seed * 31u + 7u))
    {
        // The seed goes through an unsigned multiplication and back to int, so it can be negative;
        // adding 8 before the second remainder keeps the index within 0 to 7.
        const auto pick = static_cast<size_t> (seed % 8 + 8) % 8;
        e = (seed % 3 == 0) ? "(" + e + operators[pick] + "b)" : e + operators[pick] + (seed % 2 == 0 ? "-c" : "f(d, e)");
    }

    return e;
}

// Each script holds exactly three top-level blocks, a variable, a function and an event handler,
// which is the count the test checks.
std::string scriptNumber (int n)
{
    const auto k = std::to_string (n);
    return "Var v" + k + " : Int\n"
           "Function f" + k + "(a : Int, b : Double) Returns Int\n"
           "  Select a == " + k + " Do v" + k + " := a (b > 1) Do v" + k + " := -a * " + k + " End\n"
           "  If a In [0 .. " + k + "] Then f" + k + "(a - 1, b) Else Write(\"x\", a, b) End\n"
           "End\n"
           "On NoteOnEvent(m : NoteOnMessage) Matching [C3 .. G4], " + k + " From In" + k + "\n"
           "  v" + k + " := If m.vel() > " + k + " Then 1 Else 2 End + " + k + "\n"
           "  Select " + variedExpression (n) + " Do x := y " + variedExpression (n + 1) + " : x := 1 End\n"
           "End\n";
}

TEST (ScriptParserConcurrency, ParsesFromManyThreadsAtOnceAllSucceed)
{
    constexpr int threadCount = 8;
    constexpr int parsesPerThread = 40;

    // The threads report through this counter and spin on the flag, so they start parsing together
    // rather than one after another as they are created.
    std::atomic<int> failures { 0 };
    std::atomic<bool> go { false };
    std::vector<std::thread> threads;

    for (int t = 0; t < threadCount; ++t)
    {
        // The thread number is captured by value because the loop changes it while earlier threads
        // are still running.
        threads.emplace_back ([t, &failures, &go]
        {
            while (! go)
                std::this_thread::yield();

            for (int i = 0; i < parsesPerThread; ++i)
            {
                // Every thread gets its own range, thread 2 for example 80 to 119, so no script
                // number is parsed twice.
                const auto n = t * parsesPerThread + i;
                const auto text = scriptNumber (n);

                ParserErrorListener listener;
                ScriptParser parse (text);
                parse.addErrorListener (listener);

                try
                {
                    auto* root = parse.parseProgram();
                    std::string expected;
                    // The tree's text is its token texts joined without white space. Blanks can be
                    // stripped blindly here because the string constant in the script contains
                    // none.
                    for (auto c : text)
                        if (c != ' ' && c != '\n')
                            expected += c;

                    if (root->getText() != expected + "<EOF>" || root->block().size() != 3)
                        ++failures;
                }
                catch (const std::exception&)
                {
                    // An exception that left the thread function would end the whole process, so
                    // it is counted as a failure instead.
                    ++failures;
                }
            }
        });
    }

    go = true;
    for (auto& thread : threads)
        thread.join();

    EXPECT_EQ (failures.load(), 0);
}

} // namespace
} // namespace vux::script::test
