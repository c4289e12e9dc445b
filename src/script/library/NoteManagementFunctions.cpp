/*
 * Connects script calls to three kinds of script object: a note tracker, a chord recogniser and an
 * auto-sustainer. Each function pops its arguments in reverse order, the object last, and passes
 * the rest to a method of that object; the state lives in the objects and none is kept here.
 * Naming a chord is the one task with logic of its own: it reads the held notes from a tracker,
 * turns them into intervals and looks these up in a recogniser.
 */
#include "script/library/NoteManagementFunctions.h"

#include "script/library/ScriptArguments.h"
#include "script/runtime/AutoSustainer.h"
#include "script/runtime/ChordRecognizer.h"
#include "script/runtime/NoteTracker.h"

namespace vux
{

namespace
{
    using namespace ScriptArguments;

    // The name and the intervals are popped into locals first, because the recogniser lies beneath
    // them on the stack. Popping inside the call's argument list would leave the order to the
    // compiler.
    void addChordInterval (RuntimeEngine& engine)
    {
        const auto name = getText (engine.popString());
        const auto intervals = getIntegers (popArrayOf<int> (engine));
        popObject<ChordRecognizer> (engine).AddChordInterval (intervals, name, 0);
    }

    void removeChordInterval (RuntimeEngine& engine)
    {
        const auto intervals = getIntegers (popArrayOf<int> (engine));
        auto& chords = popObject<ChordRecognizer> (engine);
        // The lookup gives a negative index when no definition has these intervals. Removing an
        // unknown chord therefore changes nothing and reports nothing.
        const int index = chords.IndexOfIntervals (intervals);

        if (index >= 0)
            chords.removeDefinition (index);
    }

    void autoSustainerRespectParameters (RuntimeEngine& engine)
    {
        const bool respect = popBoolean (engine);
        popObject<AutoSustainer> (engine).setRespectParameters (respect);
    }

    // The message must come off before the sustainer, which was pushed first.
    void autoSustainerPlay (RuntimeEngine& engine)
    {
        const auto message = engine.popMidiMessage();
        popObject<AutoSustainer> (engine).Play (message);
    }

    void autoSustainerStop (RuntimeEngine& engine)
    {
        popObject<AutoSustainer> (engine).Stop();
    }

    // Builds the text "root name, space, chord name" from the notes held now. Notes 60, 64 and 67
    // give the intervals 0, 4 and 7; if the recogniser knows these as a chord with root offset 0,
    // the root is 60, and 60 % 12 = 0 picks "C".
    juce::String describeChord (const NoteTracker& tracker, const ChordRecognizer& chords)
    {
        static const char* const noteNames[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };

        juce::Array<int> intervals;
        // Stays at -1 until a held note is found. No MIDI note is negative, so the value also
        // serves as the test for "nothing held" after the loop.
        int lowestHeld = -1;

        // The bounds are clamped to the MIDI range 0 to 127, whatever the tracker reports as its
        // lowest and highest note.
        for (int n = juce::jmax (0, tracker.getLowest()); n <= juce::jmin (127, tracker.getHighest()); ++n)
        {
            // Notes between the lowest and the highest need not be held themselves, so each one's
            // count is checked.
            if (tracker.getCount (n) <= 0)
                continue;

            // The loop runs upwards, so the first held note is the bass, and its own interval is
            // 0. The list handed to the lookup is thus ascending, starts with 0 and has no
            // duplicates.
            if (lowestHeld < 0)
                lowestHeld = n;

            intervals.add (n - lowestHeld);
        }

        // With nothing held there is no root to name, nor a chord.
        if (lowestHeld < 0)
            return {};

        const int index = chords.IndexOfIntervals (intervals);
        // The index must be tested before the definition is fetched, as a negative one stands for
        // an unknown chord. In that case the bass note is taken as the root and the chord name
        // stays empty.
        const auto* chord = index >= 0 ? &chords.getDefinition (index) : nullptr;
        // The offset lets an inversion name its true root. With 64, 67 and 72 held the intervals
        // are 0, 3 and 8; a definition with offset 8 gives 64 + 8 = 72, again "C".
        const int root = lowestHeld + (chord != nullptr ? chord->rootOffset : 0);
        // An offset can carry the root past the top of the MIDI range, as 120 + 8 = 128 does; the
        // root name is then left empty.
        const juce::String rootName = root <= 127 ? noteNames[root % 12] : "";

        // The space is added in every case, so an unknown chord over C gives "C " with a trailing
        // space.
        return rootName + " " + (chord != nullptr ? chord->name : juce::String());
    }

    // The tracker is the second argument and so is popped first. Both objects are only read.
    void findChordName (RuntimeEngine& engine)
    {
        const auto& tracker = popObject<NoteTracker> (engine);
        const auto& chords = popObject<ChordRecognizer> (engine);
        engine.PushString (describeChord (tracker, chords));
    }

    // Takes a whole message and leaves it to the tracker to tell what it means, whereas gotNoteOn
    // and gotNoteOff take a bare note number and the caller decides.
    void gotNote (RuntimeEngine& engine)
    {
        const auto message = engine.popMidiMessage();
        popObject<NoteTracker> (engine).track (message);
    }

    void gotNoteOn (RuntimeEngine& engine)
    {
        const int note = engine.popInt();
        popObject<NoteTracker> (engine).noteOn (note);
    }

    void gotNoteOff (RuntimeEngine& engine)
    {
        const int note = engine.popInt();
        popObject<NoteTracker> (engine).noteOff (note);
    }

    void noteOnCount (RuntimeEngine& engine)
    {
        engine.pushInt (popObject<NoteTracker> (engine).getHeldCount());
    }

    void clearNoteTracker (RuntimeEngine& engine)
    {
        popObject<NoteTracker> (engine).clear();
    }
} // namespace

const SystemFunctionTable& NoteManagementFunctions::getTable()
{
    // In each entry the parameters of the signature must stand in the reverse of the order in
    // which its function pops them. A change to one side needs the same change to the other.
    static const SystemFunctionTable table {
        { "AddChordInterval", "function AddChordInterval(cr : ChordRecognizer, interval : integer array, chordName : string) system",
          "(<cr : ChordRecognizer>, <interval : integer array>, <chordName : string>)",
          "Add a user defined chord interval to the chord dictionary", addChordInterval, "Note Management" },
        { "RemoveChordInterval", "function RemoveChordInterval(cr : ChordRecognizer, interval : integer array) system",
          "(<cr : ChordRecognizer>, <interval : integer array>)",
          "Remove a chord interval from the chord dictionary", removeChordInterval, "Note Management" },
        { "AutoSustainer_RespectParameters", "function AutoSustainer_RespectParameters(sustainer : AutoSustainer, respect : boolean) system",
          "(<sustainer : AutoSustainer>, <respect : boolean>)",
          "Indicate whether notes should respect MidiInBlock parameters", autoSustainerRespectParameters, "Note Management" },
        { "AutoSustainer_Play", "function AutoSustainer_Play(sustainer : AutoSustainer, m : NoteMessage) system",
          "(<sustainer : AutoSustainer>, <m : NoteMessage>)",
          "Play and possibly sustain an incoming note message through the AutoSustainer", autoSustainerPlay, "Note Management" },
        { "AutoSustainer_Stop", "function AutoSustainer_Stop(sustainer : AutoSustainer) system",
          "(<sustainer : AutoSustainer>)",
          "Stop all pending notes", autoSustainerStop, "Note Management" },
        { "FindChordName", "function FindChordName(cr : ChordRecognizer, nt : NoteTracker) returns String system",
          "(<cr : ChordRecognizer>, <nt : NoteTracker>)",
          "Given a note tracker with pending notes - get the string name of the chord", findChordName, "Note Management" },
        { "GotNote", "function GotNote(nt : NoteTracker, note : NoteMessage) system",
          "(<nt : NoteTracker>, <note : NoteMessage>)",
          "Track status of an incoming note", gotNote, "Note Management" },
        { "GotNoteOn", "function GotNoteOn(nt : NoteTracker, note : integer) system",
          "(<nt : NoteTracker>, <note : integer>)",
          "Remember that a note was played", gotNoteOn, "Note Management" },
        { "GotNoteOff", "function GotNoteOff(nt : NoteTracker, note : integer) system",
          "(<nt : NoteTracker>, <note : integer>)",
          "Remember that a note was released", gotNoteOff, "Note Management" },
        { "NoteOnCount", "function NoteOnCount(nt : NoteTracker) returns integer system",
          "(<nt : NoteTracker>)",
          "Count number of notes still being played", noteOnCount, "Note Management" },
        { "ClearNoteTracker", "function ClearNoteTracker(nt : NoteTracker) system",
          "(<nt : NoteTracker>)",
          "Reinitializes the note tracker although it is generally not necessary", clearNoteTracker, "Note Management" },
    };

    return table;
}

} // namespace vux
