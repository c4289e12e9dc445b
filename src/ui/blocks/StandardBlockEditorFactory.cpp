/*
 * Picks the editor for a block by its runtime type. A table of small functions is tried in order,
 * each testing for one block class and building the matching editor on success. install()
 * registers a single shared factory, through which createEditorFor() is reached.
 */
#include "ui/blocks/StandardBlockEditorFactory.h"

#include "internal/audio/AudioMixerProcessor.h"
#include "internal/audio/ChameleonAudioProcessor.h"
#include "internal/audio/GainControlAudioProcessor.h"
#include "internal/audio/IOAudioProcessor.h"
#include "internal/audio/PitchDetectorAudioProcessor.h"
#include "internal/fileplayer/AudioFilePlayerAudioProcessor.h"
#include "internal/midi/MIDIMessageReceiver.h"
#include "internal/midi/MIDIMessageSender.h"
#include "internal/midi/MIDIMonitorProcessor.h"
#include "internal/midi/MidiFilterProcessor.h"
#include "ui/blocks/AudioFilePlayerEditor.h"
#include "ui/blocks/AudioMixerEditor.h"
#include "ui/blocks/ChameleonEditor.h"
#include "ui/blocks/GainControlEditor.h"
#include "ui/blocks/IOAudioProcessorEditor.h"
#include "ui/blocks/MIDIMessageReceiverEditor.h"
#include "ui/blocks/MIDIMessageSenderEditor.h"
#include "ui/blocks/MIDIMonitorProcessorEditor.h"
#include "ui/blocks/MidiFilterEditor.h"
#include "ui/blocks/PitchDetectorEditor.h"

namespace vux
{

namespace
{
/** A new EditorType for the block when it is a BlockType, else null. */
template <typename BlockType, typename EditorType>
juce::AudioProcessorEditor* editorIf (InternalPlugin& block)
{
    // The cast also accepts classes derived from BlockType. The new editor is returned as a raw
    // pointer that the caller must take over.
    if (auto* typed = dynamic_cast<BlockType*> (&block))
        return new EditorType (*typed);

    return nullptr;
}
} // namespace

juce::AudioProcessorEditor* StandardBlockEditorFactory::createEditorFor (InternalPlugin& block) const
{
    using Maker = juce::AudioProcessorEditor* (*) (InternalPlugin&);

    // The first match wins, so a block class derived from another listed one must stand before it.
    // A new block needs a row here and the two headers it names.
    static constexpr Maker makers[] = {
        editorIf<GainControlAudioProcessor, GainControlEditor>,
        editorIf<AudioMixerProcessor, AudioMixerEditor>,
        editorIf<IOAudioProcessor, IOAudioProcessorEditor>,
        editorIf<PitchDetectorAudioProcessor, PitchDetectorEditor>,
        editorIf<ChameleonAudioProcessor, ChameleonEditor>,
        editorIf<AudioFilePlayerAudioProcessor, AudioFilePlayerEditor>,
        editorIf<MIDIMessageReceiver, MIDIMessageReceiverEditor>,
        editorIf<MIDIMessageSender, MIDIMessageSenderEditor>,
        editorIf<MidiFilterProcessor, MidiFilterEditor>,
        editorIf<MIDIMonitorProcessor, MIDIMonitorProcessorEditor>,
    };

    for (auto make : makers)
        if (auto* editor = make (block))
            return editor;

    // A block with no row in the table gets null, so callers must handle a missing editor.
    return nullptr;
}

void StandardBlockEditorFactory::install()
{
    // Registration passes an address, so the factory must outlast this call. A function-local
    // static does, and repeated calls register the same object.
    static const StandardBlockEditorFactory factory;
    registerFactory (&factory);
}

} // namespace vux
