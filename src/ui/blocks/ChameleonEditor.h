#pragma once

#include "ui/blocks/InternalPluginEditor.h"

namespace vux
{

class ChameleonAudioProcessor;

/** Tells the user that a block's plug-in is missing, and which one it was, over the same
    tiled background as every built-in block's editor. */
class ChameleonEditor : public InternalPluginEditor
{
public:
    explicit ChameleonEditor (ChameleonAudioProcessor& placeholder);
    ~ChameleonEditor() override;

    /** The text of the label naming the plug-in and its maker. */
    juce::String getInfoText() const;

    void resized() override;

private:
    class Content;
    std::unique_ptr<Content> content;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChameleonEditor)
};

} // namespace vux
