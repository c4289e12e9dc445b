#pragma once

#include "internal/BlockEditorFactory.h"

namespace vux
{

/** The editors of the built-in blocks, as the program shows them. */
class StandardBlockEditorFactory final : public BlockEditorFactory
{
public:
    juce::AudioProcessorEditor* createEditorFor (InternalPlugin& block) const override;

    /** Registers the program's one factory with the blocks; later calls change nothing. */
    static void install();
};

} // namespace vux
