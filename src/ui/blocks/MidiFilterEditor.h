#pragma once

#include "ui/blocks/InternalPluginEditor.h"

#include <memory>

namespace vux
{

class MidiFilterEditorComponent;
class MidiFilterProcessor;

/** The MIDI filter block's editor: its list of message kinds over the editors' background.
    It keeps nothing of the filter: every row is painted from the block's table. */
class MidiFilterEditor : public InternalPluginEditor
{
public:
    explicit MidiFilterEditor (MidiFilterProcessor& block);
    ~MidiFilterEditor() override;

    MidiFilterEditorComponent& getContent() const noexcept { return *content; }

    /** Repaints the list; the block calls it after each change of its table. */
    void update();
    void blockChanged() override { update(); }

    void resized() override;

private:
    std::unique_ptr<MidiFilterEditorComponent> content;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiFilterEditor)
};

} // namespace vux
