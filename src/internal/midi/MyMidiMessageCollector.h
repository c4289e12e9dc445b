#pragma once

#include "internal/midi/MidiBufferAppender.h"
#include "internal/midi/MidiMessagePriorityQueue.h"
#include "internal/midi/MonoNoteFilter.h"
#include "midi/MultiChannelMidiEventTracker.h"
#include "midi/MidiBlockInput.h"
#include "midi/MidiBlockServices.h"

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace vux
{

class MIDIMessageReceiver;

/** The input stage of a MIDI IN block: it takes messages from the block's device(s) and
    from every other source, leaves what the MIDI control side claimed (its decision comes
    with each device message; for other input the block's services make it), lets the
    block's Block switches take what is theirs, routes the rest, and queues the result for
    the block's next audio block.

    The routing: per source channel an output channel (or none: the channel is blocked),
    the keyboard split, the velocity window, transposition (the block's and the show's),
    velocity scaling or constraining, pairing of each note-off with a note-on that this
    source played through the block, the two monophonic modes, the program-change policy,
    and forwarding to an OSC target instead of the output (the patchbay).

    A note-off leaves the way its note-on went: the routing remembers, per source, channel
    and note, the output channel and note each sounding note took (or that it was
    dropped), so changing the routing while keys are held never strands a note. A sustain
    pedal lifted goes where it was pressed.

    Threads: the MIDI input thread (device input), any other thread but the audio thread
    (sourceless input, the block's parameters, song parts), and the audio thread, which
    drains the queue and routes due scheduled entries. One short lock serialises the
    routing state (trackers, route memory, monophonic filters and the block's held-note
    callbacks); the audio thread only ever tries it, and when it is busy the due entries
    wait for the next block. Queued messages wait under a lock of their own that the audio
    thread also only tries.
*/
class MyMidiMessageCollector : public MidiBlockInput
{
public:
    MyMidiMessageCollector (MIDIMessageReceiver& owner, const MidiBlockServices& services);
    ~MyMidiMessageCollector() override;

    /** The device name of every message that did not come from a MIDI input. */
    static const juce::String unknownSource;

    /** Forgets what is queued and restarts the timing at this sample rate. */
    void reset (double sampleRate);

    /** Device input with the control side's decision about it (MIDI input thread). */
    void handleIncomingMidiMessage (const juce::String& deviceName, const juce::MidiMessage& message,
                                    const MidiControlDecision& decision) override;

    /** Sourceless input ("UNKNOWN"): OSC, the block's reset, the keyboard. */
    void addMessageToQueue (const juce::MidiMessage& message);

    /** Message thread, once no audio thread runs the block (its rackspace has just stopped):
        what is queued, among it the releases of the notes held as the rackspace was left,
        is kept apart and leads the block's next audio block, however long the rackspace is
        away and whatever resets the queue meanwhile. A note its instrument took stays
        held no longer than until the rackspace plays again. */
    void keepQueuedForNextRun();

    /** Audio thread: moves everything queued, and every priority-queue entry that is due,
        into the buffer. Never waits, allocates or frees. */
    void removeNextBlockOfMessages (juce::MidiBuffer& buffer, int numSamples);

    /** The routing, on any thread but the audio thread. With trackNotes a note-off passes
        only when a note-on of the same source, channel and note passed before. */
    void processIncomingMessage (const juce::MidiMessage& message, bool trackNotes,
                                 const juce::String& sourceDevice, bool alwaysPassProgramChange);

    /** Queues a message for the next block without routing it. */
    void queueUnrouted (const juce::MidiMessage& message);

    /** The lock that serialises the routing state. */
    const juce::CriticalSection& getRoutingLock() const noexcept { return routingLock; }

    /** A source's held notes and pedals, as release messages on their source channels. */
    struct HeldRelease
    {
        juce::String source;
        juce::MidiMessage release;
    };

    /** Every source's held notes (a note-on with velocity 0 each) and held pedals
        (controller 64 at 0), sources in name order. Call with the routing lock held. */
    std::vector<HeldRelease> getHeldReleases() const;

    /** Sends a release for every held note and pedal the way it went, then forgets every
        held note. Call with the routing lock held. */
    void releaseAndForgetHeldNotes();

    /** How many notes of the source are counted as held on that source channel. */
    int getHeldCount (const juce::String& source, int channel, int note) const;

    /** While the block is disconnected from its input (its rackspace switched away), a new
        note-on or pedal press that still reaches it (OSC sent to the rackspace that was
        current a moment ago, a device message already on its way) is dropped: its release
        goes to the rackspace now playing, and the note would never end here. Releases
        of notes held still pass. Set with the routing lock held. */
    void setTakingNewNotes (bool shouldTake) noexcept { takingNewNotes = shouldTake; }

private:
    void showInEditor (const juce::MidiMessage& message);
    class PendingOutput;
    class BlockOutput;

    /** Where a note went: dropped, or an output channel and note. */
    struct NoteRoute
    {
        enum State : juce::uint8 { unknown, dropped, routed };
        State state = unknown;
        juce::uint8 channel = 0;
        juce::uint8 note = 0;
    };

    struct RoutedNote
    {
        int channel, note, velocity;
    };

    /** What the routing keeps per source device. */
    struct SourceState
    {
        MultiChannelMidiEventTracker tracker;
        std::array<NoteRoute, 16 * 128> noteRoutes;
        std::array<juce::uint8, 17> pedalChannels {};   // output channel of a pressed pedal, 0 none

        NoteRoute& routeOf (int channel, int note) noexcept { return noteRoutes[(size_t) ((channel - 1) * 128 + note)]; }
    };

    SourceState* findSource (const juce::String& name, bool create);
    void route (const juce::uint8* data, int size, SourceState* source, bool alwaysPassProgramChange, MonoNoteFilter::Target& output);
    void routeNote (const juce::uint8* data, SourceState* source, MonoNoteFilter::Target& output);
    void routeController (const juce::uint8* data, int size, int outputChannel, SourceState* source, MonoNoteFilter::Target& output);
    std::optional<RoutedNote> routeNoteOn (int outputChannel, int note, int velocity) const noexcept;
    std::optional<int> routeReleasedNote (int note) const noexcept;
    int mapVelocity (int velocity) const noexcept;
    void emitNote (int status, int note, int velocity, MonoNoteFilter::Target& output);
    void forward (const juce::uint8* data, int size, MonoNoteFilter::Target& output);
    void queueNow (const juce::uint8* data, int size);
    void takeQueued (MidiBufferAppender& output, int numSamples, double nowMs);
    void takeDueEntries (MidiBufferAppender& output, int numSamples, double nowMs);

    /** What stops a due entry before its routing, asked once per block. */
    struct DueEntryFilter
    {
        bool learning;        // the control side learns: scheduled input goes nowhere
        bool scriptsMayStop;  // a Block switch is set or a script callback is bound
    };

    void takeDueEntry (const MidiMessagePriorityQueue::Entry& entry, const DueEntryFilter& filter, MonoNoteFilter::Target& output);

    // Enough to make the lock's cost per entry small, few enough that a producer waits
    // for no more than a short run of steps.
    static constexpr size_t dueEntriesPerBatch = 64;

    MIDIMessageReceiver& owner;
    const MidiBlockServices& services;

    juce::CriticalSection routingLock;
    std::atomic<bool> takingNewNotes { true };
    std::map<juce::String, std::unique_ptr<SourceState>> noteTrackers;
    SourceState* const scheduledSource;   // "": entries scheduled for later
    SourceState* const sourcelessInput;   // "UNKNOWN"
    MonoNoteFilter highestNoteFilter { MonoNoteFilter::Keeps::highest };
    MonoNoteFilter lowestNoteFilter { MonoNoteFilter::Keeps::lowest };

    // The audio thread's alone; a member, so a block with nothing due fills no batch.
    std::array<MidiMessagePriorityQueue::Entry, dueEntriesPerBatch> dueBatch;

    juce::CriticalSection queueLock;
    juce::MidiBuffer queued, draining;
    juce::MidiBuffer keptForNextRun, drainingKept;
    int lastQueuedPosition = MidiBufferAppender::noPosition;
    double sampleRate = 44100.0;
    double lastCallbackTime = 0.0;   // milliseconds

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MyMidiMessageCollector)
};

} // namespace vux
