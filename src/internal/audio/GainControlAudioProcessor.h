#pragma once

#include "internal/audio/InternalPlugin.h"

#include <atomic>

namespace vux
{

/** A level control for rackspace graphs, in three variants: a mono gain (0), a mono to
    stereo gain with a constant-power pan (1), and a stereo gain with a balance (2).

    Every change is smoothed per audio block: the gain moves by at most 0.1 per 256 samples
    of block size, the balance by half that. The block meters its output and can be muted.
*/
class GainControlAudioProcessor : public InternalPlugin
{
public:
    enum Variant
    {
        mono = 0,
        monoToStereo = 1,
        stereo = 2
    };

    enum ParameterIndex
    {
        gainParameter = 0,
        balanceParameter = 1,        // "Muted" in the mono variant
        magnitude1Parameter = 2,
        magnitude2Parameter = 3,
        mutedParameter = 4
    };

    /** Parameters by the index above (InternalPlugin's numbering). */
    float getParameterValue (int index) const override;
    juce::String getParameterValueText (int index) const override;
    juce::String getParameterNameOf (int index) const override;

    /** Muting it tells the program's views through the notifications given, which outlive it. */
    GainControlAudioProcessor (int variant, juce::ActionBroadcaster& notifications);
    ~GainControlAudioProcessor() override;

    int getVariant() const noexcept { return variant; }

    /** The gain applied at the end of the last block (audio thread's value). */
    float getCurrentGain() const noexcept    { return currentGain; }
    float getCurrentBalance() const noexcept { return currentBalance; }
    float getGainStep() const noexcept       { return gainStep; }

    //==============================================================================
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using InternalPlugin::processBlock;

    //==============================================================================

private:
    int writeParameter (int index, float value) override;
    void writeState (juce::XmlElement& state) override;
    void restoreState (const juce::XmlElement& state) override;

    struct Factors
    {
        float left, right;
    };

    Factors panLaw (float balanceToUse) const noexcept;
    void processMono (juce::AudioBuffer<float>& buffer);
    void processStereo (juce::AudioBuffer<float>& buffer);
    void setMuted (bool shouldBeMuted);
    int getNumInputs() const noexcept  { return variant == stereo ? 2 : 1; }
    int getNumOutputs() const noexcept { return variant == mono ? 1 : 2; }

    const int variant;
    juce::ActionBroadcaster& notifications;

    std::atomic<float> gain { 1.0f }, balance { 0.5f };
    std::atomic<bool> muted { false };
    std::atomic<float> magnitude1 { 0.0f }, magnitude2 { 0.0f };

    // Audio thread only, once prepared.
    float currentGain = 1.0f, currentBalance = 0.5f, gainStep = 0.05f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GainControlAudioProcessor)
};

} // namespace vux
