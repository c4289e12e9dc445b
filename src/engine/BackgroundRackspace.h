#pragma once

#include "engine/RackSpace.h"

#include <atomic>

namespace vux
{

class AudioFilePlayerAudioProcessor;

/** The rackspace that is always active while the program runs, named "Background": never
    shown, never saved with the show, and edits to it never mark the show changed.

    Its graph drives the transport (the play head's step runs before each of its blocks) and
    holds the metronome: two audio file players, one for the accent click on the first beat
    of a bar and one for the click on the other beats, wired to the output channels of the
    setting "metronomeChannels". The clicks come from the files the settings name, or from the
    built-in sounds.

    Everything runs on the message thread except playMetronomeClick (the audio thread) and
    stopMetronomePlayers (the audio thread, or with the audio callback lock held).
*/
class BackgroundRackspace : public RackSpace
{
public:
    /** Reads "metronomeAccentFile", "metronomeBeatFile", "metronomeVolume" and the metronome
        channels, and wires the players. */
    BackgroundRackspace();
    ~BackgroundRackspace() override;

    /** Edits to the background rackspace never concern the show. */
    void changed() override {}
    bool isBackgroundRackspace() const override { return true; }

    //==============================================================================
    /** Load a click into the accent or the beat player; an empty path, a missing file, a
        folder or a file that does not load gives the built-in click. */
    void loadMetronomeAccentFile (const juce::String& path);
    void loadMetronomeBeatFile (const juce::String& path);

    /** As the loads above, also storing the path ("metronomeAccentFile", "metronomeBeatFile"). */
    void selectMetronomeAccentFile (const juce::String& path);
    void selectMetronomeBeatFile (const juce::String& path);

    /** Sets "Lane 1 Volume" of both players to percent / 100 and stores "metronomeVolume". */
    void setMetronomeVolume (int percent);

    /** Rewires both players to the output channels of "metronomeChannels" (only their first
        output, which carries the click). */
    void connectMetronomeOutputs();

    //==============================================================================
    /** Recording of the audio inputs. Stand-in until the recorder exists: it keeps only
        whether a recording was asked for. Any thread. */
    void startRecording() noexcept                  { recording = true; }
    void stopRecording() noexcept                   { recording = false; }
    bool isRecording() const noexcept               { return recording.load(); }

    //==============================================================================
    /** Audio thread, before the graph renders the block: stops both clicks and starts the
        accent or the beat click, so it sounds in this very block. */
    void playMetronomeClick (bool accent) noexcept;

    /** Stops and rewinds both players. */
    void stopMetronomePlayers() noexcept;

    /** Audio thread, before each block of its graph: the transport step, when this is the
        show's background rackspace. */
    void runTransportStep (int numSamples) noexcept;

    /** Blocks its graph has rendered since it was built. Any thread. */
    juce::int64 getNumBlocksProcessed() const noexcept { return blocksProcessed.load(); }

    AudioFilePlayerAudioProcessor& getAccentPlayer() const noexcept { return *accentPlayer; }
    AudioFilePlayerAudioProcessor& getBeatPlayer() const noexcept   { return *beatPlayer; }
    juce::uint32 getAccentNodeId() const noexcept                    { return accentNodeId; }
    juce::uint32 getBeatNodeId() const noexcept                      { return beatNodeId; }

private:
    AudioFilePlayerAudioProcessor* addPlayer (juce::uint32& nodeId);
    void loadClick (AudioFilePlayerAudioProcessor& player, const juce::String& path, const juce::MemoryBlock& builtIn);
    void disconnectNode (juce::uint32 nodeId);

    std::atomic<bool> recording { false };

    // Owned by their graph nodes.
    AudioFilePlayerAudioProcessor* accentPlayer = nullptr;
    AudioFilePlayerAudioProcessor* beatPlayer = nullptr;
    juce::uint32 accentNodeId = 0, beatNodeId = 0;
    std::atomic<juce::int64> blocksProcessed { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BackgroundRackspace)
};

} // namespace vux
