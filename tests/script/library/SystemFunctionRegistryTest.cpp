/*
 * Checks the table of built-in functions against the prelude text and the engine's own map, then
 * uses each entry's declaration to generate a call to it. CallArguments turns the declared
 * parameter and result types into a statement over a fixed set of script variables, and StandIns
 * lets a test swap the values used for the basic types. The generated calls are first compiled to
 * pin the conversion rules, then run with extreme values. The last test repeats registration and
 * compilation on several threads that share one engine.
 */
#include "LibraryTestSupport.h"

#include "support/MessageLoop.h"

#include <map>
#include <set>
#include <thread>

// The registered list of built-in functions, the prelude compiled ahead of every script, and
// registration from several threads at once.

namespace vux::test
{
namespace
{

// The entry table, the lines of the prelude and the engine's map are three views of one list, and
// the loop compares them entry by entry.
TEST (SystemFunctionRegistry, ListsEveryFunctionOnceInRegistrationOrderWithItsDeclarationInThePrelude)
{
    RuntimeEngine engine;
    // One call does both jobs: it fills the engine's map of routines and returns the prelude text
    // that declares them.
    const auto prelude = SystemFunctionRegistry::registerSystemFunctions (engine);
    const int count = SystemFunctionRegistry::getNumSystemFunctionEntries();

    // Adding or removing a built-in changes this number. A mismatch ends the test here, before the
    // count is used as an index.
    ASSERT_EQ (count, 267);
    EXPECT_STREQ (SystemFunctionRegistry::getSystemFunctionEntry (0).name, "Size");
    EXPECT_STREQ (SystemFunctionRegistry::getSystemFunctionEntry (count - 1).name, "GetWidgetLabel");

    auto lines = juce::StringArray::fromLines (prelude);
    lines.removeEmptyStrings();
    ASSERT_EQ (lines.size(), 8 + count);
    EXPECT_EQ (lines[0], "Builtin NoteTracker");
    EXPECT_EQ (lines[7], "Builtin SysexManager");
    EXPECT_EQ (lines[8], "function Size(a : array) autotype returns integer system");
    EXPECT_TRUE (prelude.endsWith ("\n"));

    // The families follow each other in one fixed order; the MIDI block functions (between the
    // MIDI messages and note management) file theirs under four categories.
    const juce::StringArray expectedCategories { "Arrays", "External Application", "Generators", "Math", "MIDI",
                                                 "Plugins", "System", "Sysex", "System", "Note Management",
                                                 "System", "Sysex",
                                                 "Note Management", "OSC", "Plugins", "System", "Sequencing", "Songs",
                                                 "Strings", "Sysex", "System", "Widgets" };
    // Holds one item for each unbroken run of a category, not one for each category, which is why
    // System and Sysex appear several times in the expected list.
    juce::StringArray categories;
    std::set<juce::String> names;

    for (int i = 0; i < count; ++i)
    {
        const auto& entry = SystemFunctionRegistry::getSystemFunctionEntry (i);
        const juce::String name (entry.name);

        // Inserting a name already in the set reports false, so a second registration under the
        // same name fails here even when its declaration differs.
        EXPECT_TRUE (names.insert (name).second) << "registered twice: " << name;
        EXPECT_EQ (lines[8 + i], entry.declaration);
        EXPECT_TRUE (juce::String (entry.declaration).startsWith ("function " + name + "(")) << name;
        EXPECT_TRUE (juce::String (entry.declaration).endsWith (" system")) << name;
        EXPECT_TRUE (juce::String (entry.argumentHint).startsWith ("(")) << name;
        EXPECT_TRUE (juce::String (entry.description).isNotEmpty()) << name;
        EXPECT_EQ (engine.getSystemFunctions().count (name), 1u) << name;
        EXPECT_EQ (engine.getSystemFunctions().at (name), entry.routine) << name;

        // A category is added just when it differs from the one before. A function filed out of
        // its place therefore splits a run and changes the list.
        if (categories.isEmpty() || categories[categories.size() - 1] != entry.category)
            categories.add (entry.category);
    }

    EXPECT_EQ (categories, expectedCategories);
    // Every entry was found in the map under a distinct name, so equal sizes mean the engine holds
    // no function beyond the table.
    EXPECT_EQ (engine.getSystemFunctions().size(), (size_t) count);
}

// Errors must be placed by the script's own lines. The prelude has 8 + 267 = 275 lines that are
// not blank, so counting straight through would put a script's first line at 276 or later.
TEST (SystemFunctionRegistry, ScriptsCompileAgainstThePreludeWithTheirOwnLineNumbers)
{
    const auto& prelude = SystemFunctionRegistry::getPrelude();

    const auto empty = script::ScriptCompiler::compile (prelude, "var x : Integer");
    EXPECT_TRUE (empty.compiled) << empty.message;

    // A script cannot replace a built-in: its own Size collides with the one the prelude declares,
    // and the error belongs to the script's line.
    const auto ownSize = script::ScriptCompiler::compile (prelude, "Function Size(a : array) Returns Integer\n  result = 0\nEnd");
    ASSERT_FALSE (ownSize.compiled);
    EXPECT_TRUE (ownSize.message.endsWith ("Identifier already declared")) << ownSize.message;
    EXPECT_EQ (ownSize.line, 1);

    const auto badFirstLine = script::ScriptCompiler::compile (prelude, "var x : Integer <\n");
    ASSERT_FALSE (badFirstLine.compiled);
    EXPECT_EQ (badFirstLine.line, 1) << badFirstLine.message;

    // An Integer for a Double parameter is converted; a Double for an Integer is refused even
    // where the declaration says autotype.
    EXPECT_TRUE (script::ScriptCompiler::compile (prelude, "var s : String\nInitialization s = DoubleToString(3, 2) End").compiled);
    const auto narrowing = script::ScriptCompiler::compile (prelude, "var s : Double\nInitialization s = MidiToParamEx(1.5, 0, 127, 0.0, 1.0) End");
    EXPECT_FALSE (narrowing.compiled);
}

/** What stands for an Integer, a Double, a String and an "array" argument in a generated call. */
struct StandIns
{
    // Tests fill these by position, so the order of the fields matters. Values left out keep their
    // defaults: { "1.5" } changes the integer alone, and a fourth value is needed to change the
    // array.
    juce::String integer { "1" }, number { "1" }, text { "\"x\"" }, array { "ia" };
};

/** A script variable for every type word the declarations use, and the argument each type
    takes in a generated call (an Integer literal for every Double). */
struct CallArguments
{
    static juce::String declarations()
    {
        // The names here must match those in the two maps below, since a generated call refers to
        // these variables by name.
        return "var ri : Integer\nvar rd : Double\nvar rb : Boolean\nvar rs : String\n"
               "var mm : MidiMessage\nvar nm : NoteMessage\nvar cc : ControlChangeMessage\nvar pb : PitchBendMessage\n"
               "var pt : PolyTouchMessage\nvar at : AfterTouchMessage\nvar pc : ProgramChangeMessage\n"
               "var ia : Integer Array\nvar da : Double Array\nvar ba : Boolean Array\nvar sa : String Array\nvar ma : MidiMessage Array\n"
               "var keys : MidiInBlock\nvar port : MidiOutBlock\nvar Synth : PluginBlock\nvar w : Widget\nvar g : Ramp\nvar e : ADSR\n"
               "var nt : NoteTracker\nvar sus : AutoSustainer\nvar cr : ChordRecognizer\nvar ew : ExternalWidget\n"
               "var ea : ExternalApplication\nvar om : OSCMessage\nvar seq : MidiSequence\nvar sm : SysexManager\n";
    }

    static juce::String forType (const juce::String& typeWord, const StandIns& standIns)
    {
        static const std::map<juce::String, juce::String> arguments {
            { "integer", "1" }, { "int", "1" }, { "double", "1" }, { "boolean", "True" }, { "string", "\"x\"" },
            { "midimessage", "mm" }, { "notemessage", "nm" }, { "controlchangemessage", "cc" }, { "pitchbendmessage", "pb" },
            { "polytouchmessage", "pt" }, { "aftertouchmessage", "at" }, { "programchangemessage", "pc" },
            { "sysexmessage", "#F0 01 F7" }, { "array", "ia" }, { "integer array", "ia" }, { "double array", "da" },
            { "boolean array", "ba" }, { "string array", "sa" }, { "midimessage array", "ma" },
            { "midiinblock", "keys" }, { "midioutblock", "port" }, { "block", "Synth" }, { "widget", "w" },
            { "generator", "g" }, { "adsr", "e" }, { "notetracker", "nt" }, { "autosustainer", "sus" },
            { "chordrecognizer", "cr" }, { "externalwidget", "ew" }, { "externalapplication", "ea" },
            { "oscmessage", "om" }, { "midisequence", "seq" }, { "sysexmanager", "sm" },
        };

        // The word is cut out just after the colon, so it usually starts with a space that would
        // defeat the lookup.
        const auto word = typeWord.trim().toLowerCase();

        if (word == "integer" || word == "int")
            return standIns.integer;

        if (word == "double")
            return standIns.number;

        if (word == "string")
            return standIns.text;

        // This matches the bare word "array" alone, the parameter that accepts arrays of different
        // element types.
        if (word == "array")
            return standIns.array;

        const auto found = arguments.find (word);
        // A type without an entry gives text that is not valid script, so the call fails to
        // compile and the failure message names the type to add.
        return found != arguments.end() ? found->second : "<no argument for " + word + ">";
    }

    /** The variable a call's result goes into, for its declared result type. */
    static juce::String resultFor (const juce::String& typeWord)
    {
        // Covers the types that declarations return. As with arguments, an unlisted type yields
        // text that cannot compile and names itself.
        static const std::map<juce::String, juce::String> results {
            { "integer", "ri" }, { "int", "ri" }, { "double", "rd" }, { "boolean", "rb" }, { "string", "rs" },
            { "midimessage", "mm" }, { "notemessage", "nm" }, { "controlchangemessage", "cc" }, { "pitchbendmessage", "pb" },
            { "polytouchmessage", "pt" }, { "aftertouchmessage", "at" }, { "programchangemessage", "pc" },
            { "midimessage array", "ma" },
        };

        const auto found = results.find (typeWord.trim().toLowerCase());
        return found != results.end() ? found->second : "<no result for " + typeWord + ">";
    }

    /** A statement that calls the built-in with one argument of each declared type. */
    static juce::String call (const SystemFunctionInfo& entry, const StandIns& standIns = StandIns())
    {
        // The statement is derived from the declaration text alone. "function Size(a : array)
        // autotype returns integer system" gives the argument ia and the result variable ri, and
        // so becomes "ri = Size(ia)".
        const juce::String declaration (entry.declaration);
        // The parameters are whatever stands between the first opening and the first closing
        // bracket, split at commas, so a declaration must not nest brackets inside its parameter
        // list.
        const auto parameters = juce::StringArray::fromTokens (declaration.fromFirstOccurrenceOf ("(", false, false)
                                                                         .upToFirstOccurrenceOf (")", false, false), ",", "");
        juce::StringArray arguments;

        // The type follows the colon. A piece without one, such as the blank between empty
        // brackets, adds no argument.
        for (const auto& parameter : parameters)
            if (parameter.contains (":"))
                arguments.add (forType (parameter.fromFirstOccurrenceOf (":", false, false), standIns));

        const auto callText = juce::String (entry.name) + "(" + arguments.joinIntoString (", ") + ")";
        const auto tail = declaration.fromFirstOccurrenceOf (")", false, false);

        // A function that declares no result is called as a bare statement, with nothing assigned.
        if (! tail.containsIgnoreCase ("returns"))
            return callText;

        // Keeps what lies between "returns" and the last "system", so a result type of two words,
        // such as "midimessage array", stays whole. The spaces around it are trimmed in resultFor.
        const auto resultType = tail.fromFirstOccurrenceOf ("returns", false, true).upToLastOccurrenceOf ("system", false, true);
        return resultFor (resultType) + " = " + callText;
    }
};

// Each entry is compiled with plain values and then with one kind of value changed at a time. When
// a changed call equals the plain one, the function has no parameter of that kind and the check is
// skipped.
TEST (SystemFunctionRegistry, EveryBuiltinTakesAnIntegerForADoubleAndRefusesADoubleForAnInteger)
{
    const auto& prelude = SystemFunctionRegistry::getPrelude();

    const auto compile = [&prelude] (const juce::String& statement)
    {
        return script::ScriptCompiler::compile (prelude, CallArguments::declarations() + "Initialization\n" + statement + "\nEnd\n");
    };

    const auto compiles = [&compile] (const juce::String& statement) { return compile (statement).compiled; };

    for (int i = 0; i < SystemFunctionRegistry::getNumSystemFunctionEntries(); ++i)
    {
        const auto& entry = SystemFunctionRegistry::getSystemFunctionEntry (i);
        const auto plain = CallArguments::call (entry);
        const auto outcome = compile (plain);
        EXPECT_TRUE (outcome.compiled) << plain << ": " << outcome.message;

        // A Double where an Integer is declared is refused, autotype or not.
        if (const auto narrowing = CallArguments::call (entry, { "1.5" }); narrowing != plain)
            EXPECT_FALSE (compiles (narrowing)) << narrowing;

        // Autotype takes what an assignment takes, a number for a String among them; without it
        // a number for a String is a mismatch. "array" takes every typed array either way.
        const bool autotype = juce::String (entry.declaration).containsIgnoreCase (") autotype");

        // Just the text differs from the defaults, becoming the number 2. Whether that compiles
        // must agree exactly with the autotype word, in both directions.
        if (const auto numberForText = CallArguments::call (entry, { "1", "1", "2" }); numberForText != plain)
            EXPECT_EQ (compiles (numberForText), autotype) << numberForText;

        // Passes a Double array where the default is an Integer array, which changes the call just
        // for parameters declared as a bare "array".
        if (const auto otherArray = CallArguments::call (entry, { "1", "1", "\"x\"", "da" }); otherArray != plain)
            EXPECT_TRUE (compiles (otherArray)) << otherArray;
    }
}

// Each built-in runs three times, once for each row of extremes, in a new script each time so that
// no state left by one call reaches the next.
TEST (SystemFunctionRegistry, EveryBuiltinRunsToItsEndOrItsErrorWithValuesAtTheEndsOfTheirRanges)
{
    // The fields are script source rather than C++ values, so a row can hold expressions that the
    // script itself evaluates.
    struct Extremes
    {
        const char* integer;
        const char* number;
        const char* text;
    };

    // The first row gives -1, a value that is not a number and an empty text. The others pair the
    // highest and lowest 32-bit integers with plus and minus 1e30, which is far outside the range
    // of a 64-bit integer.
    const Extremes extremes[] = {
        { "-1", "Sqrt(-1)", "\"\"" },
        { "2147483647", "10000000000.0 * 10000000000.0 * 10000000000.0", "\"/\"" },
        { "-2147483647 - 1", "-10000000000.0 * 10000000000.0 * 10000000000.0", "\"#F0 7F F7\"" },
    };

    for (int i = 0; i < SystemFunctionRegistry::getNumSystemFunctionEntries(); ++i)
    {
        const auto& entry = SystemFunctionRegistry::getSystemFunctionEntry (i);

        for (const auto& e : extremes)
        {
            const auto statement = CallArguments::call (entry, { e.integer, e.number, e.text });
            // The arrays hold the extremes too, for the functions that walk them.
            const auto arrays = juce::String ("ia = [") + e.integer + ", 60] da = [" + e.number + ", 0.5] sa = [" + e.text + "] ba = [True, False]\n";
            // The arrays are assigned inside main ahead of the call, so the function sees them
            // filled. Variables that are not assigned there keep their initial values.
            LibraryScript script (CallArguments::declarations() + "Function main()\n" + arrays + statement + "\nEnd\n");

            // Compiling is required, since a call that never compiled would pass the run below
            // without testing anything.
            ASSERT_TRUE (script.outcome.compiled) << statement << ": " << script.outcome.message;

            // Any error is the run's to report; what must not happen is a crash or a hang.
            script.callCatching ("main");
        }
    }

    // What the calls posted to the message thread runs too.
    runPendingMessages();
}

// Every thread registers into an engine of its own and into the shared one, five times over, so
// first use, repeated use and simultaneous use are all covered.
TEST (SystemFunctionRegistry, EnginesRegisteringAndCompilingAtOnceSeeOneListAndOnePrelude)
{
    constexpr int numThreads = 8;
    std::vector<std::thread> threads;
    // The threads just count their good rounds here; the expectations are checked on the test's
    // own thread after the join.
    std::atomic<int> good { 0 };
    RuntimeEngine shared;

    for (int t = 0; t < numThreads; ++t)
    {
        // The lambda captures the counter and the shared engine by reference, so each thread has
        // to be joined before those locals go out of scope.
        threads.emplace_back ([&]
        {
            RuntimeEngine own;

            for (int round = 0; round < 5; ++round)
            {
                const auto prelude = SystemFunctionRegistry::registerSystemFunctions (own);
                SystemFunctionRegistry::registerSystemFunctions (shared);
                const int count = SystemFunctionRegistry::getNumSystemFunctionEntries();
                const auto outcome = script::ScriptCompiler::compile (prelude, "var r : Integer\nInitialization r = Round(2.5) End");

                // The count is tested before it is used as an index, and the last entry's name
                // shows that the thread sees the list complete to its end.
                if (outcome.compiled && count > 0 && juce::String (SystemFunctionRegistry::getSystemFunctionEntry (count - 1).name) == "GetWidgetLabel")
                {
                    // The program goes into the thread's own engine, never the shared one, which
                    // takes part in registration alone.
                    own.loadProgram (outcome.program);
                    ++good;
                }
            }
        });
    }

    for (auto& thread : threads)
        thread.join();

    // Eight threads with five rounds each must give 40 good rounds, so a single failed compile or
    // short list shows up here.
    EXPECT_EQ (good.load(), numThreads * 5);
    // After 40 registrations the shared engine still holds one routine for each entry, so
    // registering again adds nothing.
    EXPECT_EQ (shared.getSystemFunctions().size(), (size_t) SystemFunctionRegistry::getNumSystemFunctionEntries());
}

} // namespace
} // namespace vux::test
