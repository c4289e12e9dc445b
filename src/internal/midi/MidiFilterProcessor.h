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

    MidiFilterProcessor();
    ~MidiFilterProcessor() override;

    int getEntry (int index) const noexcept;
    void setEntry (int index, int value) noexcept;

    //==============================================================================
    const juce::String getName() const override         { return "MIDI Filter"; }
    void fillInPluginDescription (juce::PluginDescription& description) const override;
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using InternalPlugin::processBlock;
    bool acceptsMidi() const override  { return true; }
    bool producesMidi() const override { return true; }
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override    { return true; }

    int getNumPrograms() override                       { return 1; }
    int getCurrentProgram() override                    { return 0; }
    const juce::String getProgramName (int) override    { return "Main"; }

    void getStateInformation (juce::MemoryBlock& destination) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    //==============================================================================
    void setRackSpace (RackSpace* owner) override       { ownerRackSpace = owner; }
    bool registerOSCCallbacks (const juce::String&) override { return true; }

    float getParameterValue (int index) const override;
    juce::String getParameterValueText (int index) const override;
    juce::String getParameterNameOf (int index) const override;

protected:
    int writeParameter (int index, float value) override;

private:
    void refreshEditor() const;
    int findGoverningEntry (const juce::uint8* data, int size) const noexcept;
    void addReplacement (int entry, const juce::uint8* data, int samplePosition, MidiBufferAppender& output) const;

    std::array<std::atomic<int>, numEntries> filterTable;
    juce::MidiBuffer filtered;
    RackSpace* ownerRackSpace = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiFilterProcessor)
};

} // namespace vux
