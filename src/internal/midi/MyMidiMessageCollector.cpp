/*
 * Takes MIDI from devices, from no device and from the schedule, routes it by the owner's settings
 * and hands it to the audio thread block by block. Input is routed on its own thread under
 * routingLock and lands in the queued buffer with an arrival position. The audio thread swaps that
 * buffer out, spreads it over the block, then routes the scheduled entries that are due straight
 * into the same block. queueLock guards the queued buffer and its clock, and may be taken while
 * routingLock is held, so the reverse order must not be introduced. The audio thread only tries
 * either lock and leaves the work for the next block when it fails.
 */
#include "internal/midi/MyMidiMessageCollector.h"

#include "internal/midi/MIDIMessageReceiver.h"
#include "osc/OSCSendQueue.h"
#include "osc/OSCServer.h"

namespace vux
{

const juce::String MyMidiMessageCollector::unknownSource ("UNKNOWN");

namespace
{
constexpr size_t reservedQueueBytes = 8192;
} // namespace

/** Routed messages from any thread but the audio thread: queued with their time. */
class MyMidiMessageCollector::PendingOutput final : public MonoNoteFilter::Target
{
public:
    explicit PendingOutput (MyMidiMessageCollector& collectorToUse) : collector (collectorToUse) {}
    // The place in the block comes from the moment of this call, since only the bytes arrive here
    // and not the message's own time stamp.
    void queue (const juce::uint8* data, int size) override { collector.queueNow (data, size); }

private:
    MyMidiMessageCollector& collector;
};

/** Routed messages on the audio thread: straight into the block being drained, after what
    was queued before it. */
class MyMidiMessageCollector::BlockOutput final : public MonoNoteFilter::Target
{
public:
    BlockOutput (MidiBufferAppender& bufferToFill, int position) : buffer (bufferToFill), samplePosition (position) {}
    // Everything from one drain gets the same sample position, so the order of the calls is the
    // order in the block.
    void queue (const juce::uint8* data, int size) override { buffer.add (data, size, samplePosition); }

private:
    MidiBufferAppender& buffer;
    const int samplePosition;
};

//==============================================================================
MyMidiMessageCollector::MyMidiMessageCollector (MIDIMessageReceiver& ownerToUse, const MidiBlockServices& servicesToUse)
    : owner (ownerToUse),
      services (servicesToUse),
      scheduledSource (findSource ({}, true)),
      sourcelessInput (findSource (unknownSource, true))
{
    // The two buffers trade places at each drain, so both need the room.
    queued.ensureSize (reservedQueueBytes);
    draining.ensureSize (reservedQueueBytes);
    lastCallbackTime = juce::Time::getMillisecondCounterHiRes();
}

MyMidiMessageCollector::~MyMidiMessageCollector() = default;

// The constructor keeps two of these pointers for good. They stay valid because each state lives
// on the heap behind its map entry, and nothing here erases entries. Without create, an unknown
// name gives null.
MyMidiMessageCollector::SourceState* MyMidiMessageCollector::findSource (const juce::String& name, bool create)
{
    const auto found = noteTrackers.find (name);

    if (found != noteTrackers.end())
        return found->second.get();

    if (! create)
        return nullptr;

    return noteTrackers.emplace (name, std::make_unique<SourceState>()).first->second.get();
}

// Empties the queue and restarts its clock, with 44100 standing in for a rate that is not above 0.
// Messages set aside by keepQueuedForNextRun() are left alone, so they survive a reset made
// between two runs.
void MyMidiMessageCollector::reset (double newSampleRate)
{
    const juce::ScopedLock sl (queueLock);
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 44100.0;
    queued.clear();
    lastQueuedPosition = MidiBufferAppender::noPosition;
    lastCallbackTime = juce::Time::getMillisecondCounterHiRes();
}

//==============================================================================
void MyMidiMessageCollector::handleIncomingMidiMessage (const juce::String& deviceName, const juce::MidiMessage& message,
                                                        const MidiControlDecision& decision)
{
    // What a learned control or a Block switch takes goes no further.
    if (! decision.isClaimed() && ! owner.scriptCallbacks.ProcessMidiMessage (message))
        processIncomingMessage (message, true, deviceName, false);

    // Every message from the device reaches the open editor: the split learns from it and
    // the keyboard shows it.
    if (owner.isEditorOpen())
        showInEditor (message);
}

void MyMidiMessageCollector::showInEditor (const juce::MidiMessage& message)
{
    if (message.isNoteOn())
    {
        // Parameters take a value from 0 to 1, so note 127 becomes 1.0 and note 0 becomes 0.0.
        const auto note = (float) message.getNoteNumber() / 127.0f;

        if (owner.learningMinNote.load())
            owner.setParameterValue (MIDIMessageReceiver::minNoteParameter, note);
        else if (owner.learningMaxNote.load())
            owner.setParameterValue (MIDIMessageReceiver::maxNoteParameter, note);
    }

    owner.keyboardState.processNextMidiEvent (message);
}

void MyMidiMessageCollector::addMessageToQueue (const juce::MidiMessage& message)
{
    // No device, so the control side never saw it: its decision is asked for here.
    if (services.decide (unknownSource, message).isClaimed() || owner.scriptCallbacks.ProcessMidiMessage (message))
        return;

    processIncomingMessage (message, true, unknownSource, false);
}

void MyMidiMessageCollector::processIncomingMessage (const juce::MidiMessage& message, bool trackNotes,
                                                     const juce::String& sourceDevice, bool alwaysPassProgramChange)
{
    // Held for the whole routing, as the note trackers and the monophonic filters are shared with
    // the scheduled entries on the audio thread. With trackNotes false the source is null: nothing
    // is paired or remembered, and releases follow the current settings.
    const juce::ScopedLock sl (routingLock);
    PendingOutput output (*this);
    route (message.getRawData(), message.getRawDataSize(), trackNotes ? findSource (sourceDevice, true) : nullptr,
           alwaysPassProgramChange, output);
}

// Skips route() altogether, so no channel map, note range or transposition applies and nothing is
// tracked.
void MyMidiMessageCollector::queueUnrouted (const juce::MidiMessage& message)
{
    queueNow (message.getRawData(), message.getRawDataSize());
}

//==============================================================================
void MyMidiMessageCollector::route (const juce::uint8* data, int size, SourceState* source,
                                    bool alwaysPassProgramChange, MonoNoteFilter::Target& output)
{
    // A first byte below 0x80 is no status byte, so the kind of message could not be told.
    if (data == nullptr || size < 1 || data[0] < 0x80)
        return;

    const int status = data[0];

    // System messages pass unchanged, whatever the channel settings.
    if (status >= 0xf0)
    {
        forward (data, size, output);
        return;
    }

    const auto length = juce::MidiMessage::getMessageLengthFromFirstByte ((juce::uint8) status);

    // Bytes beyond the length the status calls for are tolerated and ignored; a short message or a
    // data byte above 127 is dropped.
    if (size < length || (length > 1 && data[1] > 0x7f) || (length > 2 && data[2] > 0x7f))
        return;

    const auto kind = status & 0xf0;

    // Notes and controllers leave before the blocked-channel test below, because the release of a
    // note or pedal must get out even if its channel has been blocked since.
    if (kind == 0x80 || kind == 0x90)
    {
        routeNote (data, source, output);
        return;
    }

    const auto channel = (status & 0x0f) + 1;
    // An output channel below 1 means that the input channel is blocked.
    const auto outputChannel = owner.channelOutput[(size_t) channel - 1].load();

    if (kind == 0xb0)
    {
        routeController (data, length, outputChannel, source, output);
        return;
    }

    if (outputChannel < 1)
        return;

    // The policy is asked about the message as it came in, before its channel is mapped.
    if (kind == 0xc0 && ! alwaysPassProgramChange && ! owner.passesProgramChangePolicy (juce::MidiMessage (data, length)))
        return;

    // A pitch bend on channel 3 (0xe2) mapped to channel 10 becomes 0xe9. For a two-byte message
    // the third byte is only filler and is not forwarded.
    const juce::uint8 mapped[] = { (juce::uint8) (kind | (outputChannel - 1)), data[1], length > 2 ? data[2] : (juce::uint8) 0 };
    forward (mapped, length, output);
}

void MyMidiMessageCollector::routeController (const juce::uint8* data, int length, int outputChannel,
                                              SourceState* source, MonoNoteFilter::Target& output)
{
    const auto channel = (data[0] & 0x0f) + 1;
    // Controller 64 is the sustain pedal, with values from 64 up meaning down. Without a source it
    // is treated like any other controller.
    const auto isSustain = source != nullptr && data[1] == 64;
    const auto pedalDown = data[2] >= 64;

    // A pedal is lifted on the channel it was pressed on, even when the channel has been
    // mapped elsewhere, or blocked, since.
    if (isSustain && ! pedalDown && source->pedalChannels[(size_t) channel] != 0)
        outputChannel = std::exchange (source->pedalChannels[(size_t) channel], (juce::uint8) 0);

    // While new notes are refused a pedal may not go down either, but a lift still passes so that
    // nothing is left sustained.
    if (isSustain && pedalDown && ! takingNewNotes.load())
        return;

    if (outputChannel < 1)
        return;

    const juce::uint8 mapped[] = { (juce::uint8) (0xb0 | (outputChannel - 1)), data[1], data[2] };
    forward (mapped, length, output);

    if (! isSustain)
        return;

    if (pedalDown)
    {
        source->tracker.pedalDown (channel);
        // Pressed on channel 1 while that maps to 5, the pedal is lifted on 5 even if the map says
        // 7 by then. The lift sets the entry to 0, so a further lift follows the current map.
        source->pedalChannels[(size_t) channel] = (juce::uint8) outputChannel;
    }
    else
    {
        source->tracker.pedalUp (channel);
    }
}

// A note-on is routed by the current settings and its result remembered under the input channel
// and note. A release looks that result up, so changing the transposition, range or channel map
// while a key is down cannot leave the note hanging.
void MyMidiMessageCollector::routeNote (const juce::uint8* data, SourceState* source, MonoNoteFilter::Target& output)
{
    const auto kind = data[0] & 0xf0;
    const auto channel = (data[0] & 0x0f) + 1;
    const int note = data[1];
    const int velocity = data[2];

    if (kind == 0x90 && velocity > 0)
    {
        // Only tracked sources are held back here; their releases still pass below.
        if (source != nullptr && ! takingNewNotes.load())
            return;

        const auto outputChannel = owner.channelOutput[(size_t) channel - 1].load();

        // A note on a blocked channel is not counted, so its release finds nothing to end and is
        // dropped as well.
        if (outputChannel < 1)
            return;

        const auto routed = routeNoteOn (outputChannel, note, velocity);

        if (source != nullptr)
        {
            // A note that the range or velocity window refuses is counted too, and marked as
            // dropped, so that its release is used up in silence.
            source->tracker.countNoteOn (channel, note);
            auto& remembered = source->routeOf (channel, note);
            remembered.state = routed.has_value() ? NoteRoute::routed : NoteRoute::dropped;
            remembered.channel = (juce::uint8) (routed.has_value() ? routed->channel : 0);
            remembered.note = (juce::uint8) (routed.has_value() ? routed->note : 0);
        }

        if (routed.has_value())
            emitNote (0x90 | (routed->channel - 1), routed->note, routed->velocity, output);

        return;
    }

    // A release. With pairing it must end a note this source played through the block, and
    // it goes where that note went.
    if (source != nullptr)
    {
        if (! source->tracker.releaseNote (channel, note))
            return;

        const auto& remembered = source->routeOf (channel, note);

        if (remembered.state == NoteRoute::routed)
        {
            // Note 60 played at transpose +12 went out as 72, so 72 is released even if transpose
            // is 0 by now. The kind is kept: a note-on with velocity 0 stays one, and a note-off
            // keeps its release velocity.
            emitNote (kind | (remembered.channel - 1), remembered.note, velocity, output);
            return;
        }

        if (remembered.state == NoteRoute::dropped)
            return;
    }

    // Reached without a source, or when no route is remembered for the note: the current settings
    // are the only guide left.
    const auto outputChannel = owner.channelOutput[(size_t) channel - 1].load();

    if (outputChannel < 1)
        return;

    if (const auto released = routeReleasedNote (note))
        emitNote (kind | (outputChannel - 1), *released, velocity, output);
}

std::optional<MyMidiMessageCollector::RoutedNote> MyMidiMessageCollector::routeNoteOn (int outputChannel, int note, int velocity) const noexcept
{
    // The range applies to the note as played, before transposition, and both ends are included.
    if (note < owner.minNote.load() || note > owner.maxNote.load())
        return std::nullopt;

    if (velocity < owner.minNoteVelocity.load() || velocity > owner.maxNoteVelocity.load())
        return std::nullopt;

    const auto transposed = note + owner.transpose.load() + services.getGlobalTranspose();

    // A note moved out of the MIDI range is dropped, not folded back: 120 with +12 would be 132.
    if (! juce::isPositiveAndBelow (transposed, 128))
        return std::nullopt;

    return RoutedNote { outputChannel, transposed, mapVelocity (velocity) };
}

// Must apply the same range and transposition as routeNoteOn(), or an unpaired release would miss
// its note. The velocity window is left out because a release's velocity says nothing about the
// note it ends.
std::optional<int> MyMidiMessageCollector::routeReleasedNote (int note) const noexcept
{
    if (note < owner.minNote.load() || note > owner.maxNote.load())
        return std::nullopt;

    const auto transposed = note + owner.transpose.load() + services.getGlobalTranspose();

    if (! juce::isPositiveAndBelow (transposed, 128))
        return std::nullopt;

    return transposed;
}

int MyMidiMessageCollector::mapVelocity (int velocity) const noexcept
{
    const auto minScaled = owner.minScaledNoteVelocity.load();
    const auto maxScaled = owner.maxScaledNoteVelocity.load();
    int mapped = 0;

    if (owner.constrainVelocity.load())
    {
        // With limits 40 and 100, a velocity of 20 becomes 40, 110 becomes 100 and 64 stays as it
        // is.
        mapped = velocity < minScaled ? minScaled : juce::jmin (velocity, maxScaled);
    }
    else
    {
        // The input window is stretched onto the output range. With a window of 1..127 and a range
        // of 40..100, velocity 64 gives 63 * 60 / 126 + 40 = 70.
        const auto minVelocity = owner.minNoteVelocity.load();
        const auto maxVelocity = owner.maxNoteVelocity.load();

        // With a window of one velocity only that velocity passes; it takes the bottom of
        // the output range rather than dividing by zero.
        if (maxVelocity == minVelocity)
            mapped = minScaled;
        else
            mapped = (int) ((double) (velocity - minVelocity) * (double) (maxScaled - minScaled)
                                / (double) (maxVelocity - minVelocity)
                            + (double) minScaled);
    }

    // The floor is 1, not 0, because a note-on with velocity 0 would be taken for a release.
    return juce::jlimit (1, 127, mapped);
}

// Releases come this way too, since a monophonic filter has to see them to clear its record of
// held notes.
void MyMidiMessageCollector::emitNote (int status, int note, int velocity, MonoNoteFilter::Target& output)
{
    const juce::uint8 bytes[] = { (juce::uint8) status, (juce::uint8) note, (juce::uint8) velocity };
    const auto highestOnly = owner.monoHighestOnly.load();
    const auto lowestOnly = owner.monoLowestOnly.load();

    if (highestOnly)
        highestNoteFilter.process (bytes, output);

    if (lowestOnly)
        lowestNoteFilter.process (bytes, output);

    if (! (highestOnly || lowestOnly))
        forward (bytes, 3, output);
}

// With the OSC patchbay on the message leaves over OSC instead, and the output given here receives
// nothing.
void MyMidiMessageCollector::forward (const juce::uint8* data, int size, MonoNoteFilter::Target& output)
{
    if (owner.oscPatchbay.load())
        OSCSendQueue::sendMidiMessageAsOSC (data, size, owner.oscAddressPattern, owner.oscTargetIp, owner.oscTargetPort);
    else
        output.queue (data, size);
}

//==============================================================================
void MyMidiMessageCollector::queueNow (const juce::uint8* data, int size)
{
    // Read before the lock, so waiting for it does not move the message. A drain may slip in
    // between and make the difference negative, which the limit below turns into 0. At 48000 Hz,
    // 10 ms after the last drain is sample 480.
    const auto now = juce::Time::getMillisecondCounterHiRes();
    const juce::ScopedLock sl (queueLock);

    // Each message's place in the next block follows the time it arrived; anything that
    // has waited more than a second (nobody drains the queue) makes room for new input.
    const auto sampleNumber = (int) juce::jlimit (0.0, 1.0e9, (now - lastCallbackTime) * 0.001 * sampleRate);
    MidiBufferAppender appender (queued, lastQueuedPosition);
    appender.add (data, size, sampleNumber);
    // The appender lives for this call only, so its last position is carried in a member; it goes
    // back to noPosition wherever the whole queue is emptied.
    lastQueuedPosition = appender.getLastPosition();

    if (sampleNumber > (int) sampleRate)
        queued.clear (0, sampleNumber - (int) sampleRate);
}

void MyMidiMessageCollector::keepQueuedForNextRun()
{
    const juce::ScopedLock sl (queueLock);

    // All events go to position 0 and keep their order, as a MidiBuffer places an event after
    // those already at the same position.
    for (const auto event : queued)
        keptForNextRun.addEvent (event.data, event.numBytes, 0);

    queued.clear();
    lastQueuedPosition = MidiBufferAppender::noPosition;
}

void MyMidiMessageCollector::removeNextBlockOfMessages (juce::MidiBuffer& buffer, int numSamples)
{
    numSamples = juce::jmax (1, numSamples);
    const auto now = juce::Time::getMillisecondCounterHiRes();
    MidiBufferAppender output (buffer);
    // The queued messages must go first: the due entries all sit on the block's last sample. Both
    // steps share one reading of the clock.
    takeQueued (output, numSamples, now);
    takeDueEntries (output, numSamples, now);
}

void MyMidiMessageCollector::takeQueued (MidiBufferAppender& output, int numSamples, double nowMs)
{
    double elapsedMs = 0.0;

    {
        const juce::ScopedTryLock sl (queueLock);

        // A producer is adding: everything waits for the next block, in its place.
        if (! sl.isLocked())
            return;

        // The clock moves only when the lock was won, so after a missed block the elapsed time
        // covers both blocks.
        elapsedMs = nowMs - lastCallbackTime;
        lastCallbackTime = nowMs;
        // Swapping keeps the lock brief, and the drained messages are then read without it. The
        // draining buffer has to be empty by now, or old messages would return to the queue.
        queued.swapWith (draining);
        lastQueuedPosition = MidiBufferAppender::noPosition;

        if (! keptForNextRun.isEmpty())
            keptForNextRun.swapWith (drainingKept);
    }

    // What was kept from the last run comes before anything new, at the block's start.
    for (const auto event : drainingKept)
        output.add (event.data, event.numBytes, 0);

    drainingKept.clear();

    if (draining.isEmpty())
        return;

    // The messages of the time since the last block are spread over this block; when more
    // time than one block has passed they are squeezed in, at most 32 blocks' worth.
    auto numSourceSamples = juce::jmax (1, juce::roundToInt (juce::jlimit (0.0, 1.0e9, elapsedMs * 0.001 * sampleRate)));
    int startSample = 0;

    if (numSourceSamples > numSamples)
    {
        const auto maxBlockLengthToUse = numSamples << 5;
        auto iterator = draining.cbegin();

        if (numSourceSamples > maxBlockLengthToUse)
        {
            // With 512-sample blocks the limit is 16384. If 20000 samples have passed, the start
            // is 3616 and events before it are left out.
            startSample = numSourceSamples - maxBlockLengthToUse;
            numSourceSamples = maxBlockLengthToUse;
            iterator = draining.findNextSamplePosition (startSample);
        }

        // Fixed-point scale with ten fractional bits: 1024 source samples into a block of 512 give
        // 512, so an event at 600 lands at (600 * 512) >> 10 = 300.
        const auto scale = (numSamples << 10) / numSourceSamples;

        for (; iterator != draining.cend(); ++iterator)
        {
            const auto event = *iterator;
            const auto position = ((event.samplePosition - startSample) * scale) >> 10;
            output.add (event.data, event.numBytes, juce::jlimit (0, numSamples - 1, position));
        }
    }
    else
    {
        // Less time than a block has passed, so the events are set against the block's end: with
        // 400 samples elapsed and a block of 512, an event at 50 lands at 162.
        startSample = numSamples - numSourceSamples;

        for (const auto event : draining)
            output.add (event.data, event.numBytes, juce::jlimit (0, numSamples - 1, event.samplePosition + startSample));
    }

    draining.clear();
}

void MyMidiMessageCollector::takeDueEntries (MidiBufferAppender& appender, int numSamples, double nowMs)
{
    const juce::ScopedTryLock sl (routingLock);

    // Another thread is routing: the due entries wait for the next block.
    if (! sl.isLocked())
        return;

    // Taken out in batches, each under one try of the queue's lock, and routed once that
    // lock is let go, so a producer never waits for the routing.
    auto& batch = dueBatch;
    int numTaken = 0;

    if (owner.scheduledMessages.popDue (nowMs, batch.data(), (int) batch.size(), numTaken) != MidiMessagePriorityQueue::PopResult::popped)
        return;

    // Whether input is being learned, and whether a Block switch or a script could take
    // anything, are asked once: the whole drain happens at one moment of the block.
    const DueEntryFilter filter { services.isLearning(), owner.scriptCallbacks.mayStopAnyMessage() };
    // The due entries go on the last sample, behind everything takeQueued() has placed.
    BlockOutput output (appender, numSamples - 1);

    do
    {
        // The entries' bytes belong to the queue and last only until the next popDue(), so the
        // whole batch is dealt with before the loop condition asks for more.
        for (int i = 0; i < numTaken; ++i)
            takeDueEntry (batch[(size_t) i], filter, output);
    }
    while (owner.scheduledMessages.popDue (nowMs, batch.data(), (int) batch.size(), numTaken) == MidiMessagePriorityQueue::PopResult::popped);
}

void MyMidiMessageCollector::takeDueEntry (const MidiMessagePriorityQueue::Entry& entry, const DueEntryFilter& filter,
                                           MonoNoteFilter::Target& output)
{
    if (entry.flag == MIDIMessageReceiver::injectedEntry)
    {
        // Injected entries go into the block as they are, with no script, routing or OSC, and even
        // while input is being learned.
        output.queue (entry.data, entry.size);
        return;
    }

    // The entry has already left the queue, so while learning it is discarded, not postponed.
    if (filter.learning)
        return;

    // A refused program change still reaches the scripts.
    if ((filter.scriptsMayStop && owner.scriptCallbacks.ProcessMidiMessage (entry.data, entry.size))
        || entry.flag == MIDIMessageReceiver::scheduledRefusedProgramChange)
        return;

    // Program changes met the program-change policy when they were scheduled; sourceless
    // entries are notes, paired with the notes that came in from no device.
    route (entry.data, entry.size, entry.flag == MIDIMessageReceiver::scheduledSourcelessEntry ? sourcelessInput : scheduledSource,
           true, output);
}

//==============================================================================
std::vector<MyMidiMessageCollector::HeldRelease> MyMidiMessageCollector::getHeldReleases() const
{
    // Collects one release per held note and one pedal lift per channel, in terms of the input
    // channel and note. They are meant to go through route(), which turns them into what was
    // really sent.
    std::vector<HeldRelease> releases;

    for (const auto& [name, state] : noteTrackers)
    {
        // The name is captured under a new name because C++17 does not let a lambda capture a
        // structured binding.
        state->tracker.forEachUsedChannel ([&, &sourceName = name] (int channel, const MidiEventTracker& tracker)
        {
            if (channel < 1)
                return;

            tracker.forEachHeldNote ([&] (int note, int)
            {
                releases.push_back ({ sourceName, juce::MidiMessage::noteOn (channel, note, (juce::uint8) 0) });
            });

            if (tracker.getSustainCount() > 0)
                releases.push_back ({ sourceName, juce::MidiMessage::controllerEvent (channel, 64, 0) });
        });
    }

    return releases;
}

void MyMidiMessageCollector::releaseAndForgetHeldNotes()
{
    PendingOutput output (*this);

    // The list is complete before routing starts, since route() changes the very trackers it was
    // read from. Each release goes back to its own source, so it takes the route remembered there.
    for (const auto& held : getHeldReleases())
        route (held.release.getRawData(), held.release.getRawDataSize(), findSource (held.source, false), false, output);

    for (auto& entry : noteTrackers)
    {
        // Whatever the single releases have left in the trackers is wiped, so the next note starts
        // with no old pairing.
        entry.second->tracker.reset();
        entry.second->pedalChannels.fill (0);
    }
}

int MyMidiMessageCollector::getHeldCount (const juce::String& source, int channel, int note) const
{
    const juce::ScopedLock sl (routingLock);
    // Looks the source up without creating it, so asking about an unknown one gives 0 and leaves
    // the map unchanged.
    const auto found = noteTrackers.find (source);
    return found != noteTrackers.end() ? found->second->tracker.getChannel (channel).getCount (note) : 0;
}

} // namespace vux
