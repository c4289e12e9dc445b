/*
 * Wraps the filter's list component in an editor of the same size. A block change needs no
 * copying, just a repaint of the list.
 */
#include "ui/blocks/MidiFilterEditor.h"

#include "ui/blocks/MidiFilterEditorComponent.h"
#include "internal/midi/MidiFilterProcessor.h"

namespace vux
{

MidiFilterEditor::MidiFilterEditor (MidiFilterProcessor& block)
    : InternalPluginEditor (block),
      content (std::make_unique<MidiFilterEditorComponent> (block))
{
    addAndMakeVisible (*content);
    setSize (content->getWidth(), content->getHeight());
    update();
}

MidiFilterEditor::~MidiFilterEditor()
{
    // Detaching comes before the content goes, because update() dereferences it.
    detachFromBlock();
    content.reset();
}

void MidiFilterEditor::update()
{
    content->getList().repaint();
}

void MidiFilterEditor::resized()
{
    content->setBounds (getLocalBounds());
}

} // namespace vux
