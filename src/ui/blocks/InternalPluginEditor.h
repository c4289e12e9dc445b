#pragma once

#include "internal/BlockEditorView.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace vux
{

class InternalPlugin;

/** Base of the built-in blocks' editors: tiles the look-and-feel's editor background over
    the whole editor, and tells its block while it is open, so the block posts refreshes
    only then.

    A derived editor calls detachFromBlock() first thing in its destructor, so the block
    stops knowing it before its widgets go.
*/
class InternalPluginEditor : public juce::AudioProcessorEditor,
                             public BlockEditorView
{
public:
    ~InternalPluginEditor() override;

    void paint (juce::Graphics& g) override;

    InternalPlugin& getBlock() const noexcept  { return block; }

    /** The background tile's size; the built-in tile's 61 x 55 when the theme has none. */
    juce::Rectangle<int> getBackgroundTileSize() const;

protected:
    explicit InternalPluginEditor (InternalPlugin& blockToEdit);

    /** Stops being the block's editor; later calls do nothing. */
    void detachFromBlock();

private:
    InternalPlugin& block;
    juce::Image background;
    bool attached = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InternalPluginEditor)
};

} // namespace vux
