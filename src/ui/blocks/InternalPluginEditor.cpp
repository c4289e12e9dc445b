/*
 * Gives block editors a shared tiled background and tells the block when its editor opens and
 * closes. The constructor reports the opening, and detachFromBlock() reports the closing once,
 * whichever destructor calls it first.
 */
#include "ui/blocks/InternalPluginEditor.h"

#include "app/Globals.h"
#include "internal/audio/InternalPlugin.h"
#include "widgets/VuxRackLookAndFeel.h"

namespace vux
{

InternalPluginEditor::InternalPluginEditor (InternalPlugin& blockToEdit)
    : juce::AudioProcessorEditor (blockToEdit),
      block (blockToEdit)
{
    if (auto* theme = Globals::getLookAndFeel())
        background = theme->getEditorBackgroundImage();

    block.editorOpening();
}

InternalPluginEditor::~InternalPluginEditor()
{
    detachFromBlock();
}

void InternalPluginEditor::detachFromBlock()
{
    if (! attached)
        return;

    // Cleared before the calls, so the base destructor's later call returns early and the block
    // gets a single closing for its opening.
    attached = false;
    block.editorClosing();
    processor.editorBeingDeleted (this);
}

juce::Rectangle<int> InternalPluginEditor::getBackgroundTileSize() const
{
    return background.isNull() ? juce::Rectangle<int> (61, 55) : background.getBounds();
}

void InternalPluginEditor::paint (juce::Graphics& g)
{
    if (background.isNull())
    {
        g.fillAll (juce::Colour (0xff2a2d33));
        return;
    }

    g.setTiledImageFill (background, 0, 0, 1.0f);
    g.fillAll();
}

} // namespace vux
