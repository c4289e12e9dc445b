#pragma once

#include "internal/audio/InternalPlugin.h"
#include "platform/MidiMessageFifo.h"

#include <atomic>

namespace vux
{

/** The MIDI Monitor block: shows, in its editor, the MIDI that reaches it at its place in
    the wiring, and passes everything on unchanged.

    It looks at the MIDI only while an editor is open: the audio thread copies each message,
    with the time it passed, into a lock-free FIFO made up front, and the editor takes them
    out on the message thread. No parameters, no state.
*/
class MIDIMonitorProcessor : public InternalPlugin
{
public:
    MIDIMonitorProcessor();
    ~MIDIMonitorProcessor() override;

    /** What the audio thread hands to the open editor. */
    MidiMessageFifo& getMessageFifo() noexcept      { return messages; }

    /** An editor starts or stops showing the block's messages. Message thread. */
    void editorOpened() noexcept;
    void editorClosed() noexcept;

    //==============================================================================
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using InternalPlugin::processBlock;




    //==============================================================================
    void setRackSpace (BlockHost* owner) override       { ownerRackSpace = owner; }

    float getParameterValue (int) const override            { return 0.0f; }
    juce::String getParameterValueText (int) const override { return {}; }
    juce::String getParameterNameOf (int) const override    { return {}; }

protected:
    int writeParameter (int index, float) override          { return index; }

private:
    MidiMessageFifo messages;
    std::atomic<int> openEditors { 0 };
    BlockHost* ownerRackSpace = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MIDIMonitorProcessor)
};

} // namespace vux
