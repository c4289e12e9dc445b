/*
 * Applies a smoothed gain, and with two outputs a pan or balance, to an audio block, then meters
 * the result. Parameter writes store targets in atomics; the audio thread steps currentGain and
 * currentBalance towards them by an amount that prepareToPlay() sets. Muting bypasses the gain
 * ramp and silences the whole block. In the mono variant index 1 is the mute instead of the
 * balance, and the parameter methods translate for that.
 */
#include "internal/audio/GainControlAudioProcessor.h"

#include "app/NotificationNames.h"
#include "internal/audio/GainLaw.h"
#include "app/NumberText.h"

#include <cmath>

namespace vux
{

namespace
{
int usableVariant (int variant) noexcept
{
    return juce::jlimit (0, 2, variant);
}

const InternalBlockTable::Entry& gainRowFor (int variant) noexcept
{
    using Kind = InternalBlockTable::Kind;

    switch (usableVariant (variant))
    {
        case GainControlAudioProcessor::monoToStereo: return InternalBlockTable::get (Kind::gainMonoToStereo);
        case GainControlAudioProcessor::stereo:       return InternalBlockTable::get (Kind::gainStereo);
        default:                                      return InternalBlockTable::get (Kind::gainMono);
    }
}
} // namespace

// The base class is built before the variant member, so gainRowFor() limits the raw argument
// itself. Both use the same limit and so agree: 7 gives the stereo row and the stereo variant.
GainControlAudioProcessor::GainControlAudioProcessor (int variantToUse, juce::ActionBroadcaster& notificationsToSend)
    : InternalPlugin (gainRowFor (variantToUse)), variant (usableVariant (variantToUse)), notifications (notificationsToSend)
{
    setPlayConfigDetails (getNumInputs(), getNumOutputs(), 44100.0, 512);
    createParameters (variant == mono ? 3 : 5);
}

GainControlAudioProcessor::~GainControlAudioProcessor() = default;

void GainControlAudioProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    setPlayConfigDetails (getNumInputs(), getNumOutputs(), sampleRate, maximumExpectedSamplesPerBlock);
    gainStep = GainLaw::stepForBlockSize (maximumExpectedSamplesPerBlock);
}

//==============================================================================
void GainControlAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    if (variant == mono)
        processMono (buffer);
    else
        processStereo (buffer);
}

void GainControlAudioProcessor::processMono (juce::AudioBuffer<float>& buffer)
{
    if (buffer.getNumChannels() < 1)
        return;

    // Muting leaves currentGain where it was, so after unmuting the ramp goes on from that gain
    // and not from zero.
    if (muted.load (std::memory_order_relaxed))
    {
        GainLaw::applyRamp (buffer, 0, 0.0f, 0.0f);
    }
    else
    {
        const auto target = gain.load (std::memory_order_relaxed);
        // With a gainStep of 0.1 and a move from 1.0 to 0.5, this block ramps from 1.0 to 0.9 and
        // the next one starts at 0.9, so the blocks join without a jump.
        const auto next = GainLaw::stepTowards (currentGain, target, gainStep);
        GainLaw::applyRamp (buffer, 0, currentGain, next);
        currentGain = next;
    }

    magnitude1.store (GainLaw::peakOf (buffer, 0), std::memory_order_relaxed);
}

// Turns a position from 0 (left) to 1 (right) into two channel factors. The mono to stereo variant
// keeps the sum of their squares at 1: 0.5 gives about 0.707 on both sides. The stereo variant
// lowers just the side turned away from: 0.5 gives 1 and 1, 0.25 gives 1 and 0.5.
GainControlAudioProcessor::Factors GainControlAudioProcessor::panLaw (float b) const noexcept
{
    if (variant == monoToStereo)
        return { std::sqrt (juce::jmax (0.0f, 1.0f - b)), std::sqrt (juce::jmax (0.0f, b)) };

    return { juce::jmin (2.0f * (1.0f - b), 1.0f), juce::jmin (2.0f * b, 1.0f) };
}

void GainControlAudioProcessor::processStereo (juce::AudioBuffer<float>& buffer)
{
    if (buffer.getNumChannels() < 2)
        return;

    // Factors are taken before and after the balance step to give a ramp its two ends. Unlike the
    // gain, the balance goes on moving while muted.
    const auto startFactors = panLaw (currentBalance);
    currentBalance = GainLaw::stepTowards (currentBalance, balance.load (std::memory_order_relaxed), gainStep * 0.5f);
    const auto endFactors = panLaw (currentBalance);

    // Has to come before the gains, or the right channel would carry the left factor as well. A
    // cleared buffer is already silent in both channels.
    if (variant == monoToStereo && ! buffer.hasBeenCleared())
        buffer.copyFrom (1, 0, buffer, 0, 0, buffer.getNumSamples());

    if (muted.load (std::memory_order_relaxed))
    {
        GainLaw::applyRamp (buffer, 0, 0.0f, 0.0f);
        GainLaw::applyRamp (buffer, 1, 0.0f, 0.0f);
    }
    else
    {
        const auto target = gain.load (std::memory_order_relaxed);

        if (target == currentGain)
        {
            // The gain stands still, so a balance move is ramped.
            GainLaw::applyRamp (buffer, 0, startFactors.left * target, endFactors.left * target);
            GainLaw::applyRamp (buffer, 1, startFactors.right * target, endFactors.right * target);
        }
        else
        {
            // The ramp follows the gain here, so both of its ends use the factors after the
            // balance step.
            const auto next = GainLaw::stepTowards (currentGain, target, gainStep);
            GainLaw::applyRamp (buffer, 0, endFactors.left * currentGain, endFactors.left * next);
            GainLaw::applyRamp (buffer, 1, endFactors.right * currentGain, endFactors.right * next);
            currentGain = next;
        }
    }

    magnitude1.store (GainLaw::peakOf (buffer, 0), std::memory_order_relaxed);
    magnitude2.store (GainLaw::peakOf (buffer, 1), std::memory_order_relaxed);
}

//==============================================================================
float GainControlAudioProcessor::getParameterValue (int index) const
{
    const auto isMuted = muted.load() ? 1.0f : 0.0f;

    switch (index)
    {
        case gainParameter:        return GainLaw::gainToParameter (gain.load());
        case balanceParameter:     return variant == mono ? isMuted : balance.load();
        case magnitude1Parameter:  return magnitude1.load();
        case magnitude2Parameter:  return variant == mono ? 0.0f : magnitude2.load();
        case mutedParameter:       return variant == mono ? 0.0f : isMuted;
        default:                   return 0.0f;
    }
}

int GainControlAudioProcessor::writeParameter (int index, float value)
{
    // Lets restoreState() write the mute under one index in all variants; the caller gets back the
    // index really written.
    if (variant == mono && index == mutedParameter)
        index = balanceParameter;

    const auto writesMute = index == mutedParameter || (variant == mono && index == balanceParameter);

    // A mute value of exactly 0.5 means unmuted. The magnitude indices match no branch, so writing
    // them changes nothing.
    if (index == gainParameter)
        gain = GainLaw::parameterToGain (value);
    else if (writesMute)
        setMuted (value > 0.5f);
    else if (index == balanceParameter)
        balance = value;

    if (index == gainParameter || index == balanceParameter || index == mutedParameter)
        showParameterInEditor (index, value);

    return index;
}

void GainControlAudioProcessor::setMuted (bool shouldBeMuted)
{
    // Stored before the message goes out, so a view that reacts to it reads the new flag.
    muted = shouldBeMuted;
    notifications.sendActionMessage (MSG_UPDATE_CONNECTIONS_VIEW);
}

juce::String GainControlAudioProcessor::getParameterValueText (int index) const
{
    const auto mutedText = [this] { return juce::String (muted.load() ? "Muted" : "Not muted"); };

    switch (index)
    {
        case gainParameter:
            return GainLaw::gainToText (gain.load());

        case balanceParameter:
        {
            if (variant == mono)
                return mutedText();

            return GainLaw::balanceToText (balance.load());
        }

        case mutedParameter:
            return variant == mono ? juce::String() : mutedText();

        case magnitude1Parameter:
        case magnitude2Parameter:
            return juce::String (getParameterValue (index));

        default:
            return {};
    }
}

juce::String GainControlAudioProcessor::getParameterNameOf (int index) const
{
    if (variant == mono)
    {
        const char* const names[] = { "Gain", "Muted", "Magnitude" };
        return juce::isPositiveAndBelow (index, 3) ? names[index] : "";
    }

    const char* const names[] = { "Gain", "Balance", "Channel 1 Magnitude", "Channel 2 Magnitude", "Muted" };
    return juce::isPositiveAndBelow (index, 5) ? names[index] : "";
}

//==============================================================================
void GainControlAudioProcessor::writeState (juce::XmlElement& state)
{
    state.setAttribute ("gain", (double) gain.load());
    state.setAttribute ("balance", (double) balance.load());
    state.setAttribute ("muted", muted.load() ? 1 : 0);
}

void GainControlAudioProcessor::restoreState (const juce::XmlElement& state)
{
    // Going through the parameters caps a stored gain at +6 dB and tells the listeners.
    gain = (float) NumberText::doubleAttribute (state, "gain", gain.load());
    setParameterValue (gainParameter, getParameterValue (gainParameter));
    setParameterValue (balanceParameter, (float) NumberText::doubleAttribute (state, "balance", balance.load()));
    // Must come last: in the mono variant the balance write above lands on the mute flag, a
    // balance of 0.5 clearing it, and this write then sets the stored mute.
    setParameterValue (mutedParameter, state.getBoolAttribute ("muted", muted.load()) ? 1.0f : 0.0f);
}

} // namespace vux
