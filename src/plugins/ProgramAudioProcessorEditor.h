#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace vux
{

/** A plug-in's program list, one row per program, for looking at. It is 400 wide and as high
    as its rows, between 25 and 400 pixels. */
class ProgramAudioProcessorEditor : public juce::AudioProcessorEditor
{
public:
    explicit ProgramAudioProcessorEditor (juce::AudioProcessor& processor);
    ~ProgramAudioProcessorEditor() override;

    /** A program's name as the list shows it: trimmed, "Unnamed" when empty. */
    static juce::String getRowName (juce::AudioProcessor& processor, int index);

    juce::PropertyPanel& getPanel() noexcept { return panel; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    juce::PropertyPanel panel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProgramAudioProcessorEditor)
};

/** One row of the program list: the program's name; it does not react to clicks. */
class ProcessorProgramPropertyComp : public juce::PropertyComponent,
                                     private juce::AudioProcessorListener
{
public:
    ProcessorProgramPropertyComp (const juce::String& name, juce::AudioProcessor& processor, int index);
    ~ProcessorProgramPropertyComp() override;

    void refresh() override {}

    int getProgramIndex() const noexcept { return index; }

private:
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    juce::AudioProcessor& owner;
    const int index;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProcessorProgramPropertyComp)
};

} // namespace vux
