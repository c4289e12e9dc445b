/*
 * Mixes stereo or mono input buses into stereo output buses. Parameter writes store targets in the
 * atomics of Channel, after a flat parameter index has been split into a channel number and a
 * parameter kind. For each block, processBlock copies the inputs aside, clears the buffer and lets
 * mixChannel step the current gain and balance towards the targets and add the result to the
 * chosen output. prepareToPlay has to run first, since it sizes the work buffers and sets the
 * steps.
 */
#include "internal/audio/AudioMixerProcessor.h"

#include "app/NotificationNames.h"
#include "internal/audio/GainLaw.h"
#include "app/NumberText.h"

#include <cmath>

namespace vux
{

namespace
{
int mixerChannelsFor (int variant) noexcept
{
    switch (variant)
    {
        case AudioMixerProcessor::fourChannels:    return 2;
        case AudioMixerProcessor::eightChannels:   return 4;
        case AudioMixerProcessor::sixteenChannels: return 8;
        default:                                   return 0;
    }
}

/** A mixer of no known variant has no channels and keeps the smallest mixer's texts. */
const InternalBlockTable::Entry& mixerRowFor (int variant) noexcept
{
    using Kind = InternalBlockTable::Kind;

    switch (variant)
    {
        case AudioMixerProcessor::eightChannels:   return InternalBlockTable::get (Kind::mixer8);
        case AudioMixerProcessor::sixteenChannels: return InternalBlockTable::get (Kind::mixer16);
        default:                                   return InternalBlockTable::get (Kind::mixer4);
    }
}

/** "1-2" for pair 0, "3-4" for pair 1, ... */
juce::String pairText (int pair)
{
    return juce::String (2 * pair + 1) + "-" + juce::String (2 * pair + 2);
}

struct PanFactors
{
    float left, right;
};

/** A stereo input keeps both sides at the centre and fades the far side towards an end;
    a mono input is panned with equal power. */
PanFactors panFactors (float balance, bool mono) noexcept
{
    // At balance 0.5 both factors are about 0.707, and their squares add up to 1 at every
    // position. The square roots need a balance within 0..1; outside it one of them would be NaN.
    if (mono)
        return { std::sqrt (1.0f - balance), std::sqrt (balance) };

    // At balance 0.25 this gives left min (1.5, 1) = 1 and right 0.5; at 0.5 both are 1.
    return { juce::jmin (2.0f * (1.0f - balance), 1.0f), juce::jmin (2.0f * balance, 1.0f) };
}

/** Values from widgets, scripts and saved states are brought into range: the audio thread
    never sees a number it cannot use. */
float usableBalance (float value) noexcept
{
    // NaN and both infinities become the centre, as clamping alone would let NaN through; 1.4
    // becomes 1.
    return std::isfinite (value) ? juce::jlimit (0.0f, 1.0f, value) : 0.5f;
}
} // namespace

//==============================================================================
struct AudioMixerProcessor::Channel
{
    std::atomic<float> targetGain { 1.0f }, targetBalance { 0.5f };
    std::atomic<float> leftMeter { 0.0f }, rightMeter { 0.0f };
    std::atomic<bool> muted { false }, soloed { false };
    std::atomic<int> output { 0 };
    juce::String name;

    // Audio thread only.
    float currentGain = 1.0f, currentBalance = 0.5f;
};

//==============================================================================
AudioMixerProcessor::BusesProperties AudioMixerProcessor::busesFor (int numChannels)
{
    BusesProperties buses;

    for (int pair = 0; pair < numChannels; ++pair)
    {
        buses = buses.withInput ("Channel " + pairText (pair), juce::AudioChannelSet::stereo(), true);
        buses = buses.withOutput ("Channel " + pairText (pair), juce::AudioChannelSet::stereo(), true);
    }

    return buses;
}

// Members are initialised in the order the class declares them, so numChannels must stay declared
// before blockName and channels, which are built from it.
AudioMixerProcessor::AudioMixerProcessor (int variantToUse, juce::ActionBroadcaster& notificationsToSend)
    : InternalPlugin (mixerRowFor (variantToUse), busesFor (mixerChannelsFor (variantToUse))),
      variant (variantToUse),
      notifications (notificationsToSend),
      numChannels (mixerChannelsFor (variantToUse)),
      blockName (numChannels > 0 ? juce::String (row->blockName) : juce::String ("Audio Mixer")),
      channels (std::make_unique<Channel[]> ((size_t) numChannels))
{
    storesBusLayout = true;

    for (int i = 0; i < numChannels; ++i)
        channels[(size_t) i].name = "Channel " + pairText (i);

    createParameters (parametersPerChannel * numChannels);
}

AudioMixerProcessor::~AudioMixerProcessor() = default;

void AudioMixerProcessor::fillInPluginDescription (juce::PluginDescription& description) const
{
    const auto listedName = description.name;
    InternalPlugin::fillInPluginDescription (description);

    // A mixer of no known variant is listed under no name of its own.
    if (numChannels == 0)
        description.name = listedName;

    // The buses can have been rearranged since the block was made.
    description.numInputChannels = getTotalNumInputChannels();
    description.numOutputChannels = getTotalNumOutputChannels();
}

void AudioMixerProcessor::prepareToPlay (double, int maximumExpectedSamplesPerBlock)
{
    // A size of zero or less is raised to 1 before it reaches the step calculation and the
    // buffers. mixChannel takes each step once per block, which is why the steps are derived from
    // the block size.
    const auto samples = juce::jmax (1, maximumExpectedSamplesPerBlock);
    gainStep = GainLaw::stepForBlockSize (samples);
    balanceStep = gainStep * 0.5f;

    // Every bus can be at most stereo, so twice the mixer channels holds any layout.
    scratch.setSize (2 * numChannels, samples, false, true, false);
    working.setSize (2, samples, false, true, false);
}

// An input may have 0 channels (disabled), 1 or 2. An output needs exactly 2, because mixChannel
// adds a left and a right signal to its destination.
bool AudioMixerProcessor::isBusesLayoutSupported (const BusesLayout& layout) const
{
    for (const auto& input : layout.inputBuses)
        if (input.size() > 2)
            return false;

    for (const auto& output : layout.outputBuses)
        if (output.size() != 2)
            return false;

    return true;
}

//==============================================================================
void AudioMixerProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const auto numSamples = buffer.getNumSamples();

    // A block longer than prepared for cannot be mixed without allocating: it stays silent.
    if (numSamples > scratch.getNumSamples() || numChannels == 0)
    {
        // Before prepareToPlay has run, scratch holds 0 samples, so a non-empty block ends here as
        // well.
        buffer.clear();
        return;
    }

    // The same buffer brings the inputs and takes the outputs. Without this copy, what channel 0
    // writes would land in the input channel 1 still has to read. The smaller channel count keeps
    // the copy within both buffers.
    const auto numCopied = juce::jmin (buffer.getNumChannels(), scratch.getNumChannels());

    for (int ch = 0; ch < numCopied; ++ch)
        scratch.copyFrom (ch, 0, buffer, ch, 0, numSamples);

    buffer.clear();

    for (int i = 0; i < numChannels; ++i)
        mixChannel (i, numSamples, buffer);
}

void AudioMixerProcessor::mixChannel (int index, int numSamples, juce::AudioBuffer<float>& output) noexcept
{
    auto& channel = channels[(size_t) index];
    const auto* inputBus = getBus (true, index);
    const auto numInputs = inputBus != nullptr ? inputBus->getNumberOfChannels() : 0;
    const auto mono = numInputs == 1;

    // The balance moves one step in each block, even while the channel is silent; the gain moves
    // only in blocks where it sounds. start and end are the pan factors before and after the step.
    const auto target = channel.targetBalance.load (std::memory_order_relaxed);
    const auto start = panFactors (channel.currentBalance, mono);
    channel.currentBalance = GainLaw::stepTowards (channel.currentBalance, target, balanceStep);
    const auto end = panFactors (channel.currentBalance, mono);

    // Solo wins over mute: a channel that is both soloed and muted is heard. While one channel is
    // soloed, those without solo are silent even if they are not muted.
    const auto anySoloed = anySolo.load (std::memory_order_relaxed);
    const auto soloed = channel.soloed.load (std::memory_order_relaxed);
    const auto sounds = (! anySoloed || soloed) && (! channel.muted.load (std::memory_order_relaxed) || soloed);

    // A bus the user disabled has no channels: nothing of it is heard.
    if (! sounds || numInputs == 0)
    {
        channel.leftMeter.store (0.0f, std::memory_order_relaxed);
        channel.rightMeter.store (0.0f, std::memory_order_relaxed);
        return;
    }

    // scratch has the channel order of the process buffer, so the bus's index there is valid for
    // it too. processBlock has checked the length against the prepared size, so this resize needs
    // no allocation on the audio thread.
    const auto first = getChannelIndexInProcessBlockBuffer (true, index, 0);
    working.setSize (2, numSamples, false, false, true);
    working.copyFrom (0, 0, scratch, first, 0, numSamples);
    working.copyFrom (1, 0, scratch, mono ? first : first + 1, 0, numSamples);

    const auto gain = channel.targetGain.load (std::memory_order_relaxed);

    // While the gain moves, the ramp runs from the current gain to the next step, both scaled by
    // the balance reached in this block. Once the gain has settled, the ramp runs from the old
    // balance to the new one instead.
    if (gain != channel.currentGain)
    {
        const auto next = GainLaw::stepTowards (channel.currentGain, gain, gainStep);
        GainLaw::applyRamp (working, 0, end.left * channel.currentGain, end.left * next);
        GainLaw::applyRamp (working, 1, end.right * channel.currentGain, end.right * next);
        channel.currentGain = next;
    }
    else
    {
        GainLaw::applyRamp (working, 0, start.left * gain, end.left * gain);
        GainLaw::applyRamp (working, 1, start.right * gain, end.right * gain);
    }

    // Peaks are taken after gain and balance but before summing, so they show this channel's
    // share, not the level of the output bus.
    channel.leftMeter.store (GainLaw::peakOf (working, 0), std::memory_order_relaxed);
    channel.rightMeter.store (GainLaw::peakOf (working, 1), std::memory_order_relaxed);

    // Several mixer channels may choose the same bus, hence adding instead of copying. With stereo
    // output buses, output 2 uses buffer channels 4 and 5; if the buffer lacks the second of them,
    // nothing is added.
    const auto destination = getChannelIndexInProcessBlockBuffer (false, getOutputIndex (index), 0);

    if (numSamples > 0 && destination + 1 < output.getNumChannels())
    {
        output.addFrom (destination, 0, working, 0, 0, numSamples);
        output.addFrom (destination + 1, 0, working, 1, 0, numSamples);
    }
}

//==============================================================================
AudioMixerProcessor::Channel* AudioMixerProcessor::channelFor (int parameterIndex) const noexcept
{
    // Index 16 gives channel 16 / 7 = 2, and its remainder 2 is the solo parameter. The sign has
    // to be tested on parameterIndex itself, because integer division turns -3 / 7 into 0, a valid
    // channel.
    const auto channel = parameterIndex / parametersPerChannel;
    return parameterIndex >= 0 && channel < numChannels ? &channels[(size_t) channel] : nullptr;
}

int AudioMixerProcessor::getOutputIndex (int channel) const noexcept
{
    if (! juce::isPositiveAndBelow (channel, numChannels))
        return 0;

    return juce::jlimit (0, numChannels - 1, channels[(size_t) channel].output.load (std::memory_order_relaxed));
}

// The channel number is not checked here, so callers must pass an existing one; the bus index may
// be any number and is clamped.
void AudioMixerProcessor::setOutputIndex (int channel, int index) noexcept
{
    channels[(size_t) channel].output = juce::jlimit (0, numChannels - 1, index);
}

float AudioMixerProcessor::getCurrentGain (int channel) const noexcept
{
    return juce::isPositiveAndBelow (channel, numChannels) ? channels[(size_t) channel].currentGain : 0.0f;
}

juce::String AudioMixerProcessor::getChannelName (int channel) const
{
    return juce::isPositiveAndBelow (channel, numChannels) ? channels[(size_t) channel].name : juce::String();
}

void AudioMixerProcessor::setChannelName (int channel, const juce::String& newName)
{
    if (juce::isPositiveAndBelow (channel, numChannels))
        channels[(size_t) channel].name = newName;
}

// Caches whether a channel is soloed, so that mixChannel reads one flag instead of scanning them
// all. It has to run after each change of a soloed flag, once the new value is stored.
void AudioMixerProcessor::recomputeAnySolo() noexcept
{
    auto soloed = false;

    for (int i = 0; i < numChannels; ++i)
        soloed = soloed || channels[(size_t) i].soloed.load();

    anySolo = soloed;
}

float AudioMixerProcessor::getParameterValue (int index) const
{
    const auto* channel = channelFor (index);

    if (channel == nullptr)
        return 0.0f;

    switch (index % parametersPerChannel)
    {
        case volumeParameter:     return GainLaw::gainToParameter (channel->targetGain.load());
        case balanceParameter:    return channel->targetBalance.load();
        case soloParameter:       return channel->soloed.load() ? 1.0f : 0.0f;
        case muteParameter:       return channel->muted.load() ? 1.0f : 0.0f;
        // Scales the bus index to 0..1: with 8 mixer channels, output 3 reads as 3 / 7, about
        // 0.43. The test keeps a single channel from dividing by zero.
        case outputParameter:     return numChannels > 1 ? (float) getOutputIndex (index / parametersPerChannel) / (float) (numChannels - 1) : 0.0f;
        case leftMeterParameter:  return channel->leftMeter.load();
        case rightMeterParameter: return channel->rightMeter.load();
        default:                  return 0.0f;
    }
}

// Meter kinds end in the default case, so writing to them changes nothing and is not shown in the
// editor. Solo and mute need more than 0.5; exactly 0.5 or NaN means off. For the output, 8
// channels and a value of 0.5 give 3.5, hence bus 3.
int AudioMixerProcessor::writeParameter (int index, float value)
{
    auto* channel = channelFor (index);

    if (channel == nullptr)
        return index;

    switch (index % parametersPerChannel)
    {
        case volumeParameter:  channel->targetGain = GainLaw::parameterToGain (value); break;
        case balanceParameter: channel->targetBalance = usableBalance (value); break;
        case soloParameter:    channel->soloed = value > 0.5f; recomputeAnySolo(); break;
        case muteParameter:    channel->muted = value > 0.5f; break;
        case outputParameter:
            // Truncated toward zero; a value out of range or not a number still names a bus.
            setOutputIndex (index / parametersPerChannel, std::isfinite (value) ? (int) ((float) (numChannels - 1) * value) : 0);
            break;
        default: break;
    }

    if (index % parametersPerChannel <= outputParameter)
        showParameterInEditor (index, value);

    return index;
}

juce::String AudioMixerProcessor::getParameterValueText (int index) const
{
    const auto* channel = channelFor (index);

    if (channel == nullptr)
        return {};

    switch (index % parametersPerChannel)
    {
        case volumeParameter:     return GainLaw::gainToText (channel->targetGain.load());
        case balanceParameter:    return GainLaw::balanceToText (channel->targetBalance.load());
        case soloParameter:       return channel->soloed.load() ? "Soloed" : "Not soloed";
        case muteParameter:       return channel->muted.load() ? "Muted" : "Not muted";
        case outputParameter:     return "Output " + pairText (getOutputIndex (index / parametersPerChannel));
        case leftMeterParameter:  return juce::String (channel->leftMeter.load());
        case rightMeterParameter: return juce::String (channel->rightMeter.load());
        default:                  return {};
    }
}

juce::String AudioMixerProcessor::getParameterNameOf (int index) const
{
    const auto* channel = channelFor (index);

    if (channel == nullptr)
        return {};

    // The order has to follow ParameterKind, as the remainder indexes this array directly. An
    // empty channel name is replaced by that of the output bus with the same number, if there is
    // one.
    static const char* const suffixes[] = { " volume", " balance", " solo", " mute", " output", " left meter", " right meter" };
    const auto* bus = getBus (false, index / parametersPerChannel);
    const auto name = channel->name.isNotEmpty() || bus == nullptr ? channel->name : bus->getName();
    return name + suffixes[index % parametersPerChannel];
}

//==============================================================================
const juce::String AudioMixerProcessor::getInputChannelName (int channelIndex) const
{
    // Subtracts bus sizes until the index falls inside a bus. With a mono first bus and a stereo
    // second one, index 2 becomes 1 in the second: its right side. A disabled bus has size 0 and
    // is passed over.
    for (int b = 0; b < getBusCount (true); ++b)
    {
        const auto size = getBus (true, b)->getNumberOfChannels();

        if (channelIndex >= size)
        {
            channelIndex -= size;
            continue;
        }

        juce::String text ("Input ");

        if (b < numChannels)
        {
            const auto& name = channels[(size_t) b].name;
            text << (name.contains (pairText (b)) ? name : "(" + pairText (b) + ") " + name);
        }

        return text + (size == 1 ? " (mono)" : channelIndex == 0 ? " (left)" : " (right)");
    }

    return "Input ";
}

const juce::String AudioMixerProcessor::getOutputChannelName (int channelIndex) const
{
    // Uses the bus's name and not a mixer channel's, since a channel can be sent to any output.
    // Index 5 is 2 + 2 + 1, the right side of bus 2.
    for (int b = 0; b < getBusCount (false); ++b)
    {
        const auto* bus = getBus (false, b);
        const auto size = bus->getNumberOfChannels();

        if (channelIndex < size)
            return "Output " + bus->getName() + (channelIndex == 0 ? " (left)" : " (right)");

        channelIndex -= size;
    }

    return "Output ";
}

//==============================================================================
void AudioMixerProcessor::writeState (juce::XmlElement& state)
{
    for (int i = 0; i < numChannels; ++i)
    {
        const auto first = i * parametersPerChannel;
        const auto number = juce::String (i);
        // The gain is stored as its parameter value, not as the linear factor, and the output as a
        // plain bus index, not scaled to 0..1; restoreState relies on both forms.
        state.setAttribute ("gain" + number, (double) getParameterValue (first + volumeParameter));
        state.setAttribute ("balance" + number, (double) getParameterValue (first + balanceParameter));
        state.setAttribute ("solo" + number, (double) getParameterValue (first + soloParameter));
        state.setAttribute ("mute" + number, (double) getParameterValue (first + muteParameter));
        state.setAttribute ("output" + number, getOutputIndex (i));
        state.setAttribute ("name" + number, channels[(size_t) i].name);
    }
}

void AudioMixerProcessor::restoreState (const juce::XmlElement& state)
{
    for (int i = 0; i < numChannels; ++i)
    {
        const auto first = i * parametersPerChannel;
        const auto number = juce::String (i);
        setParameterValue (first + volumeParameter, (float) NumberText::doubleAttribute (state, "gain" + number, 1.0));
        setParameterValue (first + balanceParameter, (float) NumberText::doubleAttribute (state, "balance" + number, 0.5));
        setParameterValue (first + soloParameter, (float) NumberText::doubleAttribute (state, "solo" + number, 0.0));
        setParameterValue (first + muteParameter, (float) NumberText::doubleAttribute (state, "mute" + number, 0.0));

        // Without a stored name the channel keeps the one it has. Parameter names are built from
        // it, hence the notification.
        channels[(size_t) i].name = state.getStringAttribute ("name" + number, channels[(size_t) i].name);
        notifications.sendActionMessage (MSG_INTERNAL_PLUGIN_PARAM_NAME_CHANGED);
        showChannelNameInEditor (i);

        // A stored index beyond this mixer's buses (a state from a larger mixer, a damaged
        // file) is brought onto its last bus.
        setOutputIndex (i, NumberText::intAttribute (state, "output" + number, 0));
        // Read back after clamping, so that listeners and editor get the value in effect: index 7
        // restored into a mixer of 4 channels becomes bus 3, reported as 3 / 3 = 1. setOutputIndex
        // itself tells nobody, so both calls are made here.
        const auto output = getParameterValue (first + outputParameter);
        notifyParameterListeners (first + outputParameter, output);
        showParameterInEditor (first + outputParameter, output);
    }
}

} // namespace vux
