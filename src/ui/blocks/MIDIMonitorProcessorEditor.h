#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace vux
{

class MIDIMonitorPanel;
class MIDIMonitorProcessor;

/** The MIDI Monitor block's editor: the MIDI monitor panel, without its source column
    (every message comes from the block), over the editors' background texture. It opens at
    the panel's 600 x 400 and can be made larger, never smaller.
*/
class MIDIMonitorProcessorEditor : public juce::AudioProcessorEditor,
                                   private juce::Timer
{
public:
    explicit MIDIMonitorProcessorEditor (MIDIMonitorProcessor& block);
    ~MIDIMonitorProcessorEditor() override;

    MIDIMonitorPanel& getPanel() noexcept { return *panel; }

    /** Moves what the block handed over into the panel now (the timer does it otherwise). */
    void takeMessages();

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void timerCallback() override { takeMessages(); }

    MIDIMonitorProcessor& monitor;
    std::unique_ptr<MIDIMonitorPanel> panel;
    juce::Image backgroundTexture;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MIDIMonitorProcessorEditor)
};

} // namespace vux
