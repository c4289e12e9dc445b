/*
 * Runs the objects a script can hold, first directly and then through a compiled script. Pooled
 * pointers own the objects, so the end of a scope releases them, and several tests check what that
 * release does. A recording target stands in for the MIDI side and keeps each message as hex text,
 * which lets a test compare bytes, order and route at once. The widget finder and the user
 * settings are shared by the whole process, so the tests that change them put them back at their
 * end.
 */
#include "ScriptHostTestSupport.h"
#include "support/ProcessTable.h"

#include "script/runtime/AutoSustainer.h"
#include "script/runtime/ChordRecognizer.h"
#include "script/runtime/ExternalApplicationManager.h"
#include "script/runtime/ExternalWidget.h"
#include "script/runtime/MidiSequence.h"
#include "script/runtime/NoteTracker.h"
#include "script/runtime/OSCMessageContainer.h"
#include "script/runtime/ScriptMidiTarget.h"
#include "script/runtime/SysexManager.h"

#include "app/AppSettings.h"
#include "support/MessageLoop.h"

#include <algorithm>
#include <thread>

#include <unistd.h>

// The objects scripts hold: MIDI note bookkeeping, chord shapes, SysEx, widgets of other
// rackspaces, external programs and OSC messages, and the factories that make them by name.

namespace vux::test
{
namespace
{

/** Stands where a MIDI IN block will: records what reaches it and by which way. */
struct RecordingTarget : ScriptMidiTarget
{
    void injectMidiMessage (const juce::MidiMessage& m) override { sent.add ("inject " + describe (m)); }
    void processThroughBlock (const juce::MidiMessage& m) override { sent.add ("block " + describe (m)); }

    static juce::String describe (const juce::MidiMessage& m)
    {
        // Group size 0 leaves out the spaces between bytes: a note-on of note 60 on channel 1 with
        // velocity 0 reads "903c00".
        return juce::String::toHexString (m.getRawData(), m.getRawDataSize(), 0);
    }

    // Kept in order of arrival, so comparing the list also checks the order of sending.
    juce::StringArray sent;
};

// Deleter for the pointers below. The objects come from create(), so they have to go back through
// release() and not through delete.
template <typename T>
struct Released
{
    void operator() (T* object) const noexcept { VXSRTBaseObject::release (object); }
};

template <typename T>
using Pooled = std::unique_ptr<T, Released<T>>;

// Takes over the object that create() returns; the caller must not release it again.
template <typename T>
Pooled<T> make() { return Pooled<T> (T::create()); }

TEST (NoteTrackerTest, CountsNotesAndReleasesEachOutstandingNoteOnOnce)
{
    auto tracker = make<NoteTracker>();
    RecordingTarget target;

    tracker->track (juce::MidiMessage::noteOn (1, 60, (uint8_t) 100));
    tracker->track (juce::MidiMessage::noteOn (1, 60, (uint8_t) 90));
    tracker->track (juce::MidiMessage::noteOn (1, 64, (uint8_t) 90));
    tracker->track (juce::MidiMessage::noteOff (1, 70));   // never played: stays at 0
    tracker->track (juce::MidiMessage::controllerEvent (1, 64, 0)); // a controller counts as a note-off of 64

    EXPECT_EQ (tracker->getCount (70), 0);
    EXPECT_EQ (tracker->getCount (60), 2);
    // Counts note numbers that still sound, not note-ons: 60 is held twice but adds 1, and 64 is
    // back at 0.
    EXPECT_EQ (tracker->ToString(), "NoteTracker: NotesPendingCount = 1");

    tracker->StopAll (target, false);
    // Two note-ons of 60 need two releases, each sent as a note-on with velocity 0. The false
    // passed to StopAll chooses the inject route.
    EXPECT_EQ (target.sent.joinIntoString (" | "), juce::StringArray ({ "inject 903c00", "inject 903c00" }).joinIntoString (" | "));
    EXPECT_EQ (tracker->ToString(), "NoteTracker: NotesPendingCount = 0");
    // No note is pending, and 128 says so, being one above the highest MIDI note, 127.
    EXPECT_EQ (tracker->getLowest(), 128);
}

TEST (NoteTrackerTest, ReleasesEachNoteOnTheChannelItWasCountedOn)
{
    auto tracker = make<NoteTracker>();
    RecordingTarget target;

    tracker->track (juce::MidiMessage::noteOn (5, 60, (uint8_t) 100));
    tracker->track (juce::MidiMessage::noteOn (16, 60, (uint8_t) 100));
    tracker->track (juce::MidiMessage::noteOn (5, 62, (uint8_t) 100));
    tracker->noteOn (64);              // a bare note number counts on channel 1
    tracker->noteOn (64, 0);           // channels outside 1..16 are limited
    tracker->noteOn (65, 20);
    tracker->track (juce::MidiMessage::noteOff (5, 62));
    tracker->noteOff (60, 3);          // channel 3 holds none: one of another channel goes

    EXPECT_EQ (tracker->getCount (60), 1);
    // Either channel may have given up its note, so only the sum is checked here.
    EXPECT_EQ (tracker->getCount (60, 5) + tracker->getCount (60, 16), 1);

    tracker->StopAll (target, true);
    // Releases go out by rising note number. Note 60 is left on channel 16 (9f), the two 64s were
    // both counted on channel 1 (90), and 65 asked for channel 20 and was limited to 16. Note 62
    // was already released, so nothing is sent for it.
    EXPECT_EQ (target.sent, juce::StringArray ({ "block 9f3c00", "block 904000", "block 904000", "block 9f4100" }));
    EXPECT_EQ (tracker->getCount (60), 0);
}

TEST (AutoSustainerTest, TheFirstKeyOfANewChordReleasesWhatStillSounds)
{
    auto sustainer = make<AutoSustainer>();
    RecordingTarget target;
    sustainer->setTarget (&target);

    // Each key is passed on at once, so the three sounds start before any release is looked at.
    for (int note : { 60, 64, 67 })
        sustainer->Play (juce::MidiMessage::noteOn (2, note, (uint8_t) 100));

    sustainer->Play (juce::MidiMessage::noteOn (2, 62, (uint8_t) 0)); // velocity 0 is a note-off: never passed on
    // Letting go of the keys sends nothing and the chord sounds on. Only with all three up does
    // the next note-on count as a new chord: it first ends 60, 64 and 67 on channel 2 (status 91),
    // then plays 62 on channel 5 (status 94).
    for (int note : { 60, 64, 67 })
        sustainer->Play (juce::MidiMessage::noteOff (2, note));

    sustainer->Play (juce::MidiMessage::controllerEvent (2, 64, 127)); // neither played nor sent
    sustainer->Play (juce::MidiMessage::noteOn (5, 62, (uint8_t) 80));

    // The chord ends on the channel it sounds on, whatever channel the next key comes on.
    EXPECT_EQ (target.sent.joinIntoString (" | "), juce::StringArray ({ "inject 913c64", "inject 914064", "inject 914364",
                                                 "inject 913c00", "inject 914000", "inject 914300", "inject 943e50" }).joinIntoString (" | "));
}

TEST (AutoSustainerTest, ReleasingTheObjectReleasesItsSoundingNotes)
{
    // Declared outside the inner scope because the sustainer still sends to it while being
    // released.
    RecordingTarget target;

    {
        auto sustainer = make<AutoSustainer>();
        sustainer->setTarget (&target);
        // Makes the sustainer send through processThroughBlock, which is why the expected entries
        // start with "block".
        sustainer->setRespectParameters (true);
        sustainer->Play (juce::MidiMessage::noteOn (1, 48, (uint8_t) 100));
        sustainer->Play (juce::MidiMessage::noteOff (1, 48));
    }

    // The note-off played above sent nothing. The second entry, the release of note 48 (hex 30),
    // comes from the end of the scope.
    EXPECT_EQ (target.sent.joinIntoString (" | "), juce::StringArray ({ "block 903064", "block 903000" }).joinIntoString (" | "));

    // A target that has gone is never sent to.
    auto orphan = make<AutoSustainer>();
    {
        RecordingTarget gone;
        // Nobody calls setTarget again before the target is destroyed, so the sustainer has to
        // notice by itself that it has gone.
        orphan->setTarget (&gone);
    }
    orphan->Play (juce::MidiMessage::noteOn (1, 50, (uint8_t) 100));
    EXPECT_EQ (orphan->getTarget(), nullptr);
}

TEST (ChordRecognizerTest, FindsShapesOfTheDefaultTableAndKeepsItSorted)
{
    auto chords = make<ChordRecognizer>();
    EXPECT_EQ (chords->getNumDefinitions(), 36);

    // A null name means that no shape may be found. rootOffset is the distance in semitones from
    // the lowest note to the root: for { 0, 5 } the root is the upper note, so notes 55 and 60
    // have root 60.
    struct Case { juce::Array<int> intervals; const char* name; int rootOffset; };
    const Case cases[] = { { { 0, 4, 7 }, "Major", 0 }, { { 0, 5 }, "Perfect 5", 5 }, { { 0, 3, 7, 10 }, "Min7", 0 },
                           { { 0, 1 }, "No3rd Maj7th", 1 }, { { 0, 1, 2 }, nullptr, 0 }, { {}, nullptr, 0 } };

    for (const auto& c : cases)
    {
        const int index = chords->IndexOfIntervals (c.intervals);

        if (c.name == nullptr)
        {
            // Both an unknown shape and an empty list give -1. The loop must go on here, since
            // there is no definition to look at.
            EXPECT_EQ (index, -1);
            continue;
        }

        ASSERT_GE (index, 0) << c.name;
        EXPECT_EQ (chords->getDefinition (index).name, c.name);
        EXPECT_EQ (chords->getDefinition (index).rootOffset, c.rootOffset);
    }

    // The table already holds these intervals as "Major". A second entry is added beside it,
    // neither merged nor refused, so the count goes from 36 to 37.
    chords->AddChordInterval ({ 0, 4, 7 }, "Major again", 0);
    EXPECT_EQ (chords->getNumDefinitions(), 37);

    for (int i = 1; i < chords->getNumDefinitions(); ++i)
    {
        const auto& a = chords->getDefinition (i - 1).intervals;
        const auto& b = chords->getDefinition (i).intervals;
        // Fails only if a definition sorts before the one ahead of it. Equal neighbours are
        // allowed, which the two { 0, 4, 7 } entries need.
        EXPECT_FALSE (std::lexicographical_compare (b.begin(), b.end(), a.begin(), a.end())) << i;
    }

    // A shorter list sorts before a longer one that begins with it, so "0 2" comes before "0 2 7".
    // Each interval is followed by a space and each definition by a line break.
    EXPECT_TRUE (chords->ToString().startsWith ("0 1 \n0 2 \n0 2 7 \n"));
}

TEST (ScriptObjectTexts, EachObjectDescribesItselfAsScriptsPrintIt)
{
    // With no data in it, the object still prints the start and end bytes of a SysEx message.
    EXPECT_EQ (make<SysexManager>()->ToString(), "F0F7");
    EXPECT_EQ (make<MidiSequence>()->ToString(), "MidiSequence");
    EXPECT_EQ (make<AutoSustainer>()->ToString(), "AutoSustainer");
    // The handle and the rackspace are both empty before Bind, which leaves two spaces in a row.
    EXPECT_EQ (make<ExternalWidget>()->ToString(), "Widget:  in Rackspace: ");
    EXPECT_EQ (make<ExternalApplicationManager>()->ToString(), "Program:  ");
    EXPECT_EQ (make<OSCMessageContainer>()->ToString(), "OSCMessageContainer");
    EXPECT_TRUE (make<OSCMessageContainer>()->message.isEmpty());

    auto sequence = make<MidiSequence>();
    EXPECT_EQ (sequence->position, 0);
    EXPECT_EQ (sequence->step, 1);
}

/** A widget as scripts see it, with nothing behind it. */
struct PlainWidget : ScriptBoundWidget
{
    float getValueForScript() const override { return 0.0f; }
    juce::String getHandleForScript() const override { return {}; }
    void setValueFromScript (float) override {}
    void moveFromScript (float) override {}
    void setCaptionFromScript (const juce::String&) override {}
    juce::String getCaptionForScript() const override { return {}; }
};

TEST (ExternalWidgetTest, BindsThroughTheRackspacesAndForgetsAWidgetThatIsDeleted)
{
    std::unique_ptr<ScriptBoundWidget> widget = std::make_unique<PlainWidget>();
    // Answers two questions: the return value says whether the rackspace exists, and found says
    // which widget it has, or null if none has that handle. Bind treats the two failures
    // differently.
    ExternalWidget::setWidgetFinder ([&widget] (const juce::String& rackspace, const juce::String& handle, ScriptBoundWidget*& found)
    {
        if (rackspace != "Piano")
            return false;

        found = handle == "Vol" ? widget.get() : nullptr;
        return true;
    });

    auto object = make<ExternalWidget>();
    EXPECT_TRUE (object->Bind ("Piano", "Vol"));
    EXPECT_EQ (object->getWidget(), widget.get());

    EXPECT_FALSE (object->Bind ("Organ", "Vol"));   // no such rackspace: keeps the widget
    EXPECT_EQ (object->getWidget(), widget.get());
    // A failed Bind still takes over the names it was given, so the text says Organ while the
    // widget held is still the one from Piano.
    EXPECT_EQ (object->ToString(), "Widget: Vol in Rackspace: Organ");

    EXPECT_TRUE (object->Bind ("Piano", "Vol"));
    // The object does not own the widget. Deleting it elsewhere must clear the reference, or
    // getWidget() would return a dangling pointer.
    widget.reset();
    EXPECT_EQ (object->getWidget(), nullptr);

    EXPECT_FALSE (object->Bind ("Piano", "Pan"));   // no such widget: unbound
    EXPECT_EQ (object->getWidget(), nullptr);
    // The finder is static and refers to the local widget variable, so it must not stay installed
    // after this test returns.
    ExternalWidget::setWidgetFinder ({});
}

TEST (ExternalApplicationTest, ProgramsStartOnlyWhenAllowedAndEndWithTheObject)
{
    // Has to exist before start() is called, because the refusal is only reported in the script
    // log.
    CapturingLogSink log;
    auto* settings = AppSettings::getInstance().userSettings;
    // Ends the test here if there are no settings, as the pointer is used without another check
    // below.
    ASSERT_NE (settings, nullptr);
    // An argument of this process's own: suites running side by side start the same test.
    const juce::StringArray command { "/bin/sleep", "31." + juce::String ((int) ::getpid()) };

    auto refused = make<ExternalApplicationManager>();
    refused->programName = command[0];
    refused->arguments.add (command[1]);
    settings->setValue ("VXScript_AllowExternalPrograms", false);
    // The setting is read when a program starts, so a refused call must leave both a line in the
    // log and no process.
    EXPECT_FALSE (refused->start());
    EXPECT_TRUE (log.contains ("External programs are not allowed for scripts: " + command.joinIntoString (" ")));
    // The search uses the whole command line, including the argument made from the process id, so
    // other sleep processes do not count.
    EXPECT_TRUE (findProcesses (command).isEmpty());

    settings->setValue ("VXScript_AllowExternalPrograms", true);
    auto allowed = make<ExternalApplicationManager>();
    // programName stays empty here, unlike in the refused case, where the program and its argument
    // are set separately.
    allowed->arguments = command; // the first argument is the program
    // Never from the message thread, which a running program would hold up.
    EXPECT_FALSE (allowed->start());
    bool started = false;
    std::thread scriptThread ([&] { started = allowed->start(); });
    // Joining before started is read makes the thread's result visible here without a lock.
    scriptThread.join();
    ASSERT_TRUE (started);
    EXPECT_EQ (allowed->getNumRunningPrograms(), 1);
    // The started child shows the program's arguments once it has replaced itself with it.
    EXPECT_TRUE (dispatchUntil ([&] { return ! findProcesses (command).isEmpty(); }));

    // Releasing the object has to end the program before it returns, because the next line looks
    // for the process without waiting.
    allowed.reset();
    EXPECT_TRUE (findProcesses (command).isEmpty());
    settings->setValue ("VXScript_AllowExternalPrograms", false);
}

//==============================================================================
TEST (ScriptObjectFactories, LinkingRegistersTheEightBuiltInTypesEveryTime)
{
    RuntimeEngine engine;
    engine.RegisterDynamicObjects();
    engine.RegisterDynamicObjects();
    // The second call must not add to the first: eight factories, not sixteen.
    EXPECT_EQ (engine.getNumObjectFactories(), 8);
}

TEST (ScriptObjectFactories, ObjectsOfAScriptComeFromTheirPoolsAndGoBack)
{
    // Declared before the host, which keeps a pointer to it, so that it is destroyed after the
    // host.
    ScriptCallbackScheduler scheduler;
    TestScriptHost host (scheduler);
    // Taken once the host exists, so blocks that the host itself uses are in both counts and
    // cancel out.
    const auto before = poolsInUse();

    // Declaring the variables is enough to create the objects; the script needs no code of its
    // own.
    const auto result = host.compile ("var t : NoteTracker\nvar a : AutoSustainer\nvar c : ChordRecognizer\nvar x : SysexManager\n"
                                      "var q : MidiSequence\nvar w : ExternalWidget\nvar e : ExternalApplication\nvar o : OSCMessage\n");
    ASSERT_EQ (result.status, ScriptCompileResult::compiledAndStarted) << result.message;

    const auto running = poolsInUse();
    // Each type must have taken exactly one block more than before. poolsInUse() leaves out pools
    // with nothing in use, so a pool missing from before counts as 0. Pools go by class name, so
    // ExternalApplication appears as ExternalApplicationManager and OSCMessage as
    // OSCMessageContainer.
    for (auto* pool : { "NoteTracker", "AutoSustainer", "ChordRecognizer", "SysexManager", "MidiSequence",
                        "ExternalWidget", "ExternalApplicationManager", "OSCMessageContainer" })
        EXPECT_EQ (running.at (pool), before.count (pool) > 0 ? before.at (pool) + 1 : 1) << pool;

    host.UnloadScript();
    // Compares every pool and not just the eight, so a string or other block that the script left
    // behind would fail here too.
    EXPECT_EQ (poolsInUse(), before);
}

} // namespace
} // namespace vux::test
