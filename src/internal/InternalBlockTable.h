#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace vux
{

/** What the program says of each of its built-in blocks: the format lists these and every
    block describes itself from its own row, so the two can never tell a different story.

    The numbers are those the show files have always carried (some rows share an id, some
    identifiers differ from their id): documents find their blocks by them, so they stay.
*/
class InternalBlockTable
{
public:
    enum class Kind
    {
        midiIn,
        midiOut,
        midiFilter,
        midiMonitor,
        gainMono,
        gainStereo,
        gainMonoToStereo,
        pitchDetector,
        audioFilePlayer,
        mixer4,
        mixer8,
        mixer16
    };

    struct Entry
    {
        const char* blockName;          // what the block calls itself (getName())
        const char* name;               // the name its description is listed under
        const char* descriptiveName;
        const char* category;
        int uniqueId;
        const char* identifier;
        int inputs, outputs;
        bool isInstrument;
        bool acceptsMidi, producesMidi;
        bool handlesOwnOSC;             // no generic parameter addresses are registered for it
        const char* stateTag;           // the element its state is kept in
    };

    static const Entry& get (Kind kind) noexcept;

    /** The element a block's state is kept in unless its row names another. */
    static constexpr const char* defaultStateTag = "PLUGINSTATE";

    /** A full description of the row, as the block itself gives it before it knows a device. */
    static juce::PluginDescription describe (Kind kind);
    static void describe (const Entry& entry, juce::PluginDescription& description);

    /** The fields every built-in block's description shares. */
    static void fillInCommon (juce::PluginDescription& description);
};

} // namespace vux
