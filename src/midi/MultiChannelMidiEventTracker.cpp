/*
 * Sorts notes and pedal presses by a channel index taken from the status byte and leaves the
 * counting to one MidiEventTracker per index. Presses widen the range of used indexes, releases do
 * not, and reset() walks just that range.
 */
#include "midi/MultiChannelMidiEventTracker.h"


namespace vux
{

MultiChannelMidiEventTracker::MultiChannelMidiEventTracker() noexcept = default;

int MultiChannelMidiEventTracker::channelIndexOf (int statusByte) noexcept
{
    // For example, 0x93 gives 3 + 1 = 4, while 0xF8 gives 0.
    return statusByte < 0xf0 ? (statusByte & 0x0f) + 1 : 0;
}

void MultiChannelMidiEventTracker::noteOn (const juce::MidiMessage& message) noexcept
{
    const auto* data = message.getRawData();

    // The note number is the second byte, so shorter messages are ignored. The kind of message is
    // not checked: the caller tells note-ons from note-offs.
    if (message.getRawDataSize() >= 2)
        countNoteOn (channelIndexOf (data[0]), data[1]);
}

bool MultiChannelMidiEventTracker::noteOff (const juce::MidiMessage& message) noexcept
{
    const auto* data = message.getRawData();
    return message.getRawDataSize() >= 2 && releaseNote (channelIndexOf (data[0]), data[1]);
}

void MultiChannelMidiEventTracker::countNoteOn (int channelIndex, int note) noexcept
{
    if (! isValidIndex (channelIndex))
        return;

    channels[(size_t) channelIndex].countNoteOn (note);
    useChannel (channelIndex);
}

bool MultiChannelMidiEventTracker::releaseNote (int channelIndex, int note) noexcept
{
    return isValidIndex (channelIndex) && channels[(size_t) channelIndex].releaseNote (note);
}

void MultiChannelMidiEventTracker::pedalDown (int channelIndex) noexcept
{
    if (! isValidIndex (channelIndex))
        return;

    channels[(size_t) channelIndex].pedalDown();
    useChannel (channelIndex);
}

void MultiChannelMidiEventTracker::pedalUp (int channelIndex) noexcept
{
    if (isValidIndex (channelIndex))
        channels[(size_t) channelIndex].pedalUp();
}

void MultiChannelMidiEventTracker::useChannel (int channelIndex) noexcept
{
    // The empty range is 17 to 0, so a first use of index 4 makes it 4 to 4.
    lowestChannel = juce::jmin (lowestChannel, channelIndex);
    highestChannel = juce::jmax (highestChannel, channelIndex);
}

void MultiChannelMidiEventTracker::reset() noexcept
{
    for (auto index = lowestChannel; index <= highestChannel && index < numChannelIndexes; ++index)
        channels[(size_t) index].reset();

    lowestChannel = numChannelIndexes;
    highestChannel = 0;
}

const MidiEventTracker& MultiChannelMidiEventTracker::getChannel (int channelIndex) const noexcept
{
    // An index outside the range is clamped: 20 reads the tracker of index 16.
    return channels[(size_t) juce::jlimit (0, numChannelIndexes - 1, channelIndex)];
}

} // namespace vux
