#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace vux
{

class InternalPlugin;

/** Makes the editors of the built-in blocks. The blocks sit below the user interface, so the
    user interface implements this and registers it; until it does, a block opens no editor.
*/
class BlockEditorFactory
{
public:
    virtual ~BlockEditorFactory() = default;

    /** A new editor for the block, owned by the caller, or null for a block without one.
        Message thread. */
    virtual juce::AudioProcessorEditor* createEditorFor (InternalPlugin& block) const = 0;

    /** The factory the blocks ask; null while none is registered. */
    static const BlockEditorFactory* getRegistered() noexcept;

    /** Registers the factory (null withdraws it); the caller keeps it alive while it is
        registered. Message thread. */
    static void registerFactory (const BlockEditorFactory* factory) noexcept;
};

} // namespace vux
