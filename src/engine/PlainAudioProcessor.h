#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace vux
{

/** The parts of a processor that engine blocks without an editor, programs, saved state or
    tail all answer the same way. Base is juce::AudioProcessor or one of its subclasses. */
template <typename Base>
class PlainAudioProcessor : public Base
{
public:
    using Base::Base;

    double getTailLengthSeconds() const override { return 0.0; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 0; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}
};

} // namespace vux
