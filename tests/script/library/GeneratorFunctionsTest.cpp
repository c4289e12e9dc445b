/*
 * Runs script functions that set up, start and stop ramps and envelopes, then inspects the
 * generator objects behind the script's globals. Time is a plain number in milliseconds held by
 * the fixture: the manager's clock returns it, and a tick is made by calling the manager's timer
 * callback directly, so values can be worked out exactly. A test therefore calls start() first,
 * moves the time, calls script functions and ticks. The timer test instead lets the real timer
 * tick on the message loop, and the last test runs a script that has no owner.
 */
#include "LibraryTestSupport.h"

#include "support/MessageLoop.h"
#include "script/library/GeneratorFunctions.h"
#include "script/runtime/ADSR.h"

#include <limits>

// The Generator functions on a rackspace's generators, with the manager's clock set by the test
// and the generator timer running on the message loop.

namespace vux::test
{
namespace
{

class GeneratorFunctions : public ::testing::Test
{
protected:
    // The clock captures the fixture and reads its current time at each call. The script is
    // declared after that time, so it is destroyed first.
    void start (const juce::String& text)
    {
        script = std::make_unique<LibraryScript> (text);
        ASSERT_TRUE (script->outcome.compiled) << script->outcome.message;
        script->host().generators.setClock ([this] { return now; });
    }

    void call (const juce::String& function)
    {
        const auto error = script->callCatching (function);
        EXPECT_TRUE (error.isEmpty()) << error;
    }

    // Sets the clock to the same time as the tick, so functions called afterwards agree with what
    // the generators last saw.
    void tickAt (double time)
    {
        now = time;
        script->host().generators.OnTimer (time);
    }

    FunctionGenerator& generator (const char* name) { return script->object<FunctionGenerator> (name); }

    double now = 1000.0;
    std::unique_ptr<LibraryScript> script;
};

TEST_F (GeneratorFunctions, LengthsCoarsenessAndLevelsAreKeptInTheirRanges)
{
    struct Case { double hertz; int length; };
    // The length is 1000 / hertz in milliseconds, so 3 Hz gives 333. It is kept within
    // 10..99999999: 1000 Hz would give 1 and is raised to 10, while 0.000001 Hz would give
    // 1000000000 and is cut. Zero, negative and not-a-number frequencies get the longest length.
    const Case frequencies[] = { { 3.0, 333 }, { 0.0, 99999999 }, { std::numeric_limits<double>::quiet_NaN(), 99999999 },
                                 { -1.0, 99999999 }, { 0.000001, 99999999 }, { 1000.0, 10 }, { 0.5, 2000 } };

    for (const auto& c : frequencies)
        EXPECT_EQ (vux::GeneratorFunctions::lengthForFrequency (c.hertz), c.length) << c.hertz;

    start ("var g : Ramp\nvar e : ADSR\nvar x : Double\n"
           "Function nan() SetGeneratorFrequency(g, Sqrt(-1)) End\n"
           "Function tiny() SetGeneratorLength(g, 5) SetGeneratorCoarseness(g, -3) End\n"
           "Function huge() SetGeneratorCoarseness(g, 20000) End\n"
           "Function levels() InitADSR(e, -5, 1.5, 10, 2.0, 100) x = GetGeneraterAmplitude(e) End");

    // A position from an earlier tick, planted so that the reset to -1 by the new length can be
    // seen.
    generator ("g").lastPosition = 50.0;
    call ("nan");
    EXPECT_EQ (generator ("g").length.load(), 99999999);
    EXPECT_EQ (generator ("g").lastPosition.load(), -1.0);

    call ("tiny");
    EXPECT_EQ (generator ("g").length.load(), 10);
    EXPECT_EQ (generator ("g").coarseness.load(), 1);
    call ("huge");
    EXPECT_EQ (generator ("g").coarseness.load(), 10000);

    call ("levels");
    auto& envelope = script->object<ADSR> ("e");
    EXPECT_EQ (envelope.attackTime.load(), -5);
    EXPECT_EQ (envelope.attackLevel.load(), 1.5);
    EXPECT_EQ (envelope.sustainLevel.load(), 2.0);

    // Stored unclamped, the envelope's value is read within 0..1.
    envelope.phase = 'S';
    envelope.coarseness = 1;
    // Added directly, because StartAttackPhase would begin a new attack instead of keeping the
    // sustain phase set above.
    script->host().generators.AddActiveGenerator (&envelope);
    tickAt (1010.0);
    EXPECT_EQ (envelope.value.load(), 2.0);
    // Initialising again leaves the current value 2.0 in place, and the read then limits it to 1.
    call ("levels");
    EXPECT_EQ (script->valueOf ("x"), "1");
}

TEST_F (GeneratorFunctions, EnablingARunningGeneratorChangesNothingAndOneShotsStopAfterACycle)
{
    start ("var g : Ramp\nvar b : Boolean\nvar x : Double\n"
           "Function turnOn() EnableGenerator(g, True) b = IsGeneratorEnabled(g) End\n"
           "Function turnOff() EnableGenerator(g, False) b = IsGeneratorEnabled(g) End\n"
           "Function oneShot() SetGeneratorLength(g, 100) SetGeneratorOneShot(g, True) End\n"
           "Function value() x = GetGeneraterAmplitude(g) b = IsGeneratorEnabled(g) End");

    call ("turnOff");
    EXPECT_EQ (script->valueOf ("b"), "0");

    call ("turnOn");
    EXPECT_EQ (script->valueOf ("b"), "1");
    tickAt (1050.0);
    const double lastPosition = generator ("g").lastPosition;

    // Had the second enable restarted the generator, its start time would now be 5000.
    now = 5000.0;
    call ("turnOn");
    EXPECT_EQ (generator ("g").startTime.load(), 1000.0) << "a running generator is not restarted";
    EXPECT_EQ (generator ("g").lastPosition.load(), lastPosition);

    // Switched off first, so that the next enable is a real start, at 2000.
    call ("turnOff");
    call ("oneShot");
    now = 2000.0;
    call ("turnOn");

    // With a length of 100 the ticks fall at 20, 50 and 90 of the first cycle; 2110 lies past its
    // end, which stops the generator.
    for (double t : { 2020.0, 2050.0, 2090.0, 2110.0 })
        tickAt (t);

    call ("value");
    EXPECT_EQ (script->valueOf ("b"), "0") << "the cycle wrapped";
    // The value of the tick at 2090 is kept, 90 / 100, and not the 0.1 a second cycle would have
    // given.
    EXPECT_EQ (script->valueOf ("x"), "0.9");
}

TEST_F (GeneratorFunctions, EnvelopesRestartFromZeroAndReleaseOnlyWhileActive)
{
    // The arguments are attack time and level, decay time, sustain level and release time, so only
    // the release takes time here.
    start ("var e : ADSR\nvar b : Boolean\n"
           "Function shape() InitADSR(e, 0, 1.0, 0, 0.5, 100) End\n"
           "Function attack() StartAttackPhase(e) b = IsGeneratorEnabled(e) End\n"
           "Function release() StartReleasePhase(e) b = IsGeneratorEnabled(e) End");
    auto& envelope = script->object<ADSR> ("e");

    call ("release");
    EXPECT_EQ (script->valueOf ("b"), "0") << "a release does not enable the envelope";

    call ("shape");
    call ("attack");
    EXPECT_EQ (script->valueOf ("b"), "1");
    tickAt (1010.0);
    EXPECT_EQ (envelope.value.load(), 0.5) << "zero attack and decay go straight to the sustain level";

    now = 2000.0;
    // Unlike EnableGenerator, an attack on an active envelope does restart it, and the value drops
    // to 0 without waiting for a tick.
    call ("attack");
    EXPECT_EQ (envelope.value.load(), 0.0) << "a new attack starts from 0";
    EXPECT_EQ (envelope.startTime.load(), 2000.0);

    now = 3000.0;
    call ("release");
    tickAt (3050.0);
    // No tick came between attack and release, so the value was still 0, yet the release falls
    // from the sustain level: 0.5 * (1 - 50 / 100) = 0.25.
    EXPECT_EQ (envelope.value.load(), 0.25);
    tickAt (3110.0);
    EXPECT_EQ (envelope.value.load(), 0.0);
    // At 3110 the 100 ms release is over, and the envelope leaves the active state by itself.
    EXPECT_FALSE (envelope.isActive());
}

TEST_F (GeneratorFunctions, TheTimerStopsAtItsNextTickAfterAStopRequest)
{
    start ("var g : Ramp\nvar b : Boolean\n"
           "Function run() SetTimersRunning(True) b = GetTimersRunning() End\n"
           "Function enable() EnableGenerator(g, True) End\n"
           "Function stop() SetTimersRunning(False) b = GetTimersRunning() End\n"
           "Function ask() b = GetTimersRunning() End");

    call ("run");
    EXPECT_EQ (script->valueOf ("b"), "0") << "nothing to drive: no active generator, no TimerTick";

    call ("enable");
    call ("run");
    EXPECT_EQ (script->valueOf ("b"), "1");

    call ("stop");
    EXPECT_EQ (script->valueOf ("b"), "1") << "still running until its next tick";

    // The timer ticks on the message loop, so the stop request takes effect only while messages
    // are dispatched.
    EXPECT_TRUE (dispatchUntil ([this] { return ! script->host().generators.isTimerRunning(); }));
    call ("ask");
    EXPECT_EQ (script->valueOf ("b"), "0");
    EXPECT_TRUE (generator ("g").isActive()) << "stopping the timer disables no generator";
}

TEST (GeneratorFunctionsOutsideARackspace, TimersAreNeverRunning)
{
    auto setup = librarySetup();
    // Without an owner the script has no generator manager to ask. Both functions must cope with
    // that: the request does nothing and the answer is False.
    setup.makeOwner = nullptr;
    script::test::CompiledScript script ("var b : Boolean\nFunction main() SetTimersRunning(True) b = GetTimersRunning() End", setup);
    // Nothing catches here, so a run-time error would fail the test.
    script.call ("main");
    EXPECT_EQ (script.valueOf ("b"), "0");
}

} // namespace
} // namespace vux::test
