/*
 * Lets scripts control function generators and ADSR envelopes. Each call pops its arguments last
 * to first, limits them where a limit applies, then pops the generator and writes to it or reads
 * from it. Envelope calls go through popEnvelope, which adds a type check to popGenerator. The two
 * timer calls take no generator and reach the manager through the engine's owner instead. Setters
 * and getters that differ only in the field they touch are templates, with the field chosen in
 * getTable.
 */
#include "script/library/GeneratorFunctions.h"

#include "script/library/ScriptArguments.h"
#include "script/runtime/ADSR.h"
#include "script/runtime/FunctionGeneratorManager.h"

namespace vux
{

namespace
{
    using namespace ScriptArguments;

    // In milliseconds, the floor for SetGeneratorLength. It equals the cycle at the 100 Hz cap in
    // lengthForFrequency: 1000 / 100 = 10.
    constexpr int shortestLength = 10;

    FunctionGenerator& popGenerator (RuntimeEngine& engine)
    {
        return popObject<FunctionGenerator> (engine);
    }

    // The argument of the ADSR calls. popGenerator accepts any FunctionGenerator, so the
    // dynamic_cast checks that this one really is an envelope; a generator of another kind gives
    // null and ends the run.
    ADSR& popEnvelope (RuntimeEngine& engine)
    {
        auto* envelope = dynamic_cast<ADSR*> (&popGenerator (engine));

        if (envelope == nullptr)
            fail ("The generator is not an ADSR");

        // Reached only with a valid pointer; this relies on fail ending the run instead of
        // returning.
        return *envelope;
    }

    /** The generators of the script's rackspace; none when the script runs elsewhere. */
    FunctionGeneratorManager* getRackspaceGenerators (RuntimeEngine& engine)
    {
        // Both tests are needed: the owner may be null, and only a rackspace host is asked for its
        // manager. Callers must handle the null result.
        auto* owner = engine.getOwner();
        return owner != nullptr && owner->isRackspaceHost() ? owner->getFunctionGeneratorManager() : nullptr;
    }

    // Limits to 0.0..1.0: -0.2 gives 0.0 and 1.7 gives 1.0. NaN fails both comparisons and comes
    // back unchanged.
    double clampLevel (double level) noexcept
    {
        return level < 0.0 ? 0.0 : (level > 1.0 ? 1.0 : level);
    }

    // -5 becomes 0; there is no upper limit.
    int notNegative (int milliseconds) noexcept { return juce::jmax (0, milliseconds); }

    void enableGenerator (RuntimeEngine& engine)
    {
        // The flag is the last argument declared, so it is on top of the stack and must come off
        // before the generator.
        const bool enable = popBoolean (engine);
        auto& generator = popGenerator (engine);
        // The generator carries a reference to its manager, so no lookup through the engine's
        // owner is needed here.
        generator.manager.setGeneratorEnabled (generator, enable);
    }

    void isGeneratorEnabled (RuntimeEngine& engine)
    {
        pushBoolean (engine, popGenerator (engine).isActive());
    }

    void setADSRAttackLevel (RuntimeEngine& engine)
    {
        // A script that asks for 1.5 gets 1.0.
        const double level = clampLevel (engine.popDouble());
        popEnvelope (engine).attackLevel = level;
    }

    void setADSRSustainLevel (RuntimeEngine& engine)
    {
        const double level = clampLevel (engine.popDouble());
        popEnvelope (engine).sustainLevel = level;
    }

    // One body for the attack, decay and release setters. The template argument is a pointer to
    // the ADSR field, so each instantiation is a plain function of the engine alone, as the table
    // needs.
    template <std::atomic<int> ADSR::*time>
    void setADSRTime (RuntimeEngine& engine)
    {
        const int milliseconds = notNegative (engine.popInt());
        popEnvelope (engine).*time = milliseconds;
    }

    // Sets the whole envelope shape. The six pops run through the declaration backwards, from
    // releaseTime to the envelope itself. Times come off as integers and levels as doubles, so
    // swapping two of these lines would mix up the values.
    void initADSR (RuntimeEngine& engine)
    {
        // Stored as given: only the single setters limit their values.
        const int release = engine.popInt();
        const double sustainLevel = engine.popDouble();
        const int decay = engine.popInt();
        const double attackLevel = engine.popDouble();
        const int attack = engine.popInt();
        auto& envelope = popEnvelope (engine);
        // Five separate atomic stores: each value is written whole, but the five do not change as
        // one unit.
        envelope.attackTime = attack;
        envelope.attackLevel = attackLevel;
        envelope.decayTime = decay;
        envelope.sustainLevel = sustainLevel;
        envelope.releaseTime = release;
    }

    // Only the pushed result is limited to 0.0..1.0; the generator's own value is left as it is.
    void getGeneraterAmplitude (RuntimeEngine& engine)
    {
        engine.pushDouble (clampLevel (popGenerator (engine).value));
    }

    // Serves both level getters, with the field picked as in setADSRTime. load() turns the atomic
    // into the plain double that is pushed.
    template <std::atomic<double> ADSR::*level>
    void getADSRLevel (RuntimeEngine& engine)
    {
        engine.pushDouble ((popEnvelope (engine).*level).load());
    }

    template <std::atomic<int> ADSR::*time>
    void getADSRTime (RuntimeEngine& engine)
    {
        engine.pushInt ((popEnvelope (engine).*time).load());
    }

    void startAttackPhase (RuntimeEngine& engine)  { popEnvelope (engine).StartAttackPhase(); }
    void startReleasePhase (RuntimeEngine& engine) { popEnvelope (engine).StartReleasePhase(); }

    void getTimersRunning (RuntimeEngine& engine)
    {
        auto* generators = getRackspaceGenerators (engine);
        // Without a rackspace the answer is false, so a script running elsewhere still gets a
        // result.
        pushBoolean (engine, generators != nullptr && generators->isTimerRunning());
    }

    void setTimersRunning (RuntimeEngine& engine)
    {
        // Popped before the manager is looked up, so the argument leaves the stack even where
        // there are no generators and the call does nothing.
        const bool run = popBoolean (engine);

        if (auto* generators = getRackspaceGenerators (engine))
        {
            // The two directions differ: starting is a direct call, while stopping is only
            // requested from the manager.
            if (run)
                generators->StartGeneratorTimers();
            else
                generators->requestTimerStop();
        }
    }

    void setGeneratorCoarseness (RuntimeEngine& engine)
    {
        // In milliseconds: 0 becomes 1 and 20000 becomes 10000.
        const int milliseconds = juce::jlimit (1, 10000, engine.popInt());
        popGenerator (engine).coarseness = milliseconds;
    }

    void setGeneratorFrequency (RuntimeEngine& engine)
    {
        // 2 Hz becomes a length of 500 ms. SetGeneratorLength ends in the same setLength call, so
        // the later of the two calls decides the cycle.
        const double hertz = engine.popDouble();
        popGenerator (engine).setLength (GeneratorFunctions::lengthForFrequency (hertz));
    }

    void setGeneratorLength (RuntimeEngine& engine)
    {
        // 5 becomes 10, which is also the shortest cycle that a frequency can give.
        const int milliseconds = juce::jmax (shortestLength, engine.popInt());
        popGenerator (engine).setLength (milliseconds);
    }

    void setGeneratorOneShot (RuntimeEngine& engine)
    {
        const bool oneShot = popBoolean (engine);
        popGenerator (engine).oneShot = oneShot;
    }
} // namespace

int GeneratorFunctions::lengthForFrequency (double hertz) noexcept
{
    // Written as a negated >= because every comparison with NaN is false; a plain hertz < 0.00001
    // would let NaN through to the cast below. Zero and negative values end here as well, so the
    // division never sees them.
    if (! (hertz >= 0.00001))
        return 99999999;

    // The fraction is cut off: 3 Hz gives 333 ms. 250 Hz is capped to 100 and gives 10 ms. At the
    // lowest frequency accepted the quotient is about 100000000, which fits in an int.
    return static_cast<int> (1000.0 / juce::jmin (hertz, 100.0));
}

const SystemFunctionTable& GeneratorFunctions::getTable()
{
    // Each entry holds the script name, the declaration, the parameter text, a description, the
    // function and a category. The parameter order and types in the declaration must match the
    // pops of the function beside it; the table itself does not check that they agree.
    static const SystemFunctionTable table {
        { "EnableGenerator", "function EnableGenerator(f : Generator, enable : boolean) Autotype system",
          "(<f : Generator>, <enable : boolean>)",
          "Enables or disables any generator (LFO, ramp, squarewave, ADSR, etc)", enableGenerator, "Generators" },
        { "IsGeneratorEnabled", "function IsGeneratorEnabled(f : Generator) Autotype returns boolean system",
          "(<f : Generator>)",
          "Queries the state (start or stopped) of any generator", isGeneratorEnabled, "Generators" },
        { "SetADSRAttackLevel", "function SetADSRAttackLevel(f : ADSR, level : double) system",
          "(<f : ADSR>, <level : double>)",
          "Set the maximum volume level of the attack phase of an ADSR", setADSRAttackLevel, "Generators" },
        { "SetADSRAttackTime", "function SetADSRAttackTime(f : ADSR, milliseconds : int) system",
          "(<f : ADSR>, <milliseconds : int>)",
          "Set the time in milliseconds of the attack phase of an ADSR", setADSRTime<&ADSR::attackTime>, "Generators" },
        { "SetADSRDecayTime", "function SetADSRDecayTime(f : ADSR, milliseconds : int) system",
          "(<f : ADSR>, <milliseconds : int>)",
          "Set the time in milliseconds of the decay phase of an ADSR", setADSRTime<&ADSR::decayTime>, "Generators" },
        { "SetADSRReleaseTime", "function SetADSRReleaseTime(f : ADSR, milliseconds : int) system",
          "(<f : ADSR>, <milliseconds : int>)",
          "Set the time in milliseconds of the total release time of an ADSR", setADSRTime<&ADSR::releaseTime>, "Generators" },
        { "SetADSRSustainLevel", "function SetADSRSustainLevel(f : ADSR, level : double) system",
          "(<f : ADSR>, <level : double>)",
          "Set the level of the sustain phase of an ADSR", setADSRSustainLevel, "Generators" },
        { "InitADSR", "function InitADSR(f : ADSR, attackTime : int, attackLevel : double, decayTime : int, sustainLevel : double, releaseTime : int) system",
          "(<f : ADSR>, <attackTime : int>, <attackLevel : double>, <decayTime : int>, <sustainLevel : double>, <releaseTime : int>)",
          "Set all parameters of an ADSR in one function call", initADSR, "Generators" },
        { "GetGeneraterAmplitude", "function GetGeneraterAmplitude(f : Generator) Autotype returns double system",
          "(<f : Generator>)",
          "Get the current value of a generator", getGeneraterAmplitude, "Generators" },
        { "GetADSRAttackLevel", "function GetADSRAttackLevel(f : ADSR) returns double system",
          "(<f : ADSR>)",
          "Get the maximum volume level of the attack phase of an ADSR", getADSRLevel<&ADSR::attackLevel>, "Generators" },
        { "GetADSRAttackTime", "function GetADSRAttackTime(f : ADSR) returns int system",
          "(<f : ADSR>)",
          "Get the time in milliseconds of the attack phase of an ADSR", getADSRTime<&ADSR::attackTime>, "Generators" },
        { "GetADSRDecayTime", "function GetADSRDecayTime(f : ADSR) returns int system",
          "(<f : ADSR>)",
          "Get the time in milliseconds of the decay phase of an ADSR", getADSRTime<&ADSR::decayTime>, "Generators" },
        { "GetADSRReleaseTime", "function GetADSRReleaseTime(f : ADSR) returns int system",
          "(<f : ADSR>)",
          "Get the time in milliseconds of the total release time of an ADSR", getADSRTime<&ADSR::releaseTime>, "Generators" },
        { "GetADSRSustainLevel", "function GetADSRSustainLevel(f : ADSR) returns double system",
          "(<f : ADSR>)",
          "Get the level of the sustain phase of an ADSR", getADSRLevel<&ADSR::sustainLevel>, "Generators" },
        { "StartAttackPhase", "function StartAttackPhase(f : ADSR) system",
          "(<f : ADSR>)",
          "Trigger the ADS phase of an ADSR", startAttackPhase, "Generators" },
        { "StartReleasePhase", "function StartReleasePhase(f : ADSR) system",
          "(<f : ADSR>)",
          "Trigger the release phase of the ADSR", startReleasePhase, "Generators" },
        { "GetTimersRunning", "function GetTimersRunning() returns Boolean system",
          "()",
          "Indicates whether global timers are running or stopped", getTimersRunning, "Generators" },
        { "SetTimersRunning", "function SetTimersRunning(run : boolean) system",
          "(<run : boolean>)",
          "Start or stop the global timers", setTimersRunning, "Generators" },
        { "SetGeneratorCoarseness", "function SetGeneratorCoarseness(f : Generator, milliseconds : int ) Autotype system",
          "(<f : Generator>, <milliseconds : int> )",
          "Controls the jitter time of a callback (trading off accuracy against CPU cycles)", setGeneratorCoarseness, "Generators" },
        { "SetGeneratorFrequency", "function SetGeneratorFrequency(f : Generator, hertz : double) Autotype system",
          "(<f : Generator>, <hertz : double>)",
          "Set the frequency in cycles/second of any Generator", setGeneratorFrequency, "Generators" },
        { "SetGeneratorLength", "function SetGeneratorLength(f : Generator, milliseconds : int) Autotype system",
          "(<f : Generator>, <milliseconds : int>)",
          "Set the length of a generator cycle", setGeneratorLength, "Generators" },
        { "SetGeneratorOneShot", "function SetGeneratorOneShot(f : Generator, oneshot : boolean) Autotype system",
          "(<f : Generator>, <oneshot : boolean>)",
          "Controls whether an Generator repeats indefinitely or only runs once when triggered", setGeneratorOneShot, "Generators" },
    };

    return table;
}

} // namespace vux
