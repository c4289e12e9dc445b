#pragma once

#include "internal/audio/InternalPlugin.h"
#include "internal/fileplayer/SamplerLaneSet.h"

#include <atomic>
#include <memory>

namespace juce
{
class AudioFormatReader;
}

namespace vux
{

/** The audio file player block: eight lanes that play sounds from files on the player's
    eight outputs; it has no inputs.

    Stand-in: only what the metronome's two click players need is here (a metronome instance,
    a lane's sound from a file or from a WAV image in memory, the lanes' outputs and volumes,
    the global loop, start, stop and rewind). The complete player, with its editor and the
    block the user places in rackspaces, replaces it.

    A metronome instance posts no user-interface updates and tells no host anything.
*/
class AudioFilePlayerAudioProcessor : public InternalPlugin
{
public:
    static constexpr int numOutputs = SamplerLaneSet::numOutputs;

    /** "Lane 1 Volume" to "Lane 8 Volume"; the parameters before them are not used yet. */
    static constexpr int firstLaneVolumeParameter = 25;
    static constexpr int numParameters = firstLaneVolumeParameter + SamplerLaneSet::numLanes;

    /** The longest sound a lane takes: 20 minutes, and never more than 2^26 frames (a
        damaged header may claim any length). */
    static constexpr double maximumSoundSeconds = 20.0 * 60.0;
    static constexpr juce::int64 maximumSoundFrames = juce::int64 (1) << 26;

    explicit AudioFilePlayerAudioProcessor (bool metronomeInstance);
    ~AudioFilePlayerAudioProcessor() override;

    bool isMetronomeInstance() const noexcept { return metronome; }

    //==============================================================================
    /** Loads an audio file into a lane (message thread). False, with a line in the log, when
        the file cannot be read; the lane keeps its sound then. */
    bool loadLaneFile (int lane, const juce::String& path, const juce::String& fullPath);

    /** Loads a WAV image into the first lane, reading from the stream (message thread). */
    bool loadWavFromMemory (std::unique_ptr<juce::InputStream> stream);

    /** Stops every lane and rewinds the lanes and the play position. */
    void stopPlayback() noexcept;

    /** Starts every lane from the play position and sets the playing flag. */
    void startPlayback() noexcept;

    bool isPlaying() const noexcept              { return playing.load(); }

    void setGlobalLoop (bool shouldLoop) noexcept { lanes.setLooping (shouldLoop); }
    bool getGlobalLoop() const noexcept          { return lanes.isLooping(); }

    void setLaneOutput (int lane, int choice) noexcept { lanes.setOutputChoice (lane, choice); }

    SamplerLaneSet& getLanes() noexcept          { return lanes; }
    const SamplerLaneSet& getLanes() const noexcept { return lanes; }

    //==============================================================================
    const juce::String getName() const override  { return "Audio File Player"; }
    void fillInPluginDescription (juce::PluginDescription& description) const override;
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using InternalPlugin::processBlock;
    bool acceptsMidi() const override            { return false; }
    bool producesMidi() const override           { return false; }

    int getNumPrograms() override                { return 1; }
    int getCurrentProgram() override             { return 0; }
    const juce::String getProgramName (int) override { return "Default"; }

    void getStateInformation (juce::MemoryBlock& destination) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    void setRackSpace (RackSpace*) override      {}

    float getParameterValue (int index) const override;
    juce::String getParameterValueText (int index) const override;
    juce::String getParameterNameOf (int index) const override;

protected:
    int writeParameter (int index, float value) override;

private:
    bool loadLane (int lane, std::unique_ptr<juce::AudioFormatReader> reader, const juce::String& what);

    const bool metronome;
    SamplerLaneSet lanes;
    std::atomic<bool> playing { false };
    double playPositionSeconds = 0.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioFilePlayerAudioProcessor)
};

} // namespace vux
