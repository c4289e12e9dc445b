// Reading and rendering ChordPro text: a generated song of 1,000 lines and a file of one
// 10 MB line. The cost per character of both should be alike: reading and rendering are
// linear in the text, however long its lines are.
#include "chordpro/ChordProAST.h"
#include "chordpro/ChordProPageBuilder.h"

#include <benchmark/benchmark.h>

namespace
{

const char* const lyricLines[] = {
    "Swing [D]low, sweet [G]chari[D]ot,",
    "Comin' for to carry me [A7]home.",
    "[Bb]Down by the [F#m/C#]river where the [Eb]water runs [C]slow",
    "Nothing but words on this line, and a few more words to fill it",
};

/** A song of the given number of lines: title, chorus blocks, comments and lyrics with chords. */
juce::String generatedSong (int lineCount)
{
    juce::StringArray lines { "{title: Generated Song}", "{subtitle: Benchmark}" };

    for (int i = 0; lines.size() < lineCount; ++i)
    {
        if (i % 12 == 0)
            lines.add ("{soc}");
        else if (i % 12 == 5)
            lines.add ("{eoc}");
        else if (i % 12 == 8)
            lines.add ("{c: Verse " + juce::String (i / 12 + 1) + "}");
        else if (i % 12 == 9)
            lines.add ({});
        else
            lines.add (lyricLines[i % 4]);
    }

    return lines.joinIntoString ("\n") + "\n";
}

/** One line of about ten megabytes, made of the same lyrics and chords. */
juce::String oneLongLine()
{
    juce::String unit;

    for (const auto* line : lyricLines)
        unit << line << " ";

    return juce::String::repeatedString (unit, (10 << 20) / unit.length());
}

void parseAndRender (benchmark::State& state, const juce::String& text)
{
    const auto css = juce::String ("<style>\n.chord\n   {\n   color: red;\n   }\n\n</style>");
    const auto characters = text.length();

    for (auto _ : state)
    {
        vux::ChordProAST document;
        document.source = text;
        document.transpose = 2;
        document.parse();
        benchmark::DoNotOptimize (vux::ChordProPageBuilder::makePage (css, vux::ChordProPageBuilder::makeBody (document)));
    }

    state.SetBytesProcessed ((int64_t) state.iterations() * text.getNumBytesAsUTF8());
    state.counters["characters"] = (double) characters;
    state.counters["time_per_character"] = benchmark::Counter ((double) characters,
                                                               benchmark::Counter::kIsIterationInvariantRate
                                                                   | benchmark::Counter::kInvert);
}

void BM_ChordProSong1000Lines (benchmark::State& state)
{
    parseAndRender (state, generatedSong (1000));
}

void BM_ChordProOneLine10MB (benchmark::State& state)
{
    parseAndRender (state, oneLongLine());
}

} // namespace

BENCHMARK (BM_ChordProSong1000Lines)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_ChordProOneLine10MB)->Unit (benchmark::kMillisecond);
