/*
 * Pins how ChordPro text becomes lines of items. A test gives a ChordProAST its source and
 * transpose amount, parse fills lines, title and subtitle, and describeLines turns the result into
 * strings that can be compared with a table. Table entries get a document each, so nothing carries
 * over; where a test reuses one, it does so to see what parse, setFile or clear leave behind.
 * Loading is a step of its own: setFile replaces only the source, and parse has to follow before
 * the lines match it.
 */
#include "chordpro/ChordProAST.h"
#include "ChordProTestSupport.h"
#include "support/HostileFiles.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

namespace vux
{
namespace
{
using test::describeLines;
using test::Lines;
using test::parseCapturingOutput;

struct ReaderCase
{
    const char* source;
    // Written as describeLines prints them: lyrics stand in single quotes, chords stand bare with
    // their padding. One empty inner list is one empty line, which differs from no lines at all.
    Lines lines;
    const char* title = "";
    const char* subtitle = "";
};

TEST (ChordProReader, LinesItemsTitleAndSubtitle)
{
    // CR LF, CR CR and LF CR each end one line, while LF LF ends two. A title or subtitle takes
    // the rest of its line with it, line feed included: "before {title: T} after" and "next"
    // become a single line without "after". Other directives stay in the line as items. When an
    // image attribute is repeated, the last value counts.
    const ReaderCase cases[] = {
        { "", { {} } },
        { "Hello\n", { { "'Hello'" }, {} } },
        { "a\r\nb", { { "'a'" }, { "'b'" } } },
        { "a\r\rb", { { "'a'" }, { "'b'" } } },
        { "a\n\rb\n\nc", { { "'a'" }, { "'b'" }, {}, { "'c'" } } },
        { "{title: My Song}\n{st: Live}\n[C]la", { { "C ", "'la'" } }, "My Song", "Live" },
        { "{Title  :  \"  Quoted  \"}", { {} }, "Quoted" },
        { "{t:'single'}x", { {} }, "single" },
        { "before {title: T} after\nnext", { { "'before '", "'next'" } }, "T" },
        { "[C]Hello [G]world", { { "C ", "'Hello '", "G ", "'world'" } } },
        { "[C][G]", { { "C ", "G " } } },
        { "[C]   [G]x", { { "C   ", "G ", "'x'" } } },
        { "[ Am ]", { { "Am " } } },
        { "[]", { { " " } } },
        { "a\tb", { { "'a\tb'" } } },
        { "{comment: Softly}", { { "{comment=Softly}" } } },
        { "{c:Chorus}{ci: x}", { { "{comment=Chorus}", "{ci=x}" } } },
        { "{soc}\n[D]la\n{eoc}", { { "soc" }, { "D ", "'la'" }, { "eoc" } } },
        { "{start_of_chorus}", { { "{start_of_chorus=}" } } },
        { "{include: /x/y.html}", { { "include /x/y.html" } } },
        { "{image: \"a.png\" width=\"100\"}", { { "img a.png width=100" } } },
        { "{image: a.png width=100}", { { "img a.png width=100" } } },
        { "{image: 'b.png' width='1' width='2' height=\"3\"}", { { "img b.png height=3 width=2" } } },
    };

    for (const auto& c : cases)
    {
        ChordProAST document;
        const auto output = parseCapturingOutput (document, juce::CharPointer_UTF8 (c.source));

        EXPECT_EQ (describeLines (document), c.lines) << c.source;
        EXPECT_EQ (document.title, juce::String (c.title)) << c.source;
        EXPECT_EQ (document.subtitle, juce::String (c.subtitle)) << c.source;
        EXPECT_EQ (output, "") << c.source;
    }
}

TEST (ChordProReader, UnquotedImageValueRunsToTheBrace)
{
    ChordProAST document;
    parseCapturingOutput (document, "{image: a.png width=100}");

    const auto* image = dynamic_cast<const ImageChunk*> (document.lines[0]->items[0]);
    ASSERT_NE (image, nullptr);
    // Without quotes nothing marks where the name ends, so the width becomes part of src and no
    // attribute is found.
    EXPECT_EQ (image->src, "a.png width=100");
    EXPECT_TRUE (image->attributes.empty());
}

TEST (ChordProReader, ChordsAreTransposedWhileRead)
{
    // Amounts wrap at 12, so 13 acts as 1 and -13 as -1. Flats are read but results are written
    // with sharps: Fb is 4, plus 2 is 6, F#. An amount of 0 leaves the spelling alone, so Db stays
    // Db. Names that do not start with a capital A to G, such as "am" and "N.C.", pass unchanged.
    const std::tuple<int, const char*, const char*> cases[] = {
        { 2, "[A]", "B " },
        { 2, "[Bb7]", "C7 " },
        { 2, "[F#m/C#]", "G#m/C# " },
        { 2, "[N.C.]", "N.C. " },
        { 2, "[am]", "am " },
        { 2, "[Fbmaj7]", "F#maj7 " },    // Fb is E
        { 1, "[Cb]", "C " },             // Cb is B
        { 1, "[E#m]", "F#m " },          // E# is F
        { 1, "[B#]", "C# " },            // B# is C
        { 11, "[C]", "B " },
        { 13, "[C]", "C# " },
        { -1, "[C]", "B " },
        { -13, "[C]", "B " },
        { 0, "[Db]", "Db " },
        { 3, "[\tG]", "A# " },
    };

    for (const auto& [transpose, source, chord] : cases)
    {
        ChordProAST document;
        parseCapturingOutput (document, source, transpose);
        EXPECT_EQ (describeLines (document), Lines ({ { chord } })) << source << " by " << transpose;
    }

    ChordProAST document;
    parseCapturingOutput (document, "[C]", -1);
    EXPECT_EQ (document.transpose, 11) << "a negative amount is kept as its positive equivalent";
}

TEST (ChordProReader, ReadingErrorsKeepWhatWasReadBefore)
{
    // Only finished lines survive an error: "one" was closed by its line feed, but the "la "
    // before an open chord is lost with its line. The codes are characters, 121 being the y met
    // where a closing brace was due. Quoted strings may not run over a line end.
    const std::tuple<const char*, const char*, Lines> cases[] = {
        { "one\n{x y}\nthree", "Expected '125' but saw '121'\n", { { "'one'" } } },
        { "la [C", "Unterminated chord", {} },
        { "{title: \"cut\nx\"}", "Unterminated string", {} },
        { "{c: 'open}", "Unterminated string", {} },
        { "{title: never closed", "Expected '125' but saw '0'\n", {} },
    };

    for (const auto& [source, message, lines] : cases)
    {
        ChordProAST document;
        const auto output = parseCapturingOutput (document, source);

        // The printed text adds a line feed of its own, so messages that already end in one are
        // followed by an empty line.
        EXPECT_EQ (output, "ChordProParse Exception: " + std::string (message) + "\n") << source;
        EXPECT_EQ (document.getParseError(), juce::String (message)) << source;
        EXPECT_EQ (describeLines (document), lines) << source;
    }

    ChordProAST document;
    // Title and subtitle are stored as soon as they are read, so a later error does not take them
    // away.
    parseCapturingOutput (document, "{title: Kept}\n{st: Also}\n{bad");
    EXPECT_EQ (document.title, "Kept");
    EXPECT_EQ (document.subtitle, "Also");

    // Reuses the failed document on purpose: its error and old title must not show up in the new
    // result.
    parseCapturingOutput (document, "fine");
    EXPECT_EQ (describeLines (document), Lines ({ { "'fine'" } })) << "the next parse starts afresh";
    EXPECT_TRUE (document.getParseError().isEmpty());
    EXPECT_TRUE (document.title.isEmpty());
}

TEST (ChordProReader, SetFileReadsAWholeFileWithoutParsing)
{
    test::ScopedFolder folder;
    const auto file = folder / "Song.cho";
    ASSERT_TRUE (file.replaceWithText (juce::String::fromUTF8 ("{t:Caf\xc3\xa9}\r\n[G]la")));

    ChordProAST document;
    // A marker that shows whether a refused file touches the source.
    document.source = "kept";

    EXPECT_FALSE (document.setFile (""));
    EXPECT_FALSE (document.setFile ((folder / "missing.cho").getFullPathName()));
    EXPECT_FALSE (document.setFile (folder.folder.getFullPathName())) << "a folder is no file";
    EXPECT_EQ (document.source, "kept");
    EXPECT_TRUE (document.lines.isEmpty());

    // From here the marker is gone, yet the lines stay empty until parse is called.
    ASSERT_TRUE (document.setFile (file.getFullPathName()));
    EXPECT_TRUE (document.lines.isEmpty()) << "setFile does not parse";

    document.parse();
    EXPECT_EQ (document.title, juce::String::fromUTF8 ("Caf\xc3\xa9"));
    EXPECT_EQ (describeLines (document), Lines ({ { "G ", "'la'" } }));

    // Bytes that are not UTF-8 are read as the program reads any text file, not dropped.
    const char latin1[] = "Caf\xe9 [C]x";
    // The size leaves out the NUL that ends the literal. Byte E9 followed by a space is not valid
    // UTF-8, so the text has to be read another way, in which E9 is the letter é.
    ASSERT_TRUE (file.replaceWithData (latin1, sizeof (latin1) - 1));
    ASSERT_TRUE (document.setFile (file.getFullPathName()));
    document.parse();
    EXPECT_EQ (describeLines (document), Lines ({ { juce::String::fromUTF8 ("'Caf\xc3\xa9 '").toStdString(), "C ", "'x'" } }));
}

TEST (ChordProReader, AFolderOrANamedPipeIsRefusedWithoutWaiting)
{
    test::ScopedFolder folder;
    // Opening a named pipe for reading normally waits until someone opens it for writing. A reader
    // that did not look at the kind of file first would hang the viewer.
    const auto refused = test::makeFolderAndPipe (folder.folder, ".cho");
    ChordProAST document;
    document.source = "kept";

    for (const auto& [target, expected] : refused)
    {
        // A new capture for each target, so the message found below belongs to this one.
        test::LogCapture log;
        const auto path = target.getFullPathName();
        EXPECT_FALSE (test::returnsWithoutBlocking<bool> ([&] { return document.setFile (path); }, test::pipeOf (refused)));
        EXPECT_TRUE (log.getLines().contains ("ChordPro: " + expected)) << log.getLines().joinIntoString ("\n");
        EXPECT_EQ (document.source, "kept");
    }
}

TEST (ChordProReader, ClearKeepsThePageBody)
{
    ChordProAST document;
    parseCapturingOutput (document, "{title: T}\nla");
    // Set by hand, as parsing alone builds no page. It must outlive clear, which empties the lines
    // and the title.
    document.html = "<br/>";

    document.clear();
    EXPECT_TRUE (document.lines.isEmpty());
    EXPECT_TRUE (document.title.isEmpty());
    EXPECT_EQ (document.html, "<br/>");
}

} // namespace
} // namespace vux
