#pragma once

#include "internal/audio/InternalPlugin.h"
#include "plugins/PluginDescription.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

namespace vux
{

/** Stands in a rackspace's graph for a plug-in that cannot be made here, or whose loading
    is put off, and keeps everything the show holds about it: its description, its state
    bytes and its bus layout, handed back unchanged when the rackspace is written.

    Audio passes through on the channels its input and output share, the other outputs are
    silent, and MIDI passes unchanged. Only the PROCESSOR element reader creates it.
*/
class ChameleonAudioProcessor : public InternalPlugin
{
public:
    ChameleonAudioProcessor (const juce::String& name, const PluginDescription& description,
                             bool delayedLoading,
                             std::optional<juce::AudioProcessor::BusesLayout> layout = std::nullopt);
    ~ChameleonAudioProcessor() override;

    /** True while it stands for a plug-in whose loading is put off, false for a missing one. */
    bool isDelayedLoading() const noexcept                     { return delayedLoading; }
    void setDelayedLoading (bool isDelayed) noexcept           { delayedLoading = isDelayed; }

    /** The missing plug-in's description, flags included. */
    const PluginDescription& getStoredDescription() const noexcept { return storedDescription; }

    /** The layout the PROCESSOR writer stores; layout changes made on the block do not
        touch it.
    */
    const juce::AudioProcessor::BusesLayout& getStoredLayout() const noexcept { return storedLayout; }

    /** The stored state bytes; null until a state was handed over. */
    const juce::MemoryBlock* getStoredState() const noexcept   { return storedState.get(); }

    /** Channels a placeholder may report; descriptions from a file are clamped to it. */
    static constexpr int maxChannels = 128;

    //==============================================================================
    const juce::String getName() const override                { return pluginName; }
    void prepareToPlay (double, int) override                  {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    void processBlock (juce::AudioBuffer<double>&, juce::MidiBuffer&) override;
    bool canAddBus (bool) const override                       { return true; }
    bool canRemoveBus (bool) const override                    { return true; }
    bool isBusesLayoutSupported (const BusesLayout&) const override { return true; }
    bool acceptsMidi() const override                          { return true; }
    bool producesMidi() const override                         { return true; }
    bool hasEditor() const override                            { return true; }
    void getStateInformation (juce::MemoryBlock& destination) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    void fillInPluginDescription (juce::PluginDescription& description) const override;
    void* getPlatformSpecificData() override                   { return nullptr; }
    void refreshParameterList() override                       {}

    /** The missing plug-in's pins are known only by number, counted from 1, none of them
        paired: the block cannot tell what they carried. */
    const juce::String getInputChannelName (int channelIndex) const override  { return juce::String (channelIndex + 1); }
    const juce::String getOutputChannelName (int channelIndex) const override { return juce::String (channelIndex + 1); }
    bool isInputChannelStereoPair (int) const override         { return false; }
    bool isOutputChannelStereoPair (int) const override        { return false; }

    /** "Parameter " + index: the one parameter the block shows, which does nothing. */
    static juce::String getParameterNameFor (int index)        { return "Parameter " + juce::String (index); }

    //==============================================================================
    /** A placeholder belongs to no rackspace of its own. */
    float getParameterValue (int) const override               { return 0.0f; }
    juce::String getParameterValueText (int) const override    { return {}; }
    juce::String getParameterNameOf (int index) const override { return getParameterNameFor (index); }

    /** Copies the stored description (with the flags) into a description of this program. */
    void fillInStoredDescription (PluginDescription& description) const { description = storedDescription; }

protected:
    int writeParameter (int index, float) override             { return index; }

    /** Buses added for a stored layout take its channel sets, named after them. */
    bool canApplyBusCountChange (bool isInput, bool isAdding, BusProperties& properties) override;

private:
    template <typename SampleType>
    void clearUnsharedOutputs (juce::AudioBuffer<SampleType>& buffer) const;

    void addStoredBuses (bool isInput);

    const juce::String pluginName;
    const PluginDescription storedDescription;
    std::unique_ptr<juce::MemoryBlock> storedState;
    juce::AudioProcessor::BusesLayout storedLayout;
    bool delayedLoading;
    juce::AudioChannelSet busBeingAdded;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChameleonAudioProcessor)
};

} // namespace vux
