/*
 * Holds a plug-in's description, state bytes and bus layout while audio and MIDI pass through
 * without the plug-in itself. The constructor either rebuilds the buses of a layout it is given or
 * takes the description's channel counts. For a rebuild, addStoredBuses() leaves each channel set
 * in busBeingAdded, and the class library's addBus() calls back into canApplyBusCountChange(),
 * which reads it there.
 */
#include "internal/audio/ChameleonAudioProcessor.h"

#include "app/Globals.h"

namespace vux
{

namespace
{
int clampChannels (int count)
{
    return juce::jlimit (0, ChameleonAudioProcessor::maxChannels, count);
}
} // namespace

ChameleonAudioProcessor::ChameleonAudioProcessor (const juce::String& name, const PluginDescription& description,
                                                  bool isDelayed, std::optional<juce::AudioProcessor::BusesLayout> layout)
    : pluginName (name),
      storedDescription (description),
      delayedLoading (isDelayed)
{
    createParameters (1);
    storesBusLayout = layout.has_value();

    // The class library's default buses (stereo in and out, neither enabled) come first;
    // a stored layout's buses follow them, enabled.
    if (layout.has_value())
    {
        storedLayout = *layout;
        addStoredBuses (true);
        addStoredBuses (false);
        return;
    }

    // Taken before setPlayConfigDetails() below, so it records the default buses and not the
    // description's channel counts.
    storedLayout = getBusesLayout();

    // Without a stored layout the block takes the missing plug-in's channel counts, so its
    // connections stay valid.
    auto& globals = Globals::getInstance();
    auto* device = globals.getAudioDeviceManager().getCurrentAudioDevice();
    const auto& setup = globals.getDeviceSetup();
    const auto sampleRate = device != nullptr ? device->getCurrentSampleRate() : setup.sampleRate;
    const auto blockSize = device != nullptr ? device->getCurrentBufferSizeSamples() : setup.bufferSize;

    // A count of 200 becomes 128 and -1 becomes 0. A rate or block size that is not positive falls
    // back to 44100 or 512.
    setPlayConfigDetails (clampChannels (description.numInputChannels), clampChannels (description.numOutputChannels),
                          sampleRate > 0.0 ? sampleRate : 44100.0, blockSize > 0 ? blockSize : 512);
}

ChameleonAudioProcessor::~ChameleonAudioProcessor() = default;

void ChameleonAudioProcessor::addStoredBuses (bool isInput)
{
    for (auto& set : isInput ? storedLayout.inputBuses : storedLayout.outputBuses)
    {
        busBeingAdded = set;
        addBus (isInput);
    }

    // Emptied so that a bus added later does not inherit the last stored set.
    busBeingAdded = {};
}

bool ChameleonAudioProcessor::canApplyBusCountChange (bool isInput, bool isAdding, BusProperties& properties)
{
    if (! isAdding)
        return true;

    properties.busName = busBeingAdded.getDescription();
    properties.defaultLayout = busBeingAdded;
    properties.isActivatedByDefault = true;
    juce::ignoreUnused (isInput);
    return true;
}

template <typename SampleType>
void ChameleonAudioProcessor::clearUnsharedOutputs (juce::AudioBuffer<SampleType>& buffer) const
{
    if (buffer.hasBeenCleared())
        return;

    // The buffer may hold fewer channels than there are outputs, hence the limit. With 2 inputs, 4
    // outputs and 4 buffer channels, channels 2 and 3 are cleared; with 4 inputs and 2 outputs the
    // loop does not run.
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

void ChameleonAudioProcessor::getStateInformation (juce::MemoryBlock& destination)
{
    if (storedState != nullptr)
        destination = *storedState;
    else
        destination.reset();
}

void ChameleonAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // Without the lower limit a negative size would turn into a huge size_t.
    storedState = std::make_unique<juce::MemoryBlock> (data, (size_t) juce::jmax (0, sizeInBytes));
}

void ChameleonAudioProcessor::fillInPluginDescription (juce::PluginDescription& description) const
{
    // The class library's record has no room for the user's flags: writers of the show
    // take the whole stored description through fillInStoredDescription().
    description = storedDescription;
}

} // namespace vux
