#pragma once

#include "setlist/SongPart.h"

#include <map>

namespace vux
{

/** One song of the show: its musical facts, the outgoing program change and its parts.

    Every song belongs to the master setlist, which creates and destroys songs; other
    setlists only point at them. Message thread only.
*/
class Song
{
public:
    /** A song with the default parts of the "defaultParts" setting and a fresh uid. */
    explicit Song (const juce::String& name);
    ~Song();

    juce::String songName;
    juce::String songArtist;
    bool overrideTime = false;
    float bpm = 120.0f;
    int sigNum = 4;
    int sigDen = 4;
    int rootNote = 0;
    bool usesMinorKey = false;
    int transpose = 0;
    juce::String songCordsLyrics;
    juce::String backingTrack;
    juce::OwnedArray<SongPart> parts;
    int currentPart = 0;
    juce::String uid;
    bool locked = false;
    bool sendPC = false;
    int pcToSend = 0;
    int bankToSend = 0;

    SongTime getTime() const noexcept { return { bpm, sigNum, sigDen }; }

    /** "C", "C#/Db" ... "B" for 0 to 11, "C" for anything else. */
    static juce::String getRootNoteName (int rootNote);

    /** 32 lower-case hexadecimal digits, unique. */
    static juce::String createUid();

    //==============================================================================
    SongPart* addPart (const juce::String& name);
    bool removeCurrentPart();
    void movePart (int from, int to);

    /** The existing rackspaces the parts use, once each, in the order of the parts. */
    void collectRackspaces (juce::Array<RackSpace*>& list) const;

    //==============================================================================
    /** Makes the part current and, unless importing, applies it and announces it. */
    void selectPart (int index);
    void nextPart();
    void previousPart();

    /** Sends the song's bank and program to the song MIDI output, when it has one. */
    void sendProgramChange() const;

    //==============================================================================
    /** The full `SONG` element with its parts, each with the key it holds in the master list. */
    std::unique_ptr<juce::XmlElement> createXml() const;

    /** A song from a full `SONG` element. Imported songs take a fresh uid and find their
        rackspaces by uid, through the map where a rackspace stands in for another. */
    static std::unique_ptr<Song> restoreFromXml (const juce::XmlElement& element, bool importing,
                                                 const std::map<juce::String, juce::String>* importMap);

private:
    void makeCurrent (int index, bool tellOSC);
    std::unique_ptr<juce::XmlElement> createPartXml (const SongPart& part, int key) const;
    void restorePart (const juce::XmlElement& element, bool importing,
                      const std::map<juce::String, juce::String>* importMap);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Song)
};

} // namespace vux
