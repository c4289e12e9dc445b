/*
 * Tests envelopes, ramps, square waves and the timer tick by compiling a short script, ticking the
 * generator manager at chosen times and comparing the lines the script wrote. start must come
 * first; generator then fetches the object behind a script variable, and tickAt ticks and collects
 * the lines. A generator's line reads "x y": milliseconds into its current run, phase or cycle,
 * then its level.
 */
#include "ScriptHostTestSupport.h"

#include "script/runtime/ADSR.h"
#include "script/runtime/FGRamp.h"
#include "script/runtime/FGSquareWave.h"
#include "script/runtime/FGTimer.h"

#include <limits>

// Function generators on an injected clock: each manager tick is driven by the test with the
// time it would have had, and the reports arrive at the script's TimePassing and TimerTick
// blocks through the callback thread.

namespace vux::test
{
namespace
{

class FunctionGeneratorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The notes are one shared object, so lines left by an earlier test have to go first.
        ScriptNotes::get().clear();
        host.generators.setClock ([this] { return now; });
    }

    void start (const juce::String& script)
    {
        ::testing::internal::CaptureStdout();
        const auto result = host.compile (script);
        output = ::testing::internal::GetCapturedStdout();
        ASSERT_EQ (result.status, ScriptCompileResult::compiledAndStarted) << result.message;
    }

    template <typename Generator>
    Generator& generator (int index)
    {
        // This reports with EXPECT_NE because the ASSERT_ macros return without a value and so
        // cannot be used in a function that returns a reference.
        auto* g = dynamic_cast<Generator*> (host.generators.getGenerator (index));
        EXPECT_NE (g, nullptr);
        return *g;
    }

    /** Ticks at each time, then returns the reports those ticks queued, once they have run. */
    juce::StringArray tickAt (std::initializer_list<double> times)
    {
        // Setting now before each tick keeps the injected clock and the time passed to OnTimer in
        // agreement.
        for (auto t : times)
        {
            now = t;
            host.generators.OnTimer (t);
        }

        // A marker queued last runs after every report of these ticks.
        host.getEngine().RunNoArgs (host.callback ("$activate"));
        // The script needs an On Activate block that writes "marker"; without one this wait fails.
        EXPECT_TRUE (waitFor ([] { return ScriptNotes::get().getLines().contains ("marker"); }));

        auto reports = ScriptNotes::get().getLines();
        ScriptNotes::get().clear();
        reports.removeString ("marker");
        return reports;
    }

    // Declared before the host, which is built on it and is therefore destroyed first.
    ScriptCallbackScheduler scheduler;
    TestScriptHost host { scheduler };
    double now = 1000.0;
    juce::String output;
};

const char* const envelopeScript = "var env : ADSR\n"
                                   "On TimePassing(x : Integer, y : Double) From env Sample(x, y) End\n"
                                   "On Activate Note(\"marker\") End\n";

TEST_F (FunctionGeneratorTest, AnEnvelopeRisesDecaysHoldsAndReleasesReportingOnlyChanges)
{
    start (envelopeScript);
    EXPECT_TRUE (output.contains ("Creating generator 'env'\n"));

    auto& env = generator<ADSR> (0);
    env.attackTime = 100;
    env.attackLevel = 1.0;
    env.decayTime = 200;
    env.sustainLevel = 0.5;
    env.releaseTime = 300;

    now = 1000.0;
    env.StartAttackPhase();
    // At 50 of 100 ms the attack is at 0.5. At 200 the decay is 100 of 200 ms along, so 1.0 has
    // fallen halfway to 0.5, giving 0.75. At 320 it holds 0.5, and the next two ticks change
    // nothing and report nothing.
    EXPECT_EQ (tickAt ({ 1050.0, 1200.0, 1320.0, 1340.0, 1360.0 }), juce::StringArray ({ "50 0.5", "200 0.75", "320 0.5" }));
    EXPECT_EQ (env.phase.load(), 'S');

    now = 2000.0;
    env.StartReleasePhase();
    // Time now counts from the release: 150 of 300 ms halves 0.5 to 0.25, and 310 is past the end,
    // so the level is 0. The tick at 2400 adds no line.
    EXPECT_EQ (tickAt ({ 2150.0, 2310.0, 2400.0 }), juce::StringArray ({ "150 0.25", "310 0" }));
    EXPECT_FALSE (env.isActive());
}

TEST_F (FunctionGeneratorTest, AnEnvelopeWithoutAttackGoesStraightToItsDecay)
{
    start (envelopeScript);
    auto& env = generator<ADSR> (0);
    env.attackTime = 0;
    env.decayTime = 100;
    env.sustainLevel = 0.0;

    env.StartAttackPhase();
    // Halfway through the 100 ms decay from 1.0 to 0.0.
    EXPECT_EQ (tickAt ({ 1050.0 }), juce::StringArray ({ "50 0.5" }));
}

TEST_F (FunctionGeneratorTest, AnEnvelopeOfTheLongestTimesAScriptCanSetIsStillRisingAfterASecond)
{
    start (envelopeScript);
    auto& env = generator<ADSR> (0);
    env.attackTime = std::numeric_limits<int>::max();
    env.decayTime = std::numeric_limits<int>::max();
    env.attackLevel = 1.0;

    env.StartAttackPhase();
    tickAt ({ 2000.0 });
    EXPECT_EQ (env.phase.load(), 'A');
    // The two times add up to 4294967294, more than an int can hold, so this guards against a
    // total that has wrapped to a negative number.
    EXPECT_GT (env.length.load(), 0);
}

TEST_F (FunctionGeneratorTest, ARampReportsEveryMoveAndAOneShotRampStopsAtTheWrap)
{
    start ("var r : Ramp\nOn TimePassing(x : Integer, y : Double) From r Sample(x, y) End\n"
           "On Activate Note(\"marker\") End\n");
    auto& ramp = generator<FGRamp> (0);

    ramp.start();
    // The ramp runs from 0 to 1 in 1000 ms. The small moves at 1003 and 1027 give no line, and
    // 2010 is 10 ms into the second cycle.
    EXPECT_EQ (tickAt ({ 1003.0, 1006.0, 1026.0, 1027.0, 2010.0 }), juce::StringArray ({ "6 0.006", "26 0.026", "10 0.01" }));

    ramp.oneShot = true;
    // 3005 lies past the wrap at 3000, so the one-shot ramp ends there without reporting a value.
    EXPECT_EQ (tickAt ({ 2030.0, 3005.0 }), juce::StringArray ({ "30 0.03" }));
    EXPECT_FALSE (ramp.isActive());
}

TEST_F (FunctionGeneratorTest, ASquareWaveReportsOnlyItsEdges)
{
    start ("var s : SquareWave\nOn TimePassing(x : Integer, y : Double) From s Sample(x, y) End\n"
           "On Activate Note(\"marker\") End\n");
    auto& square = generator<FGSquareWave> (0);

    square.start();
    // The wave is 1 for the first 500 ms of each 1000 ms cycle; exactly 500 already counts as 0.
    EXPECT_EQ (tickAt ({ 1020.0, 1200.0, 1480.0, 1500.0, 1700.0, 2010.0, 2100.0 }),
               juce::StringArray ({ "20 1", "500 0", "10 1" }));
}

TEST_F (FunctionGeneratorTest, TheTimerTickBlockRunsOnEveryFifthManagerTick)
{
    start ("On TimerTick(t : Double) Sample(0, t) End\nOn Activate Note(\"marker\") End\n");
    ASSERT_NE (host.generators.getTimerTickGenerator(), nullptr);
    EXPECT_TRUE (host.generators.isTimerRunning());

    // Ticks five and ten fall at 1100 and 1200; the eleventh, at 1220, reports nothing.
    EXPECT_EQ (tickAt ({ 1020.0, 1040.0, 1060.0, 1080.0, 1100.0, 1120.0, 1140.0, 1160.0, 1180.0, 1200.0, 1220.0 }),
               juce::StringArray ({ "0 1100", "0 1200" }));
}

TEST_F (FunctionGeneratorTest, WithoutTimerTickOrActiveGeneratorsTheTimerStaysStopped)
{
    start (envelopeScript);
    EXPECT_FALSE (host.generators.isTimerRunning());

    // Starting a generator later does not start the timer; asking for the timers does.
    generator<ADSR> (0).StartAttackPhase();
    EXPECT_FALSE (host.generators.isTimerRunning());
    host.generators.StartGeneratorTimers();
    EXPECT_TRUE (host.generators.isTimerRunning());

    // A stop request takes effect at the end of the next tick.
    host.generators.requestTimerStop();
    EXPECT_TRUE (host.generators.isTimerRunning());
    host.generators.OnTimer (now);
    EXPECT_FALSE (host.generators.isTimerRunning());
}

TEST_F (FunctionGeneratorTest, UnloadingTheScriptDeletesItsGenerators)
{
    start ("var a : Ramp\nvar b : SquareWave\nOn TimerTick(t : Double) End\n");
    // The TimerTick block's generator is not part of this count; it has its own getter.
    EXPECT_EQ (host.generators.getNumGenerators(), 2);
    generator<FGRamp> (0).start();

    host.UnloadScript();
    EXPECT_EQ (host.generators.getNumGenerators(), 0);
    EXPECT_EQ (host.generators.getTimerTickGenerator(), nullptr);
    host.generators.OnTimer (now + 100.0); // nothing left to update
}

} // namespace
} // namespace vux::test
