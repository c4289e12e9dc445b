#include "internal/audio/ChameleonAudioProcessor.h"

#include "internal/audio/ChameleonEditor.h"

namespace vux
{

/** The one parameter a placeholder shows: it reads 0, has no text and ignores writes. */
class ChameleonAudioProcessor::PlaceholderParameter : public juce::AudioPluginInstance::HostedParameter
{
public:
    juce::String getParameterID() const override                     { return "0"; }
    float getValue() const override                                  { return 0.0f; }
    void setValue (float) override                                   {}
    float getDefaultValue() const override                           { return 0.0f; }
    juce::String getName (int maximumLength) const override          { return getParameterNameFor (0).substring (0, maximumLength); }
    juce::String getLabel() const override                           { return {}; }
    juce::String getText (float, int) const override                 { return {}; }
    float getValueForText (const juce::String&) const override       { return 0.0f; }
};

namespace
{
int clampChannels (int count)
{
    return juce::jlimit (0, ChameleonAudioProcessor::maxChannels, count);
}
} // namespace

juce::AudioProcessor::BusesProperties ChameleonAudioProcessor::makeBuses (const std::optional<juce::AudioProcessor::BusesLayout>& layout)
{
    if (! layout.has_value())
        return BusesProperties().withInput ("Input", juce::AudioChannelSet::stereo(), false)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), false);

    BusesProperties buses;

    for (auto& set : layout->inputBuses)
        buses.addBus (true, set.getDescription(), set, true);

    for (auto& set : layout->outputBuses)
        buses.addBus (false, set.getDescription(), set, true);

    return buses;
}

ChameleonAudioProcessor::ChameleonAudioProcessor (const juce::String& name, const PluginDescription& description,
                                                  bool isDelayed, std::optional<juce::AudioProcessor::BusesLayout> layout)
    : juce::AudioPluginInstance (makeBuses (layout)),
      pluginName (name),
      storedDescription (description),
      hasStoredLayout (layout.has_value()),
      delayedLoading (isDelayed)
{
    addHostedParameter (std::make_unique<PlaceholderParameter>());

    if (layout.has_value())
    {
        storedLayout = *layout;
        return;
    }

    storedLayout = getBusesLayout();

    // Without a stored layout the block takes the missing plug-in's channel counts, so its
    // connections stay valid.
    setPlayConfigDetails (clampChannels (description.numInputChannels), clampChannels (description.numOutputChannels),
                          getSampleRate() > 0.0 ? getSampleRate() : 44100.0,
                          getBlockSize() > 0 ? getBlockSize() : 512);
}

ChameleonAudioProcessor::~ChameleonAudioProcessor() = default;

template <typename SampleType>
void ChameleonAudioProcessor::clearUnsharedOutputs (juce::AudioBuffer<SampleType>& buffer) const
{
    if (buffer.hasBeenCleared())
        return;

    const auto last = juce::jmin (getTotalNumOutputChannels(), buffer.getNumChannels());

    for (int channel = getTotalNumInputChannels(); channel < last; ++channel)
        buffer.clear (channel, 0, buffer.getNumSamples());
}

void ChameleonAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    clearUnsharedOutputs (buffer);
}

void ChameleonAudioProcessor::processBlock (juce::AudioBuffer<double>& buffer, juce::MidiBuffer&)
{
    clearUnsharedOutputs (buffer);
}

juce::AudioProcessorEditor* ChameleonAudioProcessor::createEditor()
{
    return new ChameleonEditor (*this);
}

void ChameleonAudioProcessor::getStateInformation (juce::MemoryBlock& destination)
{
    if (storedState != nullptr)
        destination = *storedState;
    else
        destination.reset();
}

void ChameleonAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    storedState = std::make_unique<juce::MemoryBlock> (data, (size_t) juce::jmax (0, sizeInBytes));
}

void ChameleonAudioProcessor::fillInPluginDescription (juce::PluginDescription& description) const
{
    // The class library's record has no room for the user's flags: writers of the show
    // take the whole stored description through fillInStoredDescription().
    description = storedDescription;
}

} // namespace vux
