/*
 * Checks how ChordProPageBuilder rewrites chords in a song's text and commits the editor's text to
 * its file. A commit renders the page, then compares the text's hash with savedTextHash and writes
 * the file only if they differ, with Windows line ends. transposeText rewrites the text and ends
 * in such a commit. The fixture tests call load first so that the builder has a current file and a
 * hash to compare with.
 */
#include "chordpro/ChordProPageBuilder.h"
#include "chordpro/ChordProTextFile.h"
#include "ChordProTestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace vux
{
namespace
{
using test::readBytes;
using test::ScopedFolder;

TEST (ChordProTransposeText, ChordsInTheTextAreRewritten)
{
    // A shift of 0 still respells: C#m becomes Dbm with flats. Cb, Fb, E# and B# count as B, E, F
    // and C, so one semitone up gives C, F, Gb and Db. A bracket pairs with the next closing one,
    // so "[b[C]" is no chord and stays, as does an unclosed "[G". Every kind of line end comes out
    // as "\n".
    const std::tuple<int, bool, const char*, const char*> cases[] = {
        { 2, false, "x[Bb7]y [E]", "x[C7]y [Gb]" },
        { 2, true, "x[Bb7]y [E]", "x[C7]y [F#]" },
        { 0, false, "[C#m]", "[Dbm]" },
        { 0, true, "[Eb]", "[D#]" },
        { -1, true, "[C] [F#m/C#]", "[B] [Fm/C#]" },
        { 2, true, "[N.C.] [am] [] a[b[C]", "[N.C.] [am] [] a[b[C]" },
        { 2, true, "lone [ bracket", "lone [ bracket" },
        { 2, true, "[D]x [G", "[E]x [G" },
        { 2, true, "[ Am7 ]", "[Bm7 ]" },
        { 1, false, "[Cb] [Fb] [E#] [B#]", "[C] [F] [Gb] [Db]" },
        { 2, true, "[Fbmaj7]", "[F#maj7]" },
        { 1, true, "a\r\nb[C]\rc\n", "a\nb[C#]\nc\n" },
        { 5, true, "", "" },
    };

    for (const auto& [semitones, sharps, text, expected] : cases)
        EXPECT_EQ (ChordProPageBuilder::transposeChordText (text, semitones, sharps), juce::String (expected))
            << text << " by " << semitones;
}

// The hash starts at 0 and, for each character, multiplies by 101 and adds the character's code:
// "ab" gives 97 * 101 + 98 = 9895. The euro sign counts once as 8364, not as its three UTF-8
// bytes.
TEST (ChordProTransposeText, HashOfTheText)
{
    EXPECT_EQ (ChordProPageBuilder::hashText (""), 0);
    EXPECT_EQ (ChordProPageBuilder::hashText ("a"), 97);
    EXPECT_EQ (ChordProPageBuilder::hashText ("ab"), 97 * 101 + 98);
    EXPECT_EQ (ChordProPageBuilder::hashText (juce::String::fromUTF8 ("\xe2\x82\xac")), 8364);

    // It wraps around at 64 bits rather than overflowing.
    const auto longText = juce::String::repeatedString ("z", 100);
    // Unsigned, because overflow wraps by definition there, while in a signed integer it would be
    // undefined.
    juce::uint64 expected = 0;

    for (int i = 0; i < 100; ++i)
        expected = expected * 101 + 'z';

    EXPECT_EQ (ChordProPageBuilder::hashText (longText), (juce::int64) expected);
}

//==============================================================================
struct ChordProCommit : public test::PageBuilderFixture
{
    // Only a path until a test writes the file. It can be built here because the base class, which
    // holds the folder, is constructed first.
    juce::File song { lyrics / "Song.pro" };
};

TEST_F (ChordProCommit, ChangedTextIsSavedWithWindowsLineEnds)
{
    // The last argument keeps "\n" in the file; by default replaceWithText would write "\r\n" and
    // hide what the commit does to line ends.
    ASSERT_TRUE (song.replaceWithText ("[C]one\ntwo\n", false, false, "\n"));
    load (song);

    builder.codeDocument.replaceAllContent ("[C]one\ntwo\r\nthree\n");
    EXPECT_TRUE (builder.commitText().wasOk());

    EXPECT_EQ (readBytes (song), "[C]one\r\ntwo\r\nthree\r\n");
    // The hash is taken from the editor's text, not from the bytes on disk, whose line ends
    // differ.
    EXPECT_EQ (builder.savedTextHash, ChordProPageBuilder::hashText (builder.codeDocument.getAllContent()));
    EXPECT_EQ (builder.lastFile, song.getFullPathName());
    EXPECT_EQ (view.urls.size(), 1) << "the page is rendered first";

    // Nothing else in the folder: the temporary file was renamed over the song.
    EXPECT_EQ (lyrics.folder.getNumberOfChildFiles (juce::File::findFiles), 1);
}

TEST_F (ChordProCommit, UnchangedTextWritesNothing)
{
    ASSERT_TRUE (song.replaceWithText ("[C]la\n", false, false, "\n"));
    load (song);
    // An old date makes any write visible, even one that puts back the same bytes. juce::Time
    // counts months from 0, so this is 1 February.
    ASSERT_TRUE (song.setLastModificationTime (juce::Time (2001, 1, 1, 0, 0)));

    EXPECT_TRUE (builder.commitText().wasOk());
    EXPECT_EQ (readBytes (song), "[C]la\n");
    EXPECT_EQ (song.getLastModificationTime(), juce::Time (2001, 1, 1, 0, 0));
    EXPECT_TRUE (builder.lastFile.isEmpty());
}

TEST_F (ChordProCommit, EmptiedEditorWritesAnEmptyFile)
{
    ASSERT_TRUE (song.replaceWithText ("[C]la"));
    load (song);

    // An emptied editor is a change like any other: its hash is 0, which differs from the loaded
    // song's, so the file is written and not skipped.
    builder.codeDocument.replaceAllContent ("");
    EXPECT_TRUE (builder.commitText().wasOk());
    EXPECT_TRUE (song.existsAsFile());
    EXPECT_EQ (song.getSize(), 0);
    EXPECT_EQ (builder.savedTextHash, 0);
}

TEST_F (ChordProCommit, NothingIsSavedWithoutACurrentFile)
{
    builder.codeDocument.replaceAllContent ("typed");
    EXPECT_TRUE (builder.commitText().wasOk());
    EXPECT_EQ (lyrics.folder.getNumberOfChildFiles (juce::File::findFiles), 0);

    // The path is set by hand, without load, to a file that was never there.
    builder.currentFile = (lyrics / "gone.pro").getFullPathName();
    EXPECT_TRUE (builder.commitText().wasOk());
    EXPECT_FALSE ((lyrics / "gone.pro").exists()) << "a file that no longer exists is not made again";
    EXPECT_EQ (builder.savedTextHash, 0);
}

TEST_F (ChordProCommit, FailedSaveKeepsTheHashAndIsReported)
{
    ASSERT_TRUE (song.replaceWithText ("[C]la\n", false, false, "\n"));
    load (song);
    const auto loadedHash = builder.savedTextHash;
    // Renaming over a read-only file succeeds on Linux when the folder is writable, so the refusal
    // has to come from looking at the song's own permissions.
    ASSERT_TRUE (song.setReadOnly (true));

    builder.codeDocument.replaceAllContent ("[D]edited\n");
    const auto result = builder.commitText();

    EXPECT_TRUE (result.failed());
    EXPECT_TRUE (result.getErrorMessage().contains ("read-only")) << result.getErrorMessage();
    // The old hash has to survive a failed save. If it moved on, the next commit would take the
    // edited text for saved and write nothing.
    EXPECT_EQ (builder.savedTextHash, loadedHash);
    EXPECT_EQ (readBytes (song), "[C]la\n");
    EXPECT_EQ (lyrics.folder.getNumberOfChildFiles (juce::File::findFiles), 1) << "no temporary file is left";

    // The next commit tries again, and succeeds once the file may be written.
    ASSERT_TRUE (song.setReadOnly (false));
    EXPECT_TRUE (builder.commitText().wasOk());
    EXPECT_EQ (readBytes (song), "[D]edited\r\n");
    EXPECT_NE (builder.savedTextHash, loadedHash);
}

TEST_F (ChordProCommit, SavingKeepsPermissionsAndLinks)
{
    ScopedFolder elsewhere;
    const auto real = elsewhere / "real.pro";
    ASSERT_TRUE (real.replaceWithText ("[C]"));
    ASSERT_EQ (::chmod (real.getFullPathName().toRawUTF8(), 0640), 0);
    // The song's path becomes a link into another folder. Renaming a temporary file over the link
    // itself would replace it and leave the real file with its old text.
    ASSERT_TRUE (real.createSymbolicLink (song, true));

    load (song);
    builder.codeDocument.replaceAllContent ("[G]");
    ASSERT_TRUE (builder.commitText().wasOk());

    EXPECT_TRUE (song.isSymbolicLink()) << "the link stays a link";
    EXPECT_EQ (readBytes (real), "[G]");

    struct stat info {};
    ASSERT_EQ (::stat (real.getFullPathName().toRawUTF8(), &info), 0);
    // The mask drops the file type bits from st_mode and leaves the permissions.
    EXPECT_EQ (info.st_mode & 07777, 0640u);
}

TEST_F (ChordProCommit, TransposeTextShowsTheEditorThenCommits)
{
    ASSERT_TRUE (song.replaceWithText ("{t: Song}\n[Bb7]la [E]lo\n[N.C.]", false, false, "\n"));
    load (song);
    // Inserting and deleting one character leaves the text as it was but fills the undo history,
    // so the canUndo check below has something to detect.
    builder.codeDocument.newTransaction();
    builder.codeDocument.insertText (0, "x");
    builder.codeDocument.deleteSection (0, 1);

    EXPECT_TRUE (builder.transposeText (2, true).wasOk());

    EXPECT_EQ (builder.codeDocument.getAllContent(), "{t: Song}\n[C7]la [F#]lo\n[N.C.]");
    EXPECT_EQ (builder.chordPro.source, builder.codeDocument.getAllContent());
    EXPECT_FALSE (builder.codeDocument.getUndoManager().canUndo()) << "the editor loads the new text afresh";
    EXPECT_EQ (view.tabs, (std::vector<int> { ChordProPageBuilder::editTab, ChordProPageBuilder::viewTab }));
    // The line ends change on disk only, while the editor keeps "\n"; the last line has no line
    // end and gets none.
    EXPECT_EQ (readBytes (song), "{t: Song}\r\n[C7]la [F#]lo\r\n[N.C.]");
    EXPECT_NE (readBytes (builder.getPageFile()).find ("<span class=chord>C7&nbsp;F#&nbsp;</span>"), std::string::npos);
}

TEST_F (ChordProCommit, PageShowsTheViewerTransposeWithoutTouchingTheText)
{
    ASSERT_TRUE (song.replaceWithText ("[C]la", false, false, "\n"));
    load (song);
    // This shift belongs to the page alone: C is shown as A#, two semitones down, while the song's
    // text and hash stay the same and nothing is written.
    builder.transpose = -2;

    EXPECT_TRUE (builder.commitText().wasOk());
    EXPECT_NE (readBytes (builder.getPageFile()).find ("<span class=chord>A#&nbsp;</span>"), std::string::npos);
    EXPECT_EQ (readBytes (song), "[C]la");
    EXPECT_EQ (builder.transpose, -2);
}

// Only a "\n" without a "\r" before it gains one, so text that already has Windows line ends
// passes through unchanged. A lone "\r" is kept, even in front of a complete pair.
TEST (ChordProTextFile, LineEndsBecomeCrLf)
{
    const std::pair<const char*, const char*> cases[] = {
        { "a\nb", "a\r\nb" },
        { "a\r\nb", "a\r\nb" },
        { "a\rb", "a\rb" },
        { "\n\n", "\r\n\r\n" },
        { "\r\r\n", "\r\r\n" },
        { "", "" },
    };

    for (const auto& [text, expected] : cases)
        EXPECT_EQ (ChordProTextFile::withWindowsLineEnds (text), expected) << text;
}

} // namespace
} // namespace vux
