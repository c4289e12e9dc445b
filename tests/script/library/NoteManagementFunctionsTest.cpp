/*
 * Feeds notes to a script's note tracker and checks the chord name or note count that comes back.
 * Most cases are short script bodies run in a fresh script; the last test drives one script by
 * hand, as it compares two recognisers over the same tracker.
 */
#include "LibraryTestSupport.h"

// Counting held notes and naming the chords they make, with a recogniser's own dictionary.

namespace vux::test
{
namespace
{

// The set-up text runs before any note, so a changed dictionary is already in place when the name
// is looked up.
juce::String chordOf (std::initializer_list<int> notes, const char* setUp = "")
{
    juce::String body (setUp);

    for (int note : notes)
        body << " GotNoteOn(nt, " << note << ")";

    body << " s = FindChordName(cr, nt)";
    return evaluate ({ "var nt : NoteTracker\nvar cr : ChordRecognizer\nvar s : String", body.toRawUTF8(), "s", "" });
}

TEST (NoteManagementFunctions, ChordsAreNamedFromTheLowestHeldNote)
{
    EXPECT_EQ (chordOf ({ 60, 64, 67 }), "C Major");
    // The notes of a C major chord, but counted from 64 the intervals are 0, 3 and 8, which have
    // their own name.
    EXPECT_EQ (chordOf ({ 64, 67, 72 }), "E Min 6th");
    EXPECT_EQ (chordOf ({ 67, 72 }), "C Perfect 5");
    // The root can be the upper note: one semitone, 71 to 72, is read as C with its major seventh
    // below.
    EXPECT_EQ (chordOf ({ 71, 72 }), "C No3rd Maj7th");
    EXPECT_EQ (chordOf ({ 61 }), "C# ");
    // Intervals 0, 1, 2 and 6 match no entry, so just the root and a space remain.
    EXPECT_EQ (chordOf ({ 64, 65, 66, 70 }), "E ");
    EXPECT_EQ (chordOf ({}), "");
    EXPECT_EQ (chordOf ({ 126, 127 }), "G No3rd Maj7th");
    // 74 lies 14 above 60 and is not folded into the octave.
    EXPECT_EQ (chordOf ({ 60, 64, 67, 71, 74 }, "AddChordInterval(cr, [0, 4, 7, 11, 14], \"Maj9\")"), "C Maj9");
    EXPECT_EQ (chordOf ({ 60, 64, 67 }, "RemoveChordInterval(cr, [0, 4, 7])"), "C ");
    EXPECT_EQ (chordOf ({ 60, 62 }, "RemoveChordInterval(cr, [0, 1, 2])"), "C No3rd 7th");
}

TEST (NoteManagementFunctions, TrackersCountNotesUpAndDownNeverBelowNothing)
{
    const char* const declarations = "var nt : NoteTracker\nvar r : Integer";
    // A release of a note that is not held must not go below zero, or the next note on would count
    // 0 instead of 1. Notes outside 0 to 127 are ignored, and a note on with velocity 0 counts as
    // a release.
    const ScriptCase cases[] = {
        { declarations, "GotNoteOn(nt, 60) GotNoteOn(nt, 60) GotNoteOff(nt, 60) r = NoteOnCount(nt)", "r", "1" },
        { declarations, "GotNoteOn(nt, 60) GotNoteOn(nt, 60) GotNoteOff(nt, 60) GotNoteOff(nt, 60) r = NoteOnCount(nt)", "r", "0" },
        { declarations, "GotNoteOff(nt, 61) GotNoteOn(nt, 61) r = NoteOnCount(nt)", "r", "1" },
        { declarations, "GotNoteOn(nt, 128) GotNoteOn(nt, -1) r = NoteOnCount(nt)", "r", "0" },
        { declarations, "GotNote(nt, MakeNoteMessage(60, 100)) GotNote(nt, MakeNoteMessage(60, 0)) r = NoteOnCount(nt)", "r", "0" },
        { declarations, "GotNote(nt, MakeNoteMessage(60, 100)) GotNote(nt, ReinterpretAsNoteOffMessage(MakeNoteMessage(60, 64))) r = NoteOnCount(nt)", "r", "0" },
        { declarations, "GotNoteOn(nt, 60) GotNoteOn(nt, 64) GotNoteOn(nt, 67) ClearNoteTracker(nt) r = NoteOnCount(nt)", "r", "0" },
    };

    expectCases (cases);
}

TEST (NoteManagementFunctions, EachRecogniserKeepsItsOwnDictionary)
{
    LibraryScript script ("var nt : NoteTracker\nvar mine : ChordRecognizer\nvar theirs : ChordRecognizer\nvar a : String\nvar b : String\n"
                          "Function main() RemoveChordInterval(mine, [0, 4, 7]) GotNoteOn(nt, 60) GotNoteOn(nt, 64) GotNoteOn(nt, 67) "
                          "a = FindChordName(mine, nt) b = FindChordName(theirs, nt) End");
    script.call ("main");
    EXPECT_EQ (script.valueOf ("a"), "C ");
    EXPECT_EQ (script.valueOf ("b"), "C Major");
}

} // namespace
} // namespace vux::test
