#pragma once

#include "midi/MidiSetlistCommands.h"

#include <juce_core/juce_core.h>

namespace vux
{

class SetlistManager;
class Setlist;
class Song;

/** The setlists' side of what the MIDI control listener and its global commands ask of them;
    installed by the setlists it serves, which outlive it. */
class SetlistMidiCommands : public MidiSetlistCommands
{
public:
    explicit SetlistMidiCommands (SetlistManager& setlists);

    bool selectByProgramChange (int program) override;
    void stepSong (bool next) override;
    void stepSongPart (bool next) override;
    void selectSongPart (int part) override;
    void captureSongPart() override;

private:
    Setlist* activeSetlist() const;
    Song* activeSong() const;

    SetlistManager& setlists;

    JUCE_DECLARE_NON_COPYABLE (SetlistMidiCommands)
};

} // namespace vux
