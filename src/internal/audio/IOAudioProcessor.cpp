/*
 * Carries audio between the device buffers exposed by the graph and the graph's own channels, with
 * gain, mute, metering, fade and recording per channel. Each block first advances the fade, then
 * either copies device input in, records it and scales it, or scales the graph's audio and adds it
 * to the device output. Control calls store targets in per-channel atomics; the audio thread moves
 * its own current gains towards them. A fade runs from startFadeOut until cancelFadeOut, and a
 * take from startFeedingRecorders until stopRecording. The same gains and mutes are reachable as
 * numbered parameters and are saved as XML attributes.
 */
#include "internal/audio/IOAudioProcessor.h"

#include "app/Globals.h"
#include "app/NotificationNames.h"
#include "engine/AudioProcessorGraph.h"
#include "internal/audio/GainLaw.h"
#include "app/NumberText.h"

namespace vux
{

namespace
{
// Allocates one atomic per channel and stores the initial value in each. A count of 0 still yields
// one slot, so the array is never empty.
template <typename Value>
std::unique_ptr<std::atomic<Value>[]> makeChannelValues (int count, Value initial)
{
    auto values = std::make_unique<std::atomic<Value>[]> ((size_t) juce::jmax (1, count));

    for (int i = 0; i < juce::jmax (1, count); ++i)
        values[(size_t) i].store (initial);

    return values;
}

// Input gains below this are taken as silence.
constexpr float inputGainFloor = 0.1f;
} // namespace

// The initialisers depend on the members' declaration order: type and globals must be set before
// getDeviceChannelCount() runs, and numChannels before it sizes the arrays. channelPeaks is twice
// as long because each PeakReader has its own row.
IOAudioProcessor::IOAudioProcessor (int typeToUse, AudioProcessorGraph* graphToUse, Globals& services)
    : type (typeToUse == outputBlock ? outputBlock : inputBlock),
      graph (graphToUse),
      globals (services),
      numChannels (juce::jmax (0, getDeviceChannelCount())),
      routeVirtualOutputs (globals.shouldRouteVirtualOutputs()),
      gains (makeChannelValues (numChannels, 1.0f)),
      currentGains (makeChannelValues (numChannels, 1.0f)),
      fadeStartGains (makeChannelValues (numChannels, 1.0f)),
      muted (makeChannelValues (numChannels, false)),
      connectionCounts (makeChannelValues (numChannels, 0)),
      channelPeaks (makeChannelValues (2 * numChannels, 0.0f))
{
    // Without an open device, 44100 Hz and 512 samples stand in until the host prepares the block.
    auto* device = globals.getAudioDeviceManager().getCurrentAudioDevice();
    const auto sampleRate = device != nullptr ? device->getCurrentSampleRate() : 44100.0;
    const auto blockSize = device != nullptr ? device->getCurrentBufferSizeSamples() : 512;

    // Seen from the graph, an input block is a source with outputs only and an output block a sink
    // with inputs only.
    setPlayConfigDetails (isInputBlock() ? 0 : numChannels, isInputBlock() ? numChannels : 0, sampleRate, blockSize);
    updateHostDisplay();

    if (! isInputBlock() && device != nullptr)
    {
        const auto names = device->getOutputChannelNames();
        const auto active = device->getActiveOutputChannels();

        // Only active channels are added, so positions close up: with names A, B, C and channels 0
        // and 2 active, block channel 1 is called C.
        for (int channel = 0; channel < names.size(); ++channel)
            if (active[channel])
                channelNames.add (names[channel]);
    }

    // Three rows of numChannels (gain, level, muting) plus the channel count and the overall
    // level. Two channels make 8 parameters: 0 count, 1-2 gains, 3-4 levels, 5 overall level, 6-7
    // muting. kindOf and channelOf decode the same layout.
    createParameters (3 * numChannels + 2);
}

IOAudioProcessor::~IOAudioProcessor()
{
    // The audio thread must lose the published list before the members that own it are destroyed.
    stopRecording();
}

//==============================================================================
bool IOAudioProcessor::startFeedingRecorders (RecorderList list)
{
    // A running take keeps its list: replacing it here would destroy recorders the audio thread
    // may be feeding. A refused list is destroyed with its recorders on return.
    if (! isInputBlock() || recorders != nullptr)
        return false;

    recorders = std::make_unique<RecorderList> (std::move (list));
    // The release store pairs with the acquire load in feedRecorder, so an audio thread that sees
    // the pointer also sees the finished list.
    liveRecorders.store (recorders.get(), std::memory_order_release);
    return true;
}

// Looks in the owning pointer, which only the message thread touches, and not in the published
// one. A channel that is not recorded gives null, as does one beyond the list.
AudioRecorder* IOAudioProcessor::getRecorder (int channel) const noexcept
{
    if (recorders == nullptr || ! juce::isPositiveAndBelow (channel, (int) recorders->size()))
        return nullptr;

    return (*recorders)[(size_t) channel].get();
}

std::vector<AudioRecorder::Summary> IOAudioProcessor::stopRecording()
{
    std::vector<AudioRecorder::Summary> summaries;

    if (recorders == nullptr)
        return summaries;

    {
        // Once this lock is held no audio callback is between reading the pointer and
        // finishing its block; flushing the files happens after it is released.
        const juce::ScopedLock sl (globals.getAudioDeviceManager().getAudioCallbackLock());
        // From the next block on, feedRecorder finds null and skips recording.
        liveRecorders.store (nullptr, std::memory_order_release);
    }

    // Emptying the member lets a new take start later, while the local pointer keeps the recorders
    // alive until their files are finished and destroys them on return.
    const auto detached = std::move (recorders);

    for (auto& recorder : *detached)
    {
        // Channels that were not recorded leave no summary, so a position in the result is not a
        // channel number.
        if (recorder == nullptr)
            continue;

        summaries.push_back (recorder->finish());
        const auto& s = summaries.back();

        if (s.droppedBlocks > 0)
            juce::Logger::writeToLog ("Recording " + s.path + ": " + juce::String (s.droppedBlocks)
                                      + " blocks (" + juce::String (s.droppedSamples)
                                      + " samples) were dropped because the disk did not keep up.");

        if (s.failedWrites > 0)
            juce::Logger::writeToLog ("Recording " + s.path + ": " + juce::String (s.failedWrites)
                                      + " writes to the file failed; their samples are missing.");
    }

    return summaries;
}

// Asks for the count as it is now; numChannels is the value fixed at construction and the one that
// bounds the arrays.
int IOAudioProcessor::getDeviceChannelCount() const
{
    return isInputBlock() ? globals.getNumInputChannels() : globals.getNumOutputChannels();
}

//==============================================================================
void IOAudioProcessor::setGain (int channel, float gain)
{
    // An out-of-range channel such as -1 selects all channels instead of being ignored.
    const auto all = ! juce::isPositiveAndBelow (channel, numChannels);

    for (int ch = all ? 0 : channel; ch < (all ? numChannels : channel + 1); ++ch)
    {
        gains[(size_t) ch] = gain;
        // Index 0 is the channel count, so channel ch has its gain at ch + 1. Reading the value
        // back turns the gain into the 0..1 scale listeners expect: unity becomes about 0.707 on
        // an output block and 0.501 on an input block.
        const auto value = getParameterValue (ch + 1);
        notifyParameterListeners (ch + 1, value);
        showParameterInEditor (ch + 1, value);
    }
}

// Returns the target last set, which the audio may still be moving towards, and 0 for a channel
// outside the block.
float IOAudioProcessor::getGain (int channel) const noexcept
{
    return juce::isPositiveAndBelow (channel, numChannels) ? gains[(size_t) channel].load() : 0.0f;
}

void IOAudioProcessor::setChannelMuted (int channel, bool shouldBeMuted)
{
    if (! juce::isPositiveAndBelow (channel - 1, numChannels))
        return;

    muted[(size_t) channel - 1] = shouldBeMuted;
    // The channel is 1-based here: with two channels, channel 1 gives index 6, the first muting
    // parameter.
    notifyParameterListeners (2 * numChannels + 1 + channel, shouldBeMuted ? 1.0f : 0.0f);
    globals.getActionBroadcaster().sendActionMessage (MSG_CHANNEL_MUTING_CHANGED);
}

void IOAudioProcessor::setAllChannelsMuted (bool shouldBeMuted)
{
    for (int channel = 1; channel <= numChannels; ++channel)
        setChannelMuted (channel, shouldBeMuted);
}

bool IOAudioProcessor::isChannelMuted (int channel) const noexcept
{
    return juce::isPositiveAndBelow (channel - 1, numChannels) && muted[(size_t) channel - 1].load();
}

// Turns the time into a number of blocks, since the fade level drops once per block. At 48000 Hz
// and 480 samples there are 100 blocks per second, so 0.5 seconds take 50 blocks with a step of
// 0.02.
void IOAudioProcessor::startFadeOut (float seconds)
{
    const auto blocksPerSecond = getDeviceChannelCount() > 0 && getBlockSize() > 0
                                     ? getSampleRate() / getBlockSize()
                                     : 50.0;
    const auto blocks = (int) (blocksPerSecond * seconds);

    // A time shorter than one block would divide by zero, so the fade then uses the ordinary gain
    // step.
    fadeStep = blocks > 0 ? 1.0f / (float) blocks : gainStep.load();
    fadeLevel = 1.0f;

    // applyChannelGain starts its first faded ramp from these values and then overwrites them
    // block by block.
    for (int ch = 0; ch < numChannels; ++ch)
        fadeStartGains[(size_t) ch] = gains[(size_t) ch].load() * globals.getMasterGain();

    // Set last with release order: once stepFade sees the flag, it also sees the new step, level
    // and start gains.
    fading.store (true, std::memory_order_release);
}

void IOAudioProcessor::cancelFadeOut()
{
    // applyChannelGain looks at the level and not at the flag, so clearing the flag alone would
    // freeze the block at its faded volume.
    fadeLevel = 1.0f;
    fading = false;
    suspendProcessing (false);
}

void IOAudioProcessor::changeConnectionCount (int channel, int delta) noexcept
{
    if (juce::isPositiveAndBelow (channel, numChannels))
        connectionCounts[(size_t) channel] += delta;
}

int IOAudioProcessor::getConnectionCount (int channel) const noexcept
{
    return juce::isPositiveAndBelow (channel, numChannels) ? connectionCounts[(size_t) channel].load() : 0;
}

//==============================================================================
const juce::String IOAudioProcessor::getName() const
{
    const auto setup = globals.getAudioDeviceManager().getAudioDeviceSetup();
    return isInputBlock() ? "Audio In (" + setup.inputDeviceName + ")"
                          : "Audio Out (" + setup.outputDeviceName + ")";
}

void IOAudioProcessor::fillInPluginDescription (juce::PluginDescription& description) const
{
    description.name = getName();
    // The id is a hash of the name, which contains the device name, so it changes with the device.
    description.uniqueId = description.name.hashCode();
    description.category = "I/O devices";
    description.pluginFormatName = "Internal";
    description.manufacturerName = "Kelvrin";
    description.version = "1.0";
    description.isInstrument = false;
    description.numInputChannels = globals.getNumInputChannels();
    description.numOutputChannels = globals.getNumOutputChannels();
}

void IOAudioProcessor::prepareToPlay (double, int maximumExpectedSamplesPerBlock)
{
    // The step is tied to the block size to keep the speed of gain changes the same when the size
    // changes.
    gainStep = GainLaw::stepForBlockSize (maximumExpectedSamplesPerBlock);
}

//==============================================================================
void IOAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // A suspended block must still overwrite its buffer, or whatever the buffer held would be
    // passed on.
    if (isSuspended())
    {
        buffer.clear();
        return;
    }

    // Advanced once per block and before any channel is handled, so that all channels fade by the
    // same level.
    const auto fadedOut = stepFade();

    if (isInputBlock())
    {
        if (fadedOut)
            buffer.clear();

        processInput (buffer);
    }
    else
    {
        processOutput (buffer, fadedOut);
    }
}

// Lowers the level by one step and reports true only when it would go below 0, so the ramp down to
// 0 is still played. With a step of 0.25 the levels are 0.75, 0.5, 0.25 and 0, and the fifth block
// returns true. The level then stays at 0 until cancelFadeOut or a new fade.
bool IOAudioProcessor::stepFade() noexcept
{
    if (! fading.load (std::memory_order_acquire))
        return false;

    const auto level = fadeLevel.load() - fadeStep.load();
    fadeLevel = juce::jmax (0.0f, level);
    return level < 0.0f;
}

// Handles one of three cases per block: a gain still on its way to target, a running or finished
// fade, or a steady gain. The current gain is kept per channel between blocks, so each ramp begins
// where the previous one ended.
void IOAudioProcessor::applyChannelGain (juce::AudioBuffer<float>& buffer, int channel, float target, bool rampWithinStep) noexcept
{
    auto& current = currentGains[(size_t) channel];
    const auto from = current.load();

    if (from != target)
    {
        const auto to = GainLaw::stepTowards (from, target, gainStep.load());
        const auto withinStep = to == target;
        // A change that fits in one step is applied flat when rampWithinStep is false, as for
        // inputs, and as a ramp for outputs. With a step of 0.2, going from 1.0 to 0.9 is flat 0.9
        // or a ramp from 1.0 to 0.9; going to 0.5 ramps from 1.0 to 0.8 either way.
        GainLaw::applyRamp (buffer, channel, withinStep && ! rampWithinStep ? target : from, to);
        current = to;
        return;
    }

    const auto level = fadeLevel.load();

    // The exact comparison works because startFadeOut and cancelFadeOut store exactly 1.
    if (level != 1.0f)
    {
        auto& fadeStart = fadeStartGains[(size_t) channel];
        // Ramping from the last block's end avoids steps at block borders: with target 0.8 and
        // fade step 0.25, the blocks run 0.8 to 0.6, then 0.6 to 0.4.
        const auto end = level * target;
        GainLaw::applyRamp (buffer, channel, fadeStart.load(), end);
        fadeStart = end;
        return;
    }

    GainLaw::applyRamp (buffer, channel, target, target);
}

void IOAudioProcessor::processInput (juce::AudioBuffer<float>& buffer) noexcept
{
    const auto numSamples = buffer.getNumSamples();
    const auto deviceChannels = graph != nullptr ? graph->getRenderingInputChannelCount() : 0;
    // The device, the buffer and the per-channel arrays may differ in size; only channels present
    // in all three are read.
    const auto usable = juce::jmin (deviceChannels, buffer.getNumChannels(), numChannels);
    const auto deviceSilent = graph == nullptr || graph->isRenderingInputSilent();

    // The graph hands this block channels that other nodes used before; those that carry
    // no device input must not pass that on.
    for (int ch = usable; ch < buffer.getNumChannels(); ++ch)
        juce::FloatVectorOperations::clear (buffer.getWritePointer (ch), numSamples);

    for (int ch = usable; --ch >= 0;)
    {
        auto* samples = buffer.getWritePointer (ch);

        if (deviceSilent)
            juce::FloatVectorOperations::clear (samples, numSamples);
        else
            juce::FloatVectorOperations::copy (samples, graph->getRenderingInputChannel (ch), numSamples);

        // Fed before gain and mute, so a take holds the device signal whatever the mixer settings.
        // Silence is passed as a null pointer together with the block's length.
        feedRecorder (ch, deviceSilent ? nullptr : samples, numSamples);

        applyChannelGain (buffer, ch, gains[(size_t) ch].load(), false);
        // Measured after the gain but before the mute below, so a muted or unconnected input still
        // moves its meter.
        holdPeak (ch, GainLaw::peakOf (buffer, ch));

        if (muted[(size_t) ch].load() || connectionCounts[(size_t) ch].load() < 1)
            juce::FloatVectorOperations::clear (samples, numSamples);
    }
}

// Raises the held maximum in both readers' rows. Separate load and store suffice because only the
// audio thread raises values: if a reader takes the old maximum in between, the new peak is stored
// for its next call.
void IOAudioProcessor::holdPeak (int channel, float peak) noexcept
{
    for (auto row : { 0, numChannels })
    {
        auto& held = channelPeaks[(size_t) (row + channel)];

        if (peak > held.load (std::memory_order_relaxed))
            held.store (peak, std::memory_order_relaxed);
    }
}

float IOAudioProcessor::takeChannelPeak (int channel, PeakReader reader) noexcept
{
    if (! juce::isPositiveAndBelow (channel, numChannels))
        return 0.0f;

    const auto row = reader == PeakReader::editor ? numChannels : 0;
    // Reading and resetting in one exchange loses no peak, and the reader's own row leaves the
    // other reader's maximum alone. With two channels, the editor's value for channel 1 is at
    // position 3.
    return channelPeaks[(size_t) (row + channel)].exchange (0.0f, std::memory_order_relaxed);
}

void IOAudioProcessor::feedRecorder (int channel, const float* samples, int numSamples) const noexcept
{
    // The pointer stays valid for the whole block because stopRecording withdraws it under the
    // audio callback lock. The list may be shorter than the channel count and may hold null
    // entries.
    const auto* list = liveRecorders.load (std::memory_order_acquire);

    if (list != nullptr && channel < (int) list->size())
        if (auto* recorder = (*list)[(size_t) channel].get())
            recorder->feed (samples, numSamples);
}

void IOAudioProcessor::processOutput (juce::AudioBuffer<float>& buffer, bool fadedOut) noexcept
{
    // Read once, so every channel of the block uses the same master gain.
    const auto master = globals.getMasterGain();
    const auto channels = juce::jmin (buffer.getNumChannels(), numChannels);

    // While its rackspace fades, what its plug-ins still play is what counts, not what the
    // fade lets through: a rackspace stopped while an instrument's release still rings
    // keeps that release in its voices and plays it when it is played again.
    const auto measureBeforeFade = fadeLevel.load() != 1.0f;
    // Has to be measured before the buffer is cleared or scaled below.
    const auto unfadedPeak = measureBeforeFade ? peakBeforeFade (buffer, channels, master) : 0.0f;

    if (fadedOut)
        buffer.clear();

    float largestPeak = 0.0f;

    for (int ch = 0; ch < channels; ++ch)
    {
        applyChannelGain (buffer, ch, gains[(size_t) ch].load() * master, true);
        const auto peak = GainLaw::peakOf (buffer, ch);
        // Muted channels count here although their meter is given 0 and nothing of theirs is sent,
        // so the smoothed peak also reflects audio that is muted.
        largestPeak = juce::jmax (largestPeak, peak);
        holdPeak (ch, muted[(size_t) ch].load() ? 0.0f : peak);

        if (! muted[(size_t) ch].load())
            sendToDevice (buffer, ch);
    }

    // The mean of this block and the previous result halves the value with each silent block: 1.0
    // falls to 0.5, 0.25, 0.125.
    smoothedOutputPeak = ((measureBeforeFade ? unfadedPeak : largestPeak) + smoothedOutputPeak.load()) * 0.5f;
}

// Multiplies by the target gains, not by the smoothed or faded ones, so the fade has no influence
// on the result.
float IOAudioProcessor::peakBeforeFade (const juce::AudioBuffer<float>& buffer, int channels, float master) const noexcept
{
    float largest = 0.0f;

    for (int ch = 0; ch < channels; ++ch)
        largest = juce::jmax (largest, GainLaw::peakOf (buffer, ch) * gains[(size_t) ch].load() * master);

    return largest;
}

void IOAudioProcessor::sendToDevice (const juce::AudioBuffer<float>& buffer, int channel) noexcept
{
    if (graph == nullptr || buffer.hasBeenCleared())
        return;

    const auto deviceChannels = graph->getRenderingOutputChannelCount();
    const auto* samples = buffer.getReadPointer (channel);

    // Adds to what the device channel already holds. Channels beyond the device are folded onto
    // its first two by even and odd number, if that routing is on: with two device channels,
    // channel 2 goes to 0 and channel 3 to 1. A mono device gets them all on channel 0.
    if (channel < deviceChannels)
        graph->addToRenderingOutput (channel, samples, buffer.getNumSamples());
    else if (routeVirtualOutputs && deviceChannels > 0)
        graph->addToRenderingOutput (deviceChannels < 2 ? 0 : channel % 2, samples, buffer.getNumSamples());
}

//==============================================================================
IOAudioProcessor::ParameterKind IOAudioProcessor::kindOf (int index) const noexcept
{
    // The ranges follow each other without gaps. For a block without channels the three rows are
    // empty, which leaves 0 as the count and 1 as the overall level.
    const auto n = numChannels;

    if (index == 0)                 return ParameterKind::channelCount;
    if (index >= 1 && index <= n)   return ParameterKind::gain;
    if (index > n && index <= 2 * n) return ParameterKind::level;
    if (index == 2 * n + 1)         return ParameterKind::overallLevel;
    if (index > 2 * n + 1 && index <= 3 * n + 1) return ParameterKind::muting;
    return ParameterKind::none;
}

// Removes the row's offset to get a 0-based channel, and gives -1 for parameters that belong to no
// channel. Callers check the kind before using the result as an array position.
int IOAudioProcessor::channelOf (int index) const noexcept
{
    switch (kindOf (index))
    {
        case ParameterKind::gain:    return index - 1;
        case ParameterKind::level:   return index - numChannels - 1;
        case ParameterKind::muting:  return index - 2 * numChannels - 2;
        default:                     return -1;
    }
}

// Inputs use a linear scale, outputs the curve of GainLaw.
float IOAudioProcessor::gainToParameter (float gain) const noexcept
{
    return isInputBlock() ? gain / GainLaw::maxGain : GainLaw::gainToParameter (gain);
}

float IOAudioProcessor::parameterToGain (float value) const noexcept
{
    if (! isInputBlock())
        return GainLaw::parameterToGain (value);

    const auto gain = GainLaw::maxGain * value;
    // A value of 0.05 gives 0.0998, just under the floor, and so becomes 0. The floor applies only
    // here; setGain and restoreState store small input gains as given.
    return gain < inputGainFloor ? 0.0f : gain;
}

float IOAudioProcessor::getParameterValue (int index) const
{
    const auto channel = channelOf (index);

    switch (kindOf (index))
    {
        case ParameterKind::channelCount:
            return (float) getDeviceChannelCount();

        case ParameterKind::gain:
            return gainToParameter (gains[(size_t) channel].load());

        case ParameterKind::overallLevel:
        {
            // The device manager keeps one level per direction; there is no per-channel one.
            auto& manager = globals.getAudioDeviceManager();
            return (float) (isInputBlock() ? manager.getInputLevelGetter() : manager.getOutputLevelGetter())->getCurrentLevel();
        }

        case ParameterKind::muting:
            return muted[(size_t) channel].load() ? 1.0f : 0.0f;

        // A single channel's level always reads as 0.
        case ParameterKind::level:
        case ParameterKind::none:
            break;
    }

    return 0.0f;
}

// Only gains and mutes can be written; other indexes change nothing. The index is returned because
// setParameterValue passes it on to the listeners.
int IOAudioProcessor::writeParameter (int index, float value)
{
    const auto channel = channelOf (index);

    if (kindOf (index) == ParameterKind::gain)
    {
        gains[(size_t) channel] = parameterToGain (value);
        showParameterInEditor (channel + 1, value);
    }
    else if (kindOf (index) == ParameterKind::muting)
    {
        // The switch flips at the middle: 0.5 mutes, 0.49 does not, and listeners get exactly 1 or
        // 0.
        muted[(size_t) channel] = value >= 0.5f;
        notifyParameterListeners (index, value >= 0.5f ? 1.0f : 0.0f);
        globals.getActionBroadcaster().sendActionMessage (MSG_CHANNEL_MUTING_CHANGED);
    }

    return index;
}

juce::String IOAudioProcessor::getParameterValueText (int index) const
{
    if (kindOf (index) == ParameterKind::gain)
        return GainLaw::gainToText (gains[(size_t) channelOf (index)].load());

    return juce::String (getParameterValue (index));
}

juce::String IOAudioProcessor::getParameterNameOf (int index) const
{
    const auto n = juce::String (channelOf (index) + 1);

    switch (kindOf (index))
    {
        case ParameterKind::channelCount:  return "Number of channels";
        case ParameterKind::gain:          return (isInputBlock() ? "Input Gain (Channel " : "Output Volume (Channel ") + n + ")";
        case ParameterKind::level:         return (isInputBlock() ? "Input Level (Channel " : "Output Level (Channel ") + n + ")";
        case ParameterKind::overallLevel:  return isInputBlock() ? "Overall Input Level" : "Overall Output Level";
        case ParameterKind::muting:        return "Channel " + n + " Muting";
        case ParameterKind::none:          break;
    }

    return {};
}

//==============================================================================
void IOAudioProcessor::writeState (juce::XmlElement& state)
{
    for (int ch = 0; ch < numChannels; ++ch)
    {
        // The raw target gain is saved, not the 0..1 value, so a state does not depend on the
        // parameter curve.
        state.setAttribute ("ch_" + juce::String (ch), (double) gains[(size_t) ch].load());
        state.setAttribute ("mute_ch_" + juce::String (ch), muted[(size_t) ch].load() ? 1 : 0);
    }
}

// Missing attributes leave a channel's settings as they are, and those for channels the block does
// not have are ignored, so a state saved with another channel count still loads.
void IOAudioProcessor::restoreState (const juce::XmlElement& state)
{
    for (int ch = 0; ch < numChannels; ++ch)
    {
        const auto gainKey = "ch_" + juce::String (ch);
        const auto muteKey = "mute_ch_" + juce::String (ch);

        if (state.hasAttribute (gainKey))
        {
            gains[(size_t) ch] = (float) NumberText::doubleAttribute (state, gainKey);
            // Only the editor is told here; the parameter listeners are not.
            showParameterInEditor (ch + 1, getParameterValue (ch + 1));
        }

        if (state.hasAttribute (muteKey))
            muted[(size_t) ch] = state.getBoolAttribute (muteKey);

        globals.getActionBroadcaster().sendActionMessage (MSG_CHANNEL_MUTING_CHANGED);
    }
}

} // namespace vux
