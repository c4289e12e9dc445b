/*
 * Reads a MIDI file into memory, gives each of its sequences a track with its own read position,
 * and hands out the due events one grid step per collection. Loading also makes a separate track
 * of bar and beat markers and then rewinds; each collection moves the tracks forward to one shared
 * limit. Tracks only refer to their sequences, so they are dropped before the sequences are
 * cleared. Held notes are counted from the messages as delivered, after channel and transpose are
 * applied.
 */
#include "script/runtime/MidiFileManager.h"

#include "app/GuardedXmlReader.h"

#include "midi/MidiBlockShowServices.h"
#include "midi/MultiChannelMidiEventTracker.h"
#include "script/runtime/VXSDynamicArrayInstance.h"

namespace vux
{

namespace
{
    int fileTranspose() noexcept
    {
        const auto* show = MidiBlockShowServices::getCurrent();
        return show != nullptr ? show->getGlobalTranspose() : 0;
    }

    // Tick sums are made in 64 bits and brought back here, so a far position stops at the int
    // limit instead of overflowing.
    juce::int64 clampToInt (juce::int64 value) noexcept
    {
        return juce::jlimit<juce::int64> (std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), value);
    }

    /** "~/" is the home folder; other paths count only when absolute (a relative path has no
        folder it could be taken from). */
    juce::File resolvePath (const juce::String& path)
    {
        if (path.startsWith ("~/"))
            return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (path.substring (2));

        // The empty File marks a refused path, which loadMidiFile answers with -1.
        return juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
    }

    struct ReleaseToPool
    {
        void operator() (VXSDynamicArrayInstance<juce::MidiMessage>* array) const noexcept { VXSRTBaseObject::release (array); }
    };
} // namespace

//==============================================================================
struct MidiFileManager::Track
{
    explicit Track (const juce::MidiMessageSequence& events)
        : source (events), currentEvents (VXSDynamicArrayInstance<juce::MidiMessage>::create())
    {
    }

    /** Replaces the current events by the channel messages due up to the limit. */
    void collect (juce::int64 limit, int transpose)
    {
        auto& events = *currentEvents;
        events.count = 0;

        for (; nextEvent < source.getNumEvents(); ++nextEvent)
        {
            const auto& message = source.getEventPointer (nextEvent)->message;

            // Events are in time order, so the first late one ends the search; nextEvent stays on
            // it for the next collection.
            if (message.getTimeStamp() > (double) limit)
                break;

            const int size = message.getRawDataSize();
            const auto* data = message.getRawData();

            if (size < 1 || size > 3 || data[0] < 0x80 || data[0] >= 0xF0)
                continue; // system and meta events are not played

            // A full collection leaves the rest where they are: they come with the next one.
            if (events.count >= maxEventsPerCollection)
                break;

            uint8_t bytes[3] = { data[0], (uint8_t) (size > 1 ? data[1] & 0x7F : 0), (uint8_t) (size > 2 ? data[2] & 0x7F : 0) };

            // Only the low four bits change: 0x93 sent to channel 10 becomes 0x99.
            if (outputChannel != ownChannels)
                bytes[0] = (uint8_t) ((bytes[0] & 0xF0) | (outputChannel - 1));

            // A status below 0xB0 is a note-off, note-on or poly pressure, whose first data byte
            // is a note number. The result wraps within 0 to 127: note 120 raised by 12 gives 132
            // & 0x7F = 4.
            if (followGlobalTranspose && transpose != 0 && bytes[0] < 0xB0 && size > 1)
                bytes[1] = (uint8_t) ((bytes[1] + transpose) & 0x7F);

            auto& delivered = events.items[events.count++];
            delivered = juce::MidiMessage (bytes, size, message.getTimeStamp());
            trackHeldNote (delivered);
        }
    }

    /** The bar and beat of the latest marker up to the limit; markers are not handed to
        scripts, so however many are passed, the latest counts. */
    /** True when it passed any marker. */
    bool passMarkers (juce::int64 limit, int& bar, int& beat) noexcept
    {
        const auto first = nextEvent;

        for (; nextEvent < source.getNumEvents(); ++nextEvent)
        {
            const auto& marker = source.getEventPointer (nextEvent)->message;

            if (marker.getTimeStamp() > (double) limit)
                break;

            // Reads back what makeBarsAndBeats wrote. When no marker is passed, bar and beat keep
            // the caller's values.
            if (marker.isPitchWheel())
                bar = marker.getPitchWheelValue();
            else if (marker.isController())
                beat = marker.getControllerValue();
        }

        return nextEvent > first;
    }

    // JUCE takes a note-on with velocity 0 as a note-off here, so notes ended that way are
    // released too.
    void trackHeldNote (const juce::MidiMessage& message) noexcept
    {
        if (message.isNoteOn())
            heldNotes.noteOn (message);
        else if (message.isNoteOff())
            heldNotes.noteOff (message);
    }

    // The channel and transpose settings stay, as do the current events until the next collection.
    void rewind() noexcept
    {
        nextEvent = 0;
        heldNotes.reset();
    }

    const juce::MidiMessageSequence& source;
    std::unique_ptr<VXSDynamicArrayInstance<juce::MidiMessage>, ReleaseToPool> currentEvents;
    MultiChannelMidiEventTracker heldNotes;
    int nextEvent = 0;
    // Must be 1 to 16 or ownChannels, since collect writes the value minus 1 into the status byte.
    int outputChannel = ownChannels;
    bool followGlobalTranspose = true;
};

//==============================================================================
MidiFileManager::MidiFileManager() = default;

MidiFileManager::~MidiFileManager()
{
    // The tracks read the file's sequences: they go first.
    tracks.clear();
    barBeatsTrack.reset();
}

int MidiFileManager::loadMidiFile (const juce::String& path)
{
    // From here the old file is gone, even if the new path turns out to be unusable.
    tracks.clear();
    midiFile.clear();

    const auto file = path.isNotEmpty() ? resolvePath (path) : juce::File();

    if (file == juce::File() || ! file.exists())
        return -1;

    // Only a regular file is read, never waiting on it: a folder or a named pipe is no file.
    if (const auto check = GuardedXmlReader::checkRegularFile (file); check.failed())
    {
        juce::Logger::writeToLog ("MIDI file: " + check.getErrorMessage());
        return -1;
    }

    juce::MemoryBlock content;

    if (const auto read = GuardedXmlReader::readRegularFile (file, content, maxFileBytes); read.failed())
    {
        juce::Logger::writeToLog ("MIDI file: " + read.getErrorMessage());
        return 0;
    }

    juce::MemoryInputStream stream (content, false);
    return loadMidiStream (stream);
}

int MidiFileManager::loadMidiStream (juce::InputStream& stream)
{
    tracks.clear();
    midiFile.clear();

    juce::MemoryBlock content;

    // Asking for one byte too many tells a stream of exactly maxFileBytes, which is accepted, from
    // a longer one.
    if (stream.readIntoMemoryBlock (content, maxFileBytes + 1) > (size_t) maxFileBytes)
        return 0;

    juce::MemoryInputStream input (content, false);

    // Note-offs are not invented for unmatched note-ons: the tracks play what the file holds.
    if (! midiFile.readFrom (input, false) || midiFile.getNumTracks() == 0)
    {
        midiFile.clear();
        return 0;
    }

    // Ticks per quarter note when positive. SMPTE timing gives a negative value, for which no
    // markers are made and collectEventsNow finds no grid.
    resolution = midiFile.getTimeFormat();
    gridStep = resolution;
    halfGridStep = resolution / 2;
    lastEventTick = -1;

    for (int i = 0; i < midiFile.getNumTracks(); ++i)
    {
        const auto& sequence = *midiFile.getTrack (i);
        // A load makes new tracks, so channel and transpose settings return to their defaults and
        // event arrays fetched earlier no longer belong to a track.
        tracks.push_back (std::make_unique<Track> (sequence));
        lastEventTick = juce::jmax (lastEventTick, (int) clampToInt ((juce::int64) sequence.getEndTime()));
    }

    juce::MidiMessageSequence timeSignatures;
    midiFile.findAllTimeSigEvents (timeSignatures);
    makeBarsAndBeats (timeSignatures, lastEventTick);

    if (barsAndBeats.getNumEvents() > 0)
        lastEventTick = juce::jmax (lastEventTick, (int) clampToInt ((juce::int64) barsAndBeats.getEndTime()));

    resetToStart();
    return (int) tracks.size();
}

// Until a signature changes it, a bar has four beats of a quarter note. At resolution 480 with a
// last tick of 1920, beats fall on 0, 480, 960, 1440 and 1920, the last being bar 2, beat 1.
void MidiFileManager::makeBarsAndBeats (const juce::MidiMessageSequence& timeSignatures, int lastTick)
{
    barBeatsTrack.reset();
    barsAndBeats.clear();

    juce::int64 time = 0;
    int bar = 1, beat = 1, beatsPerBar = 4, beats = 0;
    juce::int64 beatLength = resolution;

    auto emitUpTo = [&] (juce::int64 endTime)
    {
        // With a beat length of 0 or less, time would never pass the end, so no beat is made. The
        // beats are counted across all calls, so maxBeats limits the whole file.
        while (beatLength > 0 && time <= endTime && beats < maxBeats)
        {
            barsAndBeats.addEvent (juce::MidiMessage::pitchWheel (1, bar & 0x3FFF), (double) time);
            barsAndBeats.addEvent (juce::MidiMessage::controllerEvent (1, 1, beat & 0x7F), (double) time);
            ++beats;

            if (beat >= beatsPerBar)
            {
                ++bar;
                beat = 1;
            }
            else
            {
                ++beat;
            }

            time += beatLength;
        }
    };

    for (int i = 0; i < timeSignatures.getNumEvents(); ++i)
    {
        const auto& signature = timeSignatures.getEventPointer (i)->message;
        emitUpTo ((juce::int64) signature.getTimeStamp());

        // Read from the event itself: the denominator is a power of two given by its exponent.
        if (signature.getMetaEventLength() >= 2)
        {
            const auto* d = signature.getMetaEventData();
            beatsPerBar = d[0];
            // A whole note shifted right by the exponent: at resolution 480, exponent 3 gives 1920
            // >> 3 = 240 ticks. Exponents from 31 up give 0, which halts the markers until another
            // signature sets a length.
            beatLength = d[1] < 31 ? (4 * (juce::int64) resolution) >> d[1] : 0;
        }
    }

    emitUpTo (lastTick);
    barBeatsTrack = std::make_unique<Track> (barsAndBeats);
}

void MidiFileManager::resetToStart()
{
    for (auto& track : tracks)
        track->rewind();

    if (barBeatsTrack != nullptr)
        barBeatsTrack->rewind();

    collectionPoint = currentTick = currentBar = currentBeat = 0;
}

// One call moves on by a single grid step, however far the position has run ahead, so a caller
// that is behind must call again. At resolution 480 with four divisions, the collection at tick
// 240 takes events up to 300 and sets the next point to 360.
void MidiFileManager::collectEventsNow (int position, bool collectAll)
{
    juce::ignoreUnused (collectAll);

    if (collectionPoint > position)
        return;

    const juce::int64 limit = (juce::int64) collectionPoint + halfGridStep;
    const int transpose = fileTranspose();

    for (auto& track : tracks)
        track->collect (limit, transpose);

    // passMarkers comes first in the condition so that the markers advance even without a
    // listener. A failed load empties the tracks but keeps the former marker track, hence the test
    // for tracks. The listener gets one call, for the latest beat, before the tick and collection
    // point below are updated.
    if (barBeatsTrack != nullptr && ! tracks.empty())
        if (barBeatsTrack->passMarkers (limit, currentBar, currentBeat) && barBeatListener != nullptr)
            barBeatListener->barBeatReached (currentBar, currentBeat);

    currentTick = resolution > 0 ? collectionPoint % resolution : 0;
    collectionPoint = (int) clampToInt (gridStep > 0 ? (juce::int64) collectionPoint + gridStep : (juce::int64) position + 1);
}

// Resolution 480 in 4 divisions gives a step of 120 and a half step of 60. More divisions than
// ticks give a step of 0, which collectEventsNow treats as no grid. Loading a file sets the grid
// back to one beat, so call this afterwards.
void MidiFileManager::setQuantise (int divisions)
{
    if (divisions <= 0)
    {
        gridStep = -1;
        halfGridStep = 0;
        return;
    }

    gridStep = resolution / divisions;
    halfGridStep = gridStep / 2;
}

MidiFileManager::Track* MidiFileManager::getTrack (int track) const noexcept
{
    return juce::isPositiveAndBelow (track, (int) tracks.size()) ? tracks[(size_t) track].get() : nullptr;
}

void MidiFileManager::mapOutputChannel (int track, int channel)
{
    if (auto* t = getTrack (track))
        t->outputChannel = juce::isPositiveAndBelow (channel - 1, 16) ? channel : ownChannels;
}

void MidiFileManager::setFollowGlobalTranspose (int track, bool follow)
{
    if (auto* t = getTrack (track))
        t->followGlobalTranspose = follow;
}

VXSDynamicArrayInstance<juce::MidiMessage>* MidiFileManager::getCurrentEvents (int track) const noexcept
{
    auto* t = getTrack (track);
    return t != nullptr ? t->currentEvents.get() : nullptr;
}

int MidiFileManager::getOutputChannel (int track) const noexcept
{
    auto* t = getTrack (track);
    return t != nullptr ? t->outputChannel : ownChannels;
}

bool MidiFileManager::getFollowGlobalTranspose (int track) const noexcept
{
    auto* t = getTrack (track);
    return t != nullptr && t->followGlobalTranspose;
}

// Adds the tracker's count for each held note, not 1; a track number outside the file gives 0.
int MidiFileManager::getNumHeldNotes (int track) const noexcept
{
    auto* t = getTrack (track);
    auto held = 0;

    if (t != nullptr)
        t->heldNotes.forEachUsedChannel ([&held] (int, const MidiEventTracker& channel)
        {
            channel.forEachHeldNote ([&held] (int, int count) { held += count; });
        });

    return held;
}

} // namespace vux
