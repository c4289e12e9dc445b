#pragma once

#include "internal/audio/InternalPlugin.h"
#include "internal/midi/MidiBufferAppender.h"

#include <array>
#include <atomic>

namespace vux
{

/** The MIDI Filter block: blocks or redirects the MIDI that passes it, by kind.

    One entry per kind of message (pitch bend, channel aftertouch, polyphonic aftertouch,
    program change, notes, each of the 128 controllers, note-on, note-off) says whether
    such messages pass (0, or 136 to 255, or below 0), are removed (256 and above), or are
    replaced by a message of kind (value - 1) carrying the same value on the same channel
    (1 to 135). Every entry is a parameter as well, so widgets, variations and scripts can
    switch filtering while playing.

    processBlock reads each entry once per event, without a lock, and allocates nothing.
*/
class MidiFilterProcessor : public InternalPlugin
{
public:
    static constexpr int numEntries = 135;
    static constexpr int blockedValue = 256;
    static constexpr float mappingSpan = 0.8f;

    enum Entry
    {
        pitchbendEntry = 0,
        aftertouchEntry = 1,
        polyAftertouchEntry = 2,
        programChangeEntry = 3,
        notesEntry = 4,
        firstControllerEntry = 5,
        noteOnEntry = 133,
        noteOffEntry = 134
    };

    /** Parameters by the index above (InternalPlugin's numbering). */
    float getParameterValue (int index) const override;
    juce::String getParameterValueText (int index) const override;
    juce::String getParameterNameOf (int index) const override;

    MidiFilterProcessor();
    ~MidiFilterProcessor() override;

    int getEntry (int index) const noexcept;
    void setEntry (int index, int value) noexcept;

    //==============================================================================
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using InternalPlugin::processBlock;

    //==============================================================================
    void setRackSpace (BlockHost* owner) override       { ownerRackSpace = owner; }

private:
    int writeParameter (int index, float value) override;
    void writeState (juce::XmlElement& state) override;
    void restoreState (const juce::XmlElement& state) override;

    int findGoverningEntry (const juce::uint8* data, int size) const noexcept;
    void addReplacement (int entry, const juce::uint8* data, int samplePosition, MidiBufferAppender& output) const;

    std::array<std::atomic<int>, numEntries> filterTable;
    juce::MidiBuffer filtered;
    BlockHost* ownerRackSpace = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiFilterProcessor)
};

} // namespace vux
