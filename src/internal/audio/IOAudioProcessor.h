#pragma once

#include "internal/audio/InternalPlugin.h"

#include "internal/audio/AudioRecorder.h"

#include <atomic>
#include <memory>
#include <vector>

namespace vux
{

class AudioProcessorGraph;
class Globals;

/** The audio input block (type 0) or audio output block (type 1) of a rackspace.

    The input block brings the device's input channels into its graph, the output block
    adds the graph's audio to the device's output channels; both read and write the device
    buffers that their graph exposes while it renders. Each channel has a smoothed gain and
    a mute switch; both blocks can fade out when their rackspace is switched away, and the
    output block keeps a smoothed output peak by which the rackspace knows when a fading
    rackspace has gone silent.

    Gains, mutes and fade settings are written on other threads and read by the audio
    thread at its next block, without locks.
*/
class IOAudioProcessor : public InternalPlugin
{
public:
    enum Type
    {
        inputBlock = 0,
        outputBlock = 1
    };

    /** The channel count follows the device's active channels plus the virtual ones of
        the block's direction, fixed from now on; the services outlive the block. */
    IOAudioProcessor (int type, AudioProcessorGraph* graph, Globals& services);
    ~IOAudioProcessor() override;

    bool isInputBlock() const noexcept         { return type == inputBlock; }

    /** The services the block works with, for its editor. */
    Globals& getGlobals() const noexcept      { return globals; }
    int getNumChannels() const noexcept        { return numChannels; }

    /** Output block: the device's name of a 0-based channel; empty where it has none. */
    juce::String getChannelName (int channel) const { return channelNames[channel]; }

    /** Sets one channel's target gain (1.0 = unity), or every channel's for a channel
        outside the block; tells the parameter listeners. */
    void setGain (int channel, float gain);
    float getGain (int channel) const noexcept;

    /** 1-based channel; channels outside 1..N are ignored. */
    void setChannelMuted (int channel, bool shouldBeMuted);
    void setAllChannelsMuted (bool shouldBeMuted);
    bool isChannelMuted (int channel) const noexcept;

    /** Starts a linear fade from full level to silence over that time. */
    void startFadeOut (float seconds);

    /** Ends a fade at full level and resumes processing. */
    void cancelFadeOut();

    bool isFading() const noexcept             { return fading.load(); }
    float getFadeLevel() const noexcept        { return fadeLevel.load(); }
    float getFadeStep() const noexcept         { return fadeStep.load(); }

    /** Who takes a channel's peak: each reader sees every peak since its own last call. */
    enum class PeakReader { mainWindow = 0, editor = 1 };

    /** The highest level a 0-based channel reached since the reader's last call, after its
        gain (an output: as sent to the device); the meters take it. Any thread. */
    float takeChannelPeak (int channel, PeakReader reader = PeakReader::mainWindow) noexcept;

    /** The output block's peak after its gains, smoothed over the last blocks; near 0 when
        silent. While the block fades it is the peak before the fade: what the rackspace
        still plays, heard or not. */
    float getSmoothedOutputPeak() const noexcept { return smoothedOutputPeak.load(); }

    /** Input block: the number of graph connections leaving a channel. Changed by the
        rackspace graph under its callback lock. */
    void changeConnectionCount (int channel, int delta) noexcept;
    int getConnectionCount (int channel) const noexcept;

    //==============================================================================
    /** Input block: the recorders of a take, entry i for input channel i, null for a channel
        not recorded. */
    using RecorderList = std::vector<std::unique_ptr<AudioRecorder>>;

    /** Input block, message thread: hands the complete list to the audio thread, which feeds
        every armed recorder from its next block on. False when recording runs already. */
    bool startFeedingRecorders (RecorderList list);

    /** True while a take's recorders hang on this block. */
    bool isRecording() const noexcept { return liveRecorders.load() != nullptr; }

    /** The recorder of an input channel while a take runs, else null. Message thread. */
    AudioRecorder* getRecorder (int channel) const noexcept;

    /** Message thread: detaches the recorders under the audio callback lock, then finishes
        them outside it and tells what each channel wrote and lost; a take that lost blocks
        or writes says so in the log. Nothing happens (and an empty list comes back) when
        nothing records. */
    std::vector<AudioRecorder::Summary> stopRecording();

    //==============================================================================
    const juce::String getName() const override;
    void fillInPluginDescription (juce::PluginDescription& description) const override;
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using InternalPlugin::processBlock;
    bool hasEditor() const override    { return true; }

    int getNumPrograms() override                       { return 0; }
    int getCurrentProgram() override                    { return 0; }
    const juce::String getProgramName (int) override    { return {}; }

    //==============================================================================
    bool registerOSCCallbacks (const juce::String&) override { return true; }

    /** Parameters by index: the channel count, each channel's gain, each level, the overall
        level, then each channel's muting. */
    float getParameterValue (int index) const override;
    juce::String getParameterValueText (int index) const override;
    juce::String getParameterNameOf (int index) const override;

private:
    int writeParameter (int index, float value) override;
    void writeState (juce::XmlElement& state) override;
    void restoreState (const juce::XmlElement& state) override;

    enum class ParameterKind { channelCount, gain, level, overallLevel, muting, none };
    ParameterKind kindOf (int index) const noexcept;
    int channelOf (int index) const noexcept;

    float gainToParameter (float gain) const noexcept;
    float parameterToGain (float value) const noexcept;
    int getDeviceChannelCount() const;

    void applyChannelGain (juce::AudioBuffer<float>& buffer, int channel, float target, bool rampWithinStep) noexcept;
    void processInput (juce::AudioBuffer<float>& buffer) noexcept;
    void holdPeak (int channel, float peak) noexcept;
    void feedRecorder (int channel, const float* samples, int numSamples) const noexcept;
    bool stepFade() noexcept;
    void processOutput (juce::AudioBuffer<float>& buffer, bool fadedOut) noexcept;
    float peakBeforeFade (const juce::AudioBuffer<float>& buffer, int channels, float master) const noexcept;
    void sendToDevice (const juce::AudioBuffer<float>& buffer, int channel) noexcept;

    template <typename Value>
    using ChannelValues = std::unique_ptr<std::atomic<Value>[]>;

    const int type;
    AudioProcessorGraph* const graph;
    Globals& globals;
    const int numChannels;
    const bool routeVirtualOutputs;
    juce::StringArray channelNames;

    ChannelValues<float> gains, currentGains, fadeStartGains;
    ChannelValues<bool> muted;
    ChannelValues<int> connectionCounts;
    ChannelValues<float> channelPeaks;   // one row of numChannels per PeakReader

    std::atomic<float> gainStep { 0.05f }, fadeLevel { 1.0f }, fadeStep { 0.005f };
    std::atomic<bool> fading { false };
    std::atomic<float> smoothedOutputPeak { 0.0f };

    // The list is built whole on the message thread, then published; the audio thread only
    // reads the published pointer.
    std::unique_ptr<RecorderList> recorders;
    std::atomic<RecorderList*> liveRecorders { nullptr };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IOAudioProcessor)
};

} // namespace vux
