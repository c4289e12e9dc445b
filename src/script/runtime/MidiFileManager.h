#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>
#include <vector>

namespace vux
{

template <typename T> class VXSDynamicArrayInstance;

/** Plays a standard MIDI file for a script's MidiSequence, one collection at a time: the
    script advances its own position in ticks of the file and, at each collection, gets per
    track the channel messages that have become due, re-channelled and transposed as set, on a
    grid of its choosing. Beside the file's tracks a track of bar and beat markers (made from
    the file's time signatures) gives the current bar and beat.

    It does no timing of its own and runs on the thread of the script that owns it. */
class MidiFileManager
{
public:
    /** An output channel that leaves every message on its own channel. */
    static constexpr int ownChannels = 17;

    /** The most messages a track hands over at one collection. */
    static constexpr int maxEventsPerCollection = 127;

    /** Files larger than this are not read. */
    static constexpr int64_t maxFileBytes = 64 * 1024 * 1024;

    /** Bar and beat markers stop after this many beats (days of music), so that a file with a
        distant last event cannot fill the memory with markers. */
    static constexpr int maxBeats = 200000;

    /** Told the current bar and beat whenever a collection passes bar and beat markers, on
        the thread that collects. */
    class BarBeatListener
    {
    public:
        virtual ~BarBeatListener() = default;
        virtual void barBeatReached (int bar, int beat) = 0;
    };

    MidiFileManager();
    virtual ~MidiFileManager();

    /** One listener at most; null removes it. The listener must outlive the manager or be
        removed first. */
    void setBarBeatListener (BarBeatListener* listener) noexcept  { barBeatListener = listener; }

    /** Drops the file held before and reads another. "~/" at the start stands for the home
        folder; any other path must be absolute. Returns -1 for an empty path or one that names
        no regular file (nothing, a folder, a pipe: never opened, and logged), else the
        number of tracks read (0 when it is no MIDI file or cannot be read). A file with
        tracks sets the resolution and a grid of one beat, and rewinds. */
    int loadMidiFile (const juce::String& path);

    /** Reads a MIDI file's content from a stream (what loadMidiFile does once the file is open):
        the number of tracks read, 0 when it is no MIDI file or longer than maxFileBytes. */
    int loadMidiStream (juce::InputStream& stream);

    /** Rewinds every track and the markers and forgets the tracks' held notes: collection
        point, tick, bar and beat go to 0. */
    void resetToStart();

    /** When the position has reached the collection point: replaces each track's current events
        by its channel messages due up to the collection point plus half a grid step (at most
        127; the others due then come with the next collection), updates bar, beat and tick, and moves
        the collection point on by a grid step (to the position + 1 without a grid). Before the
        collection point nothing changes. Every caller collects all tracks: `collectAll` is true. */
    void collectEventsNow (int position, bool collectAll);

    /** Divisions of a beat: a grid step of resolution / q (half of it taken either side); q of 0
        or less removes the grid. */
    void setQuantise (int divisions);

    /** A channel 1..16 for every message of the track, any other value for their own channels.
        Track numbers outside the file are ignored, here and below. */
    void mapOutputChannel (int track, int channel);
    void setFollowGlobalTranspose (int track, bool follow);

    int getTrackCount() const noexcept                { return (int) tracks.size(); }
    int getResolution() const noexcept                { return resolution; }
    int getGridStep() const noexcept                  { return gridStep; }
    int getHalfGridStep() const noexcept              { return halfGridStep; }
    int getCollectionPoint() const noexcept           { return collectionPoint; }
    int getCurrentBar() const noexcept                { return currentBar; }
    int getCurrentBeat() const noexcept               { return currentBeat; }
    int getCurrentTick() const noexcept               { return currentTick; }
    int getLastEventTick() const noexcept             { return lastEventTick; }
    bool isEndOfSong() const noexcept                 { return collectionPoint > lastEventTick; }

    /** The track's current events (the same array object for the track's whole life), or null
        for a track number outside the file. */
    VXSDynamicArrayInstance<juce::MidiMessage>* getCurrentEvents (int track) const noexcept;

    int getOutputChannel (int track) const noexcept;
    bool getFollowGlobalTranspose (int track) const noexcept;

    /** The bar and beat markers: at every beat a pitch wheel on channel 1 whose value is the
        bar, and controller 1 whose value is the beat in the bar, both counted from 1. */
    const juce::MidiMessageSequence& getBarsAndBeats() const noexcept { return barsAndBeats; }

    /** Notes the track has started and not yet ended since the last rewind. */
    int getNumHeldNotes (int track) const noexcept;

private:
    struct Track;

    Track* getTrack (int track) const noexcept;
    void makeBarsAndBeats (const juce::MidiMessageSequence& timeSignatures, int lastTick);

    juce::MidiFile midiFile;
    juce::MidiMessageSequence barsAndBeats;
    std::vector<std::unique_ptr<Track>> tracks;
    std::unique_ptr<Track> barBeatsTrack;
    BarBeatListener* barBeatListener = nullptr;

    int resolution = 0;
    int gridStep = 0;
    int halfGridStep = 0;
    int collectionPoint = 0;
    int currentBar = 0;
    int currentBeat = 0;
    int currentTick = 0;
    int lastEventTick = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiFileManager)
};

} // namespace vux
