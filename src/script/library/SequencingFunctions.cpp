/*
 * Implements the MidiSequence built-ins as small handlers that take their arguments from the
 * engine's stack, act on the sequence's player and push any result. The sequence carries two
 * values between calls: position, the tick to collect next, and step, the distance to the one
 * after. Loading and quantizing set the step, collecting uses and advances the position, and
 * resetting returns it to 0. A script therefore loads first, quantizes if it wants a finer grid,
 * then alternates collecting with reading the events of each track.
 */
#include "script/library/SequencingFunctions.h"

#include "script/runtime/MidiFileManager.h"
#include "script/library/ScriptArguments.h"
#include "script/runtime/MidiSequence.h"

namespace vux
{

namespace
{
    using namespace ScriptArguments;

    // The sequence is the first declared argument of each function here, so it is popped last. An
    // empty reference ends the callback inside popObject, before a handler touches the player.
    MidiSequence& popSequence (RuntimeEngine& engine) { return popObject<MidiSequence> (engine); }

    // Adds modulo 2^32 by way of unsigned arithmetic, because overflow of a signed int is
    // undefined. For example, 2147483647 + 1 gives -2147483648.
    int wrappingAdd (int a, int b) noexcept
    {
        return static_cast<int> (static_cast<uint32_t> (a) + static_cast<uint32_t> (b));
    }

    void loadMidiFile (RuntimeEngine& engine)
    {
        // The file name was pushed last and so comes off first; swapping these two pops would read
        // each value as the wrong type.
        const auto path = getText (engine.popString());
        auto& sequence = popSequence (engine);
        const int count = sequence.getPlayer().loadMidiFile (path);
        // A loaded file starts with a step of one whole resolution, so at a resolution of 480 the
        // positions run 0, 480, 960. This replaces the step of an earlier MidiSequence_Quantize,
        // which has to be called again after loading. With no tracks the step is 1.
        sequence.step = count > 0 ? sequence.getPlayer().getResolution() : 1;
        engine.pushInt (count);

        // Only a negative count is an error; a count of 0 is returned to the script as an ordinary
        // result. The count is already on the stack when the exception leaves the handler.
        if (count < 0)
            fail ("MidiSequence_LoadMidiFile. File not found: " + path);
    }

    // One handler body for the player's plain integer queries. The getter is a template argument,
    // so each instantiation is a separate function with the signature the table needs. A getter
    // must be const, noexcept and return int to fit.
    template <int (MidiFileManager::*read)() const noexcept>
    void readPlayer (RuntimeEngine& engine)
    {
        engine.pushInt ((popSequence (engine).getPlayer().*read)());
    }

    void mapOutputChannel (RuntimeEngine& engine)
    {
        // Popped in reverse of the declared order (sequence, trackNumber, channel). Both numbers
        // are ints, so exchanging the pops would compile and silently map the wrong track.
        const int channel = engine.popInt();
        const int track = engine.popInt();
        popSequence (engine).getPlayer().mapOutputChannel (track, channel);
    }

    void followGlobalTranspose (RuntimeEngine& engine)
    {
        // popBoolean counts only values above 0 as true, so -1 switches following off.
        const bool follow = popBoolean (engine);
        const int track = engine.popInt();
        popSequence (engine).getPlayer().setFollowGlobalTranspose (track, follow);
    }

    void getCurrentEvents (RuntimeEngine& engine)
    {
        const int track = engine.popInt();
        auto& player = popSequence (engine).getPlayer();

        // Checked before the track number, so a sequence without tracks reports that instead of
        // blaming the index.
        if (player.getTrackCount() <= 0)
            fail ("MidiSequence_GetCurrentEvents. No tracks available.");

        auto* events = player.getCurrentEvents (track);

        // The player answers null for a track it does not accept. That must be caught here, since
        // the script would otherwise receive a null array reference.
        if (events == nullptr)
            fail ("MidiSequence_GetCurrentEvents. Invalid track number: " + juce::String (track));

        // Pushes the pointer the player returned; the events are not copied here.
        engine.pushReference (events);
    }

    void endOfSong (RuntimeEngine& engine)
    {
        pushBoolean (engine, popSequence (engine).getPlayer().isEndOfSong());
    }

    void collectEventsNow (RuntimeEngine& engine)
    {
        auto& sequence = popSequence (engine);
        auto& player = sequence.getPlayer();
        // Collects at the current position first and advances afterwards, so the first call after
        // a reset handles position 0. At resolution 480 with 4 divisions, successive calls collect
        // at 0, 120 and 240.
        player.collectEventsNow (sequence.position, true);
        sequence.position = wrappingAdd (sequence.position, sequence.step);
    }

    void resetToStart (RuntimeEngine& engine)
    {
        auto& sequence = popSequence (engine);
        // The sequence's position and the player's own state are reset together, so that the next
        // collection starts at 0 in both. The step is left alone, which keeps the chosen grid.
        sequence.position = 0;
        sequence.getPlayer().resetToStart();
    }

    void quantize (RuntimeEngine& engine)
    {
        const int divisions = engine.popInt();
        auto& sequence = popSequence (engine);
        sequence.getPlayer().setQuantise (divisions);
        // Divides the resolution into equal steps with integer division: 480 with 4 divisions
        // gives 120, and with 7 gives 68, dropping the remainder. Zero or a negative value selects
        // a step of 1 and also avoids dividing by zero. The position is kept, so a new grid
        // continues from wherever the sequence stands.
        sequence.step = divisions > 0 ? sequence.getPlayer().getResolution() / divisions : 1;
    }

    // These are pointers to instantiations of readPlayer, named so that the table can list them
    // like the handwritten handlers.
    const auto getTrackCount = readPlayer<&MidiFileManager::getTrackCount>;
    const auto getCurrentBar = readPlayer<&MidiFileManager::getCurrentBar>;
    const auto getCurrentBeat = readPlayer<&MidiFileManager::getCurrentBeat>;
    const auto getCurrentTick = readPlayer<&MidiFileManager::getCurrentTick>;
    const auto getResolution = readPlayer<&MidiFileManager::getResolution>;
} // namespace

const SystemFunctionTable& SequencingFunctions::getTable()
{
    // Each row joins a script declaration to its handler. The handler must pop exactly the
    // declared parameters, last first, and push a result only if one is declared; the C++ compiler
    // cannot check this, so a signature and its handler have to change together.
    static const SystemFunctionTable table {
        { "MidiSequence_LoadMidiFile", "function MidiSequence_LoadMidiFile(sequence : MidiSequence, fromFile : String) returns integer system",
          "(<sequence : MidiSequence>, <fromFile : String>)",
          "Loads a midi file and returns the number of tracks - Experimental - not yet supported - do not even ask!", loadMidiFile, "Sequencing" },
        { "MidiSequence_GetTrackCount", "function MidiSequence_GetTrackCount(sequence : MidiSequence) returns integer system",
          "(<sequence : MidiSequence>)",
          "Returns the number of tracks in a loaded MIDI file - Experimental - not yet supported - do not even ask!", getTrackCount, "Sequencing" },
        { "MidiSequence_GetCurrentBar", "function MidiSequence_GetCurrentBar(sequence : MidiSequence) returns integer system",
          "(<sequence : MidiSequence>)",
          "Returns the current bar - Experimental - not yet supported - do not even ask!", getCurrentBar, "Sequencing" },
        { "MidiSequence_GetCurrentBeat", "function MidiSequence_GetCurrentBeat(sequence : MidiSequence) returns integer system",
          "(<sequence : MidiSequence>)",
          "Returns the current beat of the current bar - Experimental - not yet supported - do not even ask!", getCurrentBeat, "Sequencing" },
        { "MidiSequence_GetCurrentTick", "function MidiSequence_GetCurrentTick(sequence : MidiSequence) returns integer system",
          "(<sequence : MidiSequence>)",
          "Returns the current tick offset - Experimental - not yet supported - do not even ask!", getCurrentTick, "Sequencing" },
        { "MidiSequence_MapOutputChannel", "function MidiSequence_MapOutputChannel(sequence : MidiSequence, trackNumber : integer, channel : integer) system",
          "(<sequence : MidiSequence>, <trackNumber : integer>, <channel : integer>)",
          "Map the output channel for a track to the specified number between 1-16. Set to 0 to use individual event channel - Experimental - not yet supported - do not even ask!",
          mapOutputChannel, "Sequencing" },
        { "MidiSequence_FollowGlobalTranspose", "function MidiSequence_FollowGlobalTranspose(sequence : MidiSequence, trackNumber : integer, follow : boolean) system",
          "(<sequence : MidiSequence>, <trackNumber : integer>, <follow : boolean>)",
          "When true MIDI note events will be transposed by the global transpose amount", followGlobalTranspose, "Sequencing" },
        { "MidiSequence_GetCurrentEvents", "function MidiSequence_GetCurrentEvents(sequence : MidiSequence, trackNumber : integer) returns MidiMessage array system",
          "( <sequence : MidiSequence>, <trackNumber : integer> )",
          "Access the current events at the current grid position for the specified track - Experimental - not yet supported - do not even ask!",
          getCurrentEvents, "Sequencing" },
        { "MidiSequence_EndOfSong", "function MidiSequence_EndOfSong(sequence : MidiSequence) returns Boolean system",
          "(<sequence : MidiSequence>)",
          "True if there are no more events in track - Experimental - not yet supported - do not even ask!", endOfSong, "Sequencing" },
        { "MidiSequence_CollectEventsNow", "function MidiSequence_CollectEventsNow(sequence : MidiSequence) system",
          "(<sequence : MidiSequence>)",
          "Collect events at the current position - Experimental - not yet supported - do not even ask!", collectEventsNow, "Sequencing" },
        { "MidiSequence_ResetToStart", "function MidiSequence_ResetToStart(sequence : MidiSequence) system",
          "(<sequence : MidiSequence>)",
          "Reset to the beginning of the track - Experimental - not yet supported - do not even ask!", resetToStart, "Sequencing" },
        { "MidiSequence_Quantize", "function MidiSequence_Quantize(sequence : MidiSequence, q : integer) system",
          "(<sequence : MidiSequence>, <q : integer)",
          "Grid quantize - 1 2 4 8 16 - Experimental - not yet supported - do not even ask!", quantize, "Sequencing" },
        // Declared with its Integer result, which the function has always pushed.
        { "MidiSequence_GetResolution", "function MidiSequence_GetResolution(sequence : MidiSequence) returns integer system",
          "(<sequence : MidiSequence>)",
          "Get the base resolution of the sequence - Experimental - not yet supported - do not even ask!", getResolution, "Sequencing" },
    };

    // The table is built once, on the first call, and lasts until the program ends, so callers may
    // keep references into it.
    return table;
}

} // namespace vux
