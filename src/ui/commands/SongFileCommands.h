#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vux
{

struct CommandContext;
struct ProgramServices;

/** Song files in and out of the show, songs made or updated from ChordPro files, and the
    lyrics window with its load and save. */
namespace SongFileCommands
{
    /** Carries out the command when it is one of these; false for any other id. */
    bool perform (juce::CommandID id, const CommandContext& context, const ProgramServices& services);

    /** The folder inside `chosen` that a setlist's songs are exported to: its name with the
        characters a file name cannot hold removed. None (a default file) when nothing
        usable is left ("", "." or "..") or the result would not lie inside `chosen`. */
    juce::File makeExportFolder (const juce::File& chosen, const juce::String& setlistName);

    /** Exports the songs of the active setlist into the folder, with a progress window, a
        warning for each song that failed and a report of the count. */
    void exportSetlistSongs (const ProgramServices& services, const juce::File& folder);

    /** Makes or updates a song for each ChordPro file, copying files from outside the lyrics
        folder into it first (after asking once). */
    void importChordProFiles (const ProgramServices& services, const juce::Array<juce::File>& files);

    /** The lyrics reference of a file inside the lyrics folder: its path after the folder's,
        starting with the separator. */
    juce::String makeLyricsReference (const juce::File& file, const juce::File& lyricsFolder);
}

} // namespace vux
