#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace vux
{

class Setlist;
struct CommandContext;
struct ProgramServices;

/** New, remove, duplicate and rename setlist, the song finders, the setlist view, and a
    stand-alone show made from the active setlist. */
namespace SetlistCommands
{
    /** Carries out the command when it is one of these; false for any other id. */
    bool perform (juce::CommandID id, const CommandContext& context, const ProgramServices& services);

    /** Which setlist becomes active after the one at `removed` went, `previous` having been
        active, with `remaining` setlists left. */
    int chooseSetlistAfterRemoval (int previous, int removed, int remaining);

    /** The stand-alone show of a setlist: the show's tempo and time signature, the rackspaces
        its songs use (each once, in order of use), its songs with their parts pointing at
        positions among those rackspaces, and the setlist itself unless it is the master list.
        `beforeSong` runs before each song (it may run the message loop); null when the
        setlist or one of its songs went meanwhile. */
    std::unique_ptr<juce::XmlElement> createStandAloneShow (const ProgramServices& services, const Setlist& setlist,
                                                            const std::function<void (const juce::String& songName)>& beforeSong);
}

} // namespace vux
