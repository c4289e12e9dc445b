// Reading and rendering ChordPro text: a generated song of 1,000 lines and a file of one
// 10 MB line. The cost per character of both should be alike: reading and rendering are
// linear in the text, however long its lines are.
#include "app/AppSettings.h"
#include "chordpro/ChordProAST.h"
#include "chordpro/ChordProPageBuilder.h"
#include "chordpro/ChordProPageFolder.h"
#include "chordpro/ChordProPageView.h"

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

/** The lyrics viewer's page, without its window: a settings file and a temporary folder
    of the benchmark's own, and a page view that only takes note of the address. */
struct PageRendering : public vux::ChordProPageView
{
    PageRendering()
    {
        folder.createDirectory();
        ::setenv ("TMPDIR", folder.getFullPathName().toRawUTF8(), 1);
        ::setenv ("XDG_CONFIG_HOME", folder.getFullPathName().toRawUTF8(), 1);
        vux::AppSettings::openSettingsFile (properties, "settings");
        settings = std::make_unique<vux::AppSettings> (properties, juce::File());
        builder = std::make_unique<vux::ChordProPageBuilder> (*settings, *this);
    }

    ~PageRendering() override
    {
        builder.reset();
        settings.reset();
        properties.closeFiles();
        folder.deleteRecursively();
    }

    void goToURL (const juce::String& url) override  { lastURL = url; }
    void showTab (int) override                      {}

    const juce::File folder { juce::File::createTempFile ("chordprobench") };
    juce::ApplicationProperties properties;
    std::unique_ptr<vux::AppSettings> settings;
    std::unique_ptr<vux::ChordProPageBuilder> builder;
    juce::String lastURL;
};

/** What the viewer does for every page: parse the editor's text, build the HTML and write
    it to a new page file. */
void BM_ChordProRenderPage1000Lines (benchmark::State& state)
{
    PageRendering rendering;
    rendering.builder->codeDocument.replaceAllContent (generatedSong (1000));
    rendering.builder->css = "<style>\n.chord\n   {\n   color: red;\n   }\n\n</style>";
    int rendered = 0;

    for (auto _ : state)
    {
        rendering.builder->renderPage();

        // Keep the folder small, as the viewer's own run does over a show.
        if (++rendered % 200 == 0)
        {
            state.PauseTiming();
            vux::ChordProPageFolder::remove();
            state.ResumeTiming();
        }
    }

    benchmark::DoNotOptimize (rendering.lastURL);
}

/** The floor: reading the same text from a file and writing it to another with juce::File. */
void BM_ChordProPlainReadWrite1000Lines (benchmark::State& state)
{
    const auto folder = juce::File::createTempFile ("chordprofloor");
    folder.createDirectory();
    const auto source = folder.getChildFile ("song.pro");
    source.replaceWithText (generatedSong (1000));
    const auto target = folder.getChildFile ("copy.html");

    for (auto _ : state)
    {
        const auto text = source.loadFileAsString();
        benchmark::DoNotOptimize (target.replaceWithText (text));
    }

    folder.deleteRecursively();
}

} // namespace

BENCHMARK (BM_ChordProRenderPage1000Lines)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_ChordProPlainReadWrite1000Lines)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_ChordProSong1000Lines)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_ChordProOneLine10MB)->Unit (benchmark::kMillisecond);
