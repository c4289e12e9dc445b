// Parse time of generated VXScript texts of 1,000 and 10,000 lines, with the runtime's
// prediction caches empty (the first compile after start-up) and filled (every later one).
#include "script/compiler/ParserErrorListener.h"
#include "script/parser/ScriptParser.h"

#include <benchmark/benchmark.h>

namespace
{

/** About twenty lines of the constructs a rackspace script uses, named after n. */
std::string scriptUnit (int n)
{
    // The number is appended to each global name, so units joined into one text don't declare the
    // same name twice. One unit is exactly 20 lines, which scriptOfLines counts on.
    const auto k = std::to_string (n);
    return "Var level" + k + " : Double\n"
           "    notes" + k + " : Int[16]; knob" + k + " : Knob\n"
           "Function scale" + k + "(v : Double, lo : Double, hi : Double) Returns Double\n"
           "    Var r : Double\n"
           "    r := lo + (hi - lo) * v\n"
           "    If r < lo Then r := lo Elsif r > hi Then r := hi Else r := r * 1.0 End\n"
           "    For i := 0; i < 16; i := i + 1 Do notes" + k + "[i] := i * 2 % 12 End\n"
           "    scale" + k + " := r\n"
           "End\n"
           "On WidgetValueChanged(v : Double) From knob" + k + "\n"
           "    level" + k + " := scale" + k + "(v, 0.0, 127.0)\n"
           "    Select level" + k + " < 64 Do SetWidgetValue(knob" + k + ", 0.5)\n"
           "           level" + k + " In [64 .. 100] : Write(\"mid\", level" + k + ")\n"
           "    End\n"
           "End\n"
           "On NoteOnEvent(m : NoteOnMessage) Matching [C3 .. G4], 64 From MidiIn" + k + "\n"
           "    While Not m.handled() And level" + k + " > 0 Do\n"
           "        level" + k + " := level" + k + " - 1 /* fade */\n"
           "    End // done\n"
           "End\n";
}

// Rounds up to whole units: 1000 lines give 50 units, numbered 0 to 49, while 30 would give two
// units, or 40 lines. Zero gives an empty text.
std::string scriptOfLines (int lineCount)
{
    std::string text;
    for (int n = 0, lines = 0; lines < lineCount; ++n, lines += 20)
        text += scriptUnit (n);
    return text;
}

// Builds a new parser for each call, so between calls only the runtime's shared prediction caches
// carry over.
void parseOnce (const std::string& text)
{
    vux::script::ParserErrorListener listener;
    vux::script::ScriptParser parse (text);
    parse.addErrorListener (listener);
    benchmark::DoNotOptimize (parse.parseProgram());
}

// ANTLR's generated recognisers share their DFA caches among all instances, so clearing them
// through this short-lived parser also empties them for the next one. Lexer and parser keep
// separate caches, hence two calls.
void forgetPredictionCaches()
{
    vux::script::ScriptParser parse ("Var x : Int");
    parse.getLexer().getInterpreter<antlr4::atn::LexerATNSimulator>()->clearDFA();
    parse.getParser().getInterpreter<antlr4::atn::ParserATNSimulator>()->clearDFA();
}

void BM_ScriptParseCold (benchmark::State& state)
{
    const auto text = scriptOfLines (static_cast<int> (state.range (0)));

    for (auto _ : state)
    {
        // Each parse refills the caches, so they are emptied before every iteration, with the
        // clock stopped to keep that out of the result.
        state.PauseTiming();
        forgetPredictionCaches();
        state.ResumeTiming();

        parseOnce (text);
    }

    // Turns the times into bytes per second, so that the two text sizes can be compared.
    state.SetBytesProcessed (static_cast<int64_t> (state.iterations() * text.size()));
}

void BM_ScriptParseWarm (benchmark::State& state)
{
    const auto text = scriptOfLines (static_cast<int> (state.range (0)));
    // Fills the caches with this very text before timing, so the first timed iteration is already
    // warm.
    parseOnce (text);

    for (auto _ : state)
        parseOnce (text);

    state.SetBytesProcessed (static_cast<int64_t> (state.iterations() * text.size()));
}

} // namespace

// The argument is the line count read by state.range (0).
BENCHMARK (BM_ScriptParseCold)->Arg (1000)->Arg (10000)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_ScriptParseWarm)->Arg (1000)->Arg (10000)->Unit (benchmark::kMillisecond);
