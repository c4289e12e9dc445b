// Songs from the ChordPro tools Debian ships (chordii and its a2crd) read through the reader,
// and files this program saves formatted by chordii.
#include "chordpro/ChordProPageBuilder.h"
#include "ChordProTestSupport.h"

#include <gtest/gtest.h>

namespace vux
{
namespace
{
using test::parseCapturingOutput;
using test::ScopedFolder;

const juce::File chordiiExamples ("/usr/share/doc/chordii/examples");

/** Runs a program with an argument vector; gives what it wrote to the chosen stream. */
juce::String run (const juce::StringArray& arguments, int streams)
{
    juce::ChildProcess process;

    // This text reaches the failure messages of the tests. It does not contain "directive", so if
    // chordii cannot start, the check on the broken song fails instead of the whole test passing
    // unnoticed.
    if (! process.start (arguments, streams))
        return "(could not start " + arguments[0] + ")";

    // The output is read to its end before waiting. A child that fills the pipe blocks until
    // someone reads it, so waiting first could use up the whole minute.
    const auto output = process.readAllProcessOutput();
    process.waitForProcessToFinish (60000);
    return output;
}

/** chordii's warnings (standard error) while it formats a file into PostScript. */
juce::String chordiiWarnings (const juce::File& song)
{
    // The PostScript itself goes to /dev/null, and only standard error is collected.
    return run ({ "chordii", "-o", "/dev/null", song.getFullPathName() }, juce::ChildProcess::wantStdErr);
}

// Name and value must both match exactly. An empty value matches directives that carry none, as
// with start_of_chorus below.
int countMeta (const ChordProAST& document, const juce::String& name, const juce::String& value)
{
    auto count = 0;

    for (const auto* line : document.lines)
        for (const auto* item : line->items)
            if (auto* meta = dynamic_cast<const MetaChunk*> (item))
                count += (meta->name == name && meta->value == value) ? 1 : 0;

    return count;
}

TEST (ChordProChordii, ExampleSongsReadWithoutErrors)
{
    const auto songs = chordiiExamples.findChildFiles (juce::File::findFiles, false, "*.cho");
    // With no songs the loop below would pass without reading anything, so the test stops here.
    ASSERT_FALSE (songs.isEmpty()) << "chordii's examples are missing: run scripts/setup";

    for (const auto& song : songs)
    {
        ChordProAST document;
        ASSERT_TRUE (document.setFile (song.getFullPathName()));
        ::testing::internal::CaptureStdout();
        // The parser reports errors on standard output, so nothing captured means nothing
        // reported.
        document.parse();
        EXPECT_EQ (::testing::internal::GetCapturedStdout(), "") << song.getFileName();
        EXPECT_GT (document.lines.size(), 10) << song.getFileName();
    }

    ChordProAST swingLow;
    ASSERT_TRUE (swingLow.setFile (chordiiExamples.getChildFile ("swing-low.cho").getFullPathName()));
    swingLow.parse();
    EXPECT_EQ (swingLow.title, "Swing Low Sweet Chariot");
    EXPECT_EQ (swingLow.subtitle, "Traditional");
    EXPECT_EQ (countMeta (swingLow, "comment", "Chorus"), 3);
    EXPECT_EQ (countMeta (swingLow, "start_of_chorus", ""), 1);
}

TEST (ChordProChordii, ChordsOverLyricsConvertedByA2crdRead)
{
    ScopedFolder folder;
    const auto text = folder / "song.txt";
    // The first two lines come back as title and subtitle. C stands over the H of "Hello", which
    // is why the converted text has "[C]Hello".
    ASSERT_TRUE (text.replaceWithText ("Morning Song\nby the band\n\n"
                                       "C        G\nHello there my friend\n"
                                       "Am      F     C/E\nSing along today\n", false, false, "\n"));

    const auto converted = run ({ "a2crd", text.getFullPathName() }, juce::ChildProcess::wantStdOut);
    ASSERT_TRUE (converted.contains ("[C]Hello")) << converted;

    ChordProAST document;
    EXPECT_EQ (parseCapturingOutput (document, converted), "");
    EXPECT_EQ (document.title, "Morning Song");
    EXPECT_EQ (document.subtitle, "by the band");

    juce::StringArray chords;

    // Collects the chords in reading order over all lines; the spaces that may follow a chord's
    // text are trimmed before comparing.
    for (const auto* line : document.lines)
        for (const auto* item : line->items)
            if (item->isChord())
                chords.add (item->getText().trimEnd());

    EXPECT_EQ (chords, juce::StringArray ({ "C", "G", "Am", "F", "C/E" }));
}

using ChordProChordiiSaving = test::PageBuilderFixture;

TEST_F (ChordProChordiiSaving, TransposedSongIsFormattedWithoutDirectiveWarnings)
{
    // The song mixes odd spellings (Fb, E#), a bracket that holds no chord ([N.C.]) and a lone
    // bracket before [Db/F].
    const auto song = lyrics / "Song.cho";
    ASSERT_TRUE (song.replaceWithText ("{title: Evening}\n{st: Ours}\n\n{soc}\n[Bb]Down the [Fbmaj7]road [E#]\n{eoc}\n"
                                       "{c: Slowly}\n[N.C.]spoken [ [Db/F]end\n", false, false, "\n"));

    // The check itself is real: chordii does warn about a broken directive.
    const auto broken = lyrics / "broken.cho";
    ASSERT_TRUE (broken.replaceWithText ("{title: x\n{frob: 1}\n"));
    EXPECT_TRUE (chordiiWarnings (broken).containsIgnoreCase ("directive")) << chordiiWarnings (broken);

    load (song);

    // Each round works on the text the previous one saved, so the shifts add up to 3 - 5 + 0 = -2.
    // The last round moves nothing but respells sharps as flats.
    for (const auto& [semitones, sharps] : { std::pair (3, false), std::pair (-5, true), std::pair (0, false) })
    {
        ASSERT_TRUE (builder.transposeText (semitones, sharps).wasOk());
        const auto saved = song.loadFileAsString();
        EXPECT_TRUE (saved.contains ("\r\n"));
        EXPECT_FALSE (chordiiWarnings (song).containsIgnoreCase ("directive")) << chordiiWarnings (song) << saved;
    }

    // Two semitones down, Bb gives Ab, Fb (sounding as E) gives D, and E# (sounding as F) gives
    // Eb. [Db/F] stays because the lone bracket before it opens a stretch of text that is no
    // chord.
    EXPECT_EQ (song.loadFileAsString(), "{title: Evening}\r\n{st: Ours}\r\n\r\n{soc}\r\n[Ab]Down the [Dmaj7]road [Eb]\r\n{eoc}\r\n"
                                         "{c: Slowly}\r\n[N.C.]spoken [ [Db/F]end\r\n");
}

} // namespace
} // namespace vux
