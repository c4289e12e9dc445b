#pragma once

#include "internal/audio/InternalPlugin.h"

#include <atomic>
#include <memory>

namespace vux
{

/** A line mixer block of stereo channels, in three sizes: 4, 8 or 16 audio channels each
    way, that is 2, 4 or 8 mixer channels.

    Mixer channel i owns input bus i (stereo, or mono once the user switches it) and adds
    its signal into one stereo output bus of its choosing. Per channel it has volume,
    balance (an equal-power pan for a mono input), solo, mute, output selection and two peak
    meters, all as numbered parameters (seven per channel), so that widgets, variations,
    scripts, MIDI and OSC reach them like any plug-in's. Volume and balance changes are
    smoothed over the following blocks.

    Parameters are written on any thread and read afresh by the audio thread each block,
    without locks; channel names change on the message thread only.
*/
class AudioMixerProcessor : public InternalPlugin
{
public:
    enum Variant
    {
        eightChannels = 0,
        sixteenChannels = 1,
        fourChannels = 2
    };

    enum ParameterKind
    {
        volumeParameter = 0,
        balanceParameter,
        soloParameter,
        muteParameter,
        outputParameter,
        leftMeterParameter,
        rightMeterParameter,
        parametersPerChannel
    };

    /** Parameters by the index above (InternalPlugin's numbering). */
    float getParameterValue (int index) const override;
    juce::String getParameterValueText (int index) const override;
    juce::String getParameterNameOf (int index) const override;

    /** A variant number other than the three above gives a block without buses. Renamed
        channels are told to the program's views through the notifications given, which
        outlive it. */
    AudioMixerProcessor (int variant, juce::ActionBroadcaster& notifications);
    ~AudioMixerProcessor() override;

    /** The notifications the block was given: its editor tells the program's views of a
        renamed channel through them. */
    juce::ActionBroadcaster& getNotifications() const noexcept { return notifications; }

    int getVariant() const noexcept          { return variant; }
    int getNumMixerChannels() const noexcept { return numChannels; }

    /** The output bus a mixer channel is added into, always within 0..N-1. */
    int getOutputIndex (int channel) const noexcept;

    /** Channel names travel in the saved state; the message thread renames. */
    juce::String getChannelName (int channel) const;
    void setChannelName (int channel, const juce::String& newName);

    /** Replaces the name getName() answers (the description keeps the variant's). */
    void setBlockName (const juce::String& newName) { blockName = newName; }

    /** The gain applied at the end of the last block (audio thread's value). */
    float getCurrentGain (int channel) const noexcept;

    //==============================================================================
    const juce::String getName() const override { return blockName; }
    void fillInPluginDescription (juce::PluginDescription& description) const override;
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using InternalPlugin::processBlock;

    bool isBusesLayoutSupported (const BusesLayout& layout) const override;
    bool canAddBus (bool) const override    { return false; }
    bool canRemoveBus (bool) const override { return false; }

    const juce::String getInputChannelName (int channelIndex) const override;
    const juce::String getOutputChannelName (int channelIndex) const override;
    bool isInputChannelStereoPair (int) const override  { return false; }
    bool isOutputChannelStereoPair (int) const override { return true; }

    //==============================================================================

private:
    int writeParameter (int index, float value) override;
    void writeState (juce::XmlElement& state) override;
    void restoreState (const juce::XmlElement& state) override;

    struct Channel;

    /** An input and an output bus per mixer channel, both stereo: "Channel 1-2", ... */
    static BusesProperties busesFor (int numChannels);

    Channel* channelFor (int parameterIndex) const noexcept;
    void recomputeAnySolo() noexcept;
    void setOutputIndex (int channel, int index) noexcept;
    void mixChannel (int channel, int numSamples, juce::AudioBuffer<float>& output) noexcept;

    const int variant;
    juce::ActionBroadcaster& notifications;
    const int numChannels;
    juce::String blockName;
    std::unique_ptr<Channel[]> channels;
    std::atomic<bool> anySolo { false };

    // Audio thread, sized by prepareToPlay.
    juce::AudioBuffer<float> scratch, working;
    float gainStep = 0.05f, balanceStep = 0.025f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioMixerProcessor)
};

} // namespace vux
