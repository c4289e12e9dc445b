/*
 * Implements the song and setlist built-ins. Queries read one published State and push a value
 * from it, while moves are handed to the installed show services. Except for InSetlistMode, both
 * paths first require setlist mode and end the callback without it. The mode is asked of the
 * script's own rackspace and the data comes from the snapshot, so the queries still check that the
 * snapshot holds a setlist, song or part.
 */
#include "script/library/SongFunctions.h"

#include "script/library/ScriptArguments.h"
#include "script/library/ScriptShowServices.h"

namespace vux
{

namespace
{
    using namespace ScriptArguments;
    using State = ScriptShowServices::State;
    using Move = ScriptShowServices::SetlistMove;

    /** Ends the run outside setlist mode (after the arguments were taken off the stack). */
    void requireSetlistMode (const RuntimeEngine& engine)
    {
        // A script that belongs to no rackspace fails here as well, because isInSetlistMode
        // answers false for it.
        if (! ScriptShowServices::isInSetlistMode (engine))
            fail ("You must be in setlist mode for song operations");
    }

    // Checks the mode, then returns the snapshot. Without installed services it returns a default
    // State with no setlist, so callers never get null and their own checks lead to the neutral
    // answers. The snapshot is fixed for one handler only: the show may change between a script's
    // GetSongCount and its next GetSongName.
    std::shared_ptr<const State> getState (const RuntimeEngine& engine)
    {
        requireSetlistMode (engine);
        auto* services = ScriptShowServices::getCurrent();
        return services != nullptr ? services->getState() : std::make_shared<const State>();
    }

    // An activeSong of -1 fails the range check, so a true result also means that songNames can be
    // indexed with activeSong.
    bool hasActiveSong (const State& state) { return state.hasSetlist && juce::isPositiveAndBelow (state.activeSong, state.songNames.size()); }

    // Common path of the moves. The default partIndex of -1 is for the kinds that select no
    // particular part. Without services the call does nothing, but the setlist mode check still
    // applies.
    void move (const RuntimeEngine& engine, Move kind, int partIndex = -1)
    {
        requireSetlistMode (engine);

        if (auto* services = ScriptShowServices::getCurrent())
            services->moveInSetlist (kind, partIndex);
    }

    // Also serves SongNextPart in the table, just as songMoveUp serves SongPrevPart; changing
    // either one changes two script functions.
    void songMoveDown (RuntimeEngine& engine) { move (engine, Move::nextPart); }
    void songMoveUp (RuntimeEngine& engine)   { move (engine, Move::previousPart); }
    void nextSong (RuntimeEngine& engine)     { move (engine, Move::nextSong); }
    void prevSong (RuntimeEngine& engine)     { move (engine, Move::previousSong); }

    void setSongPart (RuntimeEngine& engine)
    {
        // Popped before move checks the mode, so the argument is off the stack even when the check
        // throws. The index is passed on without a range check here.
        const int index = engine.popInt();
        move (engine, Move::selectPart, index);
    }

    void inSetlistMode (RuntimeEngine& engine)
    {
        // Does not go through requireSetlistMode, so a script can ask this outside setlist mode
        // without ending its callback.
        pushBoolean (engine, ScriptShowServices::isInSetlistMode (engine));
    }

    void getSongCount (RuntimeEngine& engine)
    {
        const auto state = getState (engine);
        engine.pushInt (state->hasSetlist ? state->songNames.size() : 0);
    }

    void getSongName (RuntimeEngine& engine)
    {
        const int index = engine.popInt();
        // An index out of range gives an empty string, because juce::StringArray checks its
        // bounds. The temporary shared pointer keeps the snapshot alive until PushString has
        // returned.
        engine.PushString (getState (engine)->songNames[index]);
    }

    void getSongPartCount (RuntimeEngine& engine)
    {
        const auto state = getState (engine);
        // The parts belong to the active song, so without one the count is 0.
        engine.pushInt (hasActiveSong (*state) ? state->parts.size() : 0);
    }

    void getCurrentSongPart (RuntimeEngine& engine)
    {
        const auto state = getState (engine);
        // The stored index is passed on without comparing it with the number of parts. With 3
        // parts and a stored 5 the script gets 5, while GetCurrentSongPartName answers
        // "(Unknown)". Without an active song the result is -1.
        engine.pushInt (hasActiveSong (*state) ? state->currentPart : -1);
    }

    void getSongPartName (RuntimeEngine& engine)
    {
        const int index = engine.popInt();
        const auto state = getState (engine);
        // Both a missing active song and an index out of range give an empty string here, unlike
        // the functions for the current names, which answer "(Unknown)".
        engine.PushString (hasActiveSong (*state) ? state->parts[index] : juce::String());
    }

    void getCurrentSetlistName (RuntimeEngine& engine)
    {
        const auto state = getState (engine);
        engine.PushString (state->hasSetlist ? state->setlistName : juce::String ("(Unknown)"));
    }

    void getCurrentSongName (RuntimeEngine& engine)
    {
        const auto state = getState (engine);
        // The check must come first: indexing with an activeSong of -1 would push an empty string
        // instead of "(Unknown)".
        engine.PushString (hasActiveSong (*state) ? state->songNames[state->activeSong] : juce::String ("(Unknown)"));
    }

    void getCurrentSongPartName (RuntimeEngine& engine)
    {
        const auto state = getState (engine);
        // Needs both an active song and a part index in range. A part that exists but has an empty
        // name is pushed as an empty string, so "(Unknown)" stands only for a missing part.
        const bool hasPart = hasActiveSong (*state) && juce::isPositiveAndBelow (state->currentPart, state->parts.size());
        engine.PushString (hasPart ? state->parts[state->currentPart] : juce::String ("(Unknown)"));
    }
} // namespace

const SystemFunctionTable& SongFunctions::getTable()
{
    // Each row pairs a script declaration with its handler. The declared parameters and result
    // must match what the handler pops and pushes, which the C++ compiler does not check.
    static const SystemFunctionTable table {
        { "SongMoveDown", "function SongMoveDown() system", "()", "Move to the next part or next song if allowed", songMoveDown, "Songs" },
        { "SongMoveUp", "function SongMoveUp() system", "()", "Move to the previous part or previous song if allowed", songMoveUp, "Songs" },
        { "NextSong", "function NextSong() system", "()", "Move to the next song", nextSong, "Songs" },
        { "PrevSong", "function PrevSong() system", "()", "Move to the previous song", prevSong, "Songs" },
        { "SongNextPart", "function SongNextPart() system", "()", "Move to the next song part of the current song", songMoveDown, "Songs" },
        { "SongPrevPart", "function SongPrevPart() system", "()", "Move to the previous song part of the current song", songMoveUp, "Songs" },
        { "SetSongPart", "function SetSongPart(index : integer) system",
          "(<index : integer>)", "Switch to another part in the current song", setSongPart, "Songs" },
        { "InSetlistMode", "function InSetlistMode() returns boolean system",
          "()", "Returns whether we are currently in setlist mode", inSetlistMode, "Songs" },
        { "GetSongCount", "function GetSongCount() returns integer system",
          "()", "Returns the number of songs in the current setlist", getSongCount, "Songs" },
        { "GetSongName", "function GetSongName(index : integer) returns String system",
          "(<index : integer>)", "Returns the name of the song at the given index in the current setlist", getSongName, "Songs" },
        { "GetSongPartCount", "function GetSongPartCount() returns integer system",
          "()", "Returns the number of parts in the current song", getSongPartCount, "Songs" },
        { "GetCurrentSongPart", "function GetCurrentSongPart() returns integer system",
          "()", "Get the index of the current song part", getCurrentSongPart, "Songs" },
        { "GetSongPartName", "function GetSongPartName(index : integer) returns String system",
          "(<index : integer>)", "Get the name of the song part at the given index", getSongPartName, "Songs" },
        { "GetCurrentSetlistName", "function GetCurrentSetlistName() returns String system",
          "()", "Get the name of the current setlist", getCurrentSetlistName, "Songs" },
        { "GetCurrentSongName", "function GetCurrentSongName() returns String system",
          "()", "Get the name of the current song", getCurrentSongName, "Songs" },
        { "GetCurrentSongPartName", "function GetCurrentSongPartName() returns String system",
          "()", "Get the name of the current song part", getCurrentSongPartName, "Songs" },
    };

    return table;
}

} // namespace vux
