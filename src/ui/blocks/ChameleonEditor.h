#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace vux
{

class ChameleonAudioProcessor;

/** Tells the user that a block's plug-in is missing, and which one it was. */
class ChameleonEditor : public juce::AudioProcessorEditor
{
public:
    explicit ChameleonEditor (ChameleonAudioProcessor& placeholder);
    ~ChameleonEditor() override;

    /** The text of the label naming the plug-in and its maker. */
    juce::String getInfoText() const;

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    class Content;
    std::unique_ptr<Content> content;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChameleonEditor)
};

} // namespace vux
