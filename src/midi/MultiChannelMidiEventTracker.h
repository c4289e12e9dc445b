#pragma once

#include "midi/MidiEventTracker.h"

namespace vux
{

/** Held notes and sustain-pedal presses for every MIDI channel of one source.

    Channel index 0 stands for messages without a channel (status 0xF0 and above), indexes
    1 to 16 for MIDI channels 1 to 16. The range of indexes used only widens between
    resets, so resets and scans touch only the channels that were used. A plain value with
    no thread of its own: its owner serialises access. Nothing here allocates.
*/
class MultiChannelMidiEventTracker
{
public:
    static constexpr int numChannelIndexes = 17;

    MultiChannelMidiEventTracker() noexcept;
    virtual ~MultiChannelMidiEventTracker() = default;

    MultiChannelMidiEventTracker (const MultiChannelMidiEventTracker&) = default;
    MultiChannelMidiEventTracker& operator= (const MultiChannelMidiEventTracker&) = default;

    /** (status & 0x0F) + 1 below 0xF0, else 0. */
    static int channelIndexOf (int statusByte) noexcept;

    /** Counts a note-on message. */
    void noteOn (const juce::MidiMessage& message) noexcept;

    /** Counts off a note-off message (or a note-on with velocity 0): true when its note was
        counted as held. */
    bool noteOff (const juce::MidiMessage& message) noexcept;

    void countNoteOn (int channelIndex, int note) noexcept;
    bool releaseNote (int channelIndex, int note) noexcept;
    void pedalDown (int channelIndex) noexcept;
    void pedalUp (int channelIndex) noexcept;

    /** Empties every count and range. */
    void reset() noexcept;

    int getLowestChannel() const noexcept       { return lowestChannel; }
    int getHighestChannel() const noexcept      { return highestChannel; }

    /** The tracker of a channel index, 0 to 16. */
    const MidiEventTracker& getChannel (int channelIndex) const noexcept;

    /** Calls visitor (channel index, tracker) for every channel index used, lowest first. */
    template <typename Visitor>
    void forEachUsedChannel (Visitor&& visitor) const
    {
        for (auto index = lowestChannel; index <= highestChannel && index < numChannelIndexes; ++index)
            visitor (index, channels[(size_t) index]);
    }

private:
    void useChannel (int channelIndex) noexcept;
    static bool isValidIndex (int channelIndex) noexcept { return juce::isPositiveAndBelow (channelIndex, numChannelIndexes); }

    int lowestChannel = numChannelIndexes;
    int highestChannel = 0;
    std::array<MidiEventTracker, numChannelIndexes> channels;

    JUCE_LEAK_DETECTOR (MultiChannelMidiEventTracker)
};

} // namespace vux
