/*
 * Counts how many assignments claim each message code per device and answers whether a code is
 * claimed. add() and remove() adjust the counts for the device and for "OMNI", then publish()
 * turns them into sorted key lists for readers on other threads. Both sides pass codes through
 * claimKey(), so they compare alike.
 */
#include "midi/MIDICodeSets.h"

#include <algorithm>

namespace vux
{

bool MIDICodeSets::Snapshot::contains (const juce::String& deviceName, int messageCode) const noexcept
{
    const auto found = codes.find (deviceName);

    if (found == codes.end())
        return false;

    return std::binary_search (found->second.begin(), found->second.end(), claimKey (messageCode));
}

MIDICodeSets::MIDICodeSets() = default;
MIDICodeSets::~MIDICodeSets() = default;

int MIDICodeSets::claimKey (int messageCode) noexcept
{
    const auto status = messageCode & 0xff;
    const auto kind = status & 0xf0;
    // The status is the low byte: 0x40e2 (pitch wheel) shrinks to 0xe2, while 0x3c90 (a note)
    // stays whole.
    return (kind == 0xe0 || kind == 0xd0) ? status : messageCode;
}

void MIDICodeSets::add (const juce::String& deviceName, int messageCode)
{
    const auto key = claimKey (messageCode);
    change (deviceName, key, 1);

    // Without this test, a code added for "OMNI" itself would count twice.
    if (deviceName != anyDevice)
        change (anyDevice, key, 1);

    publish();
}

void MIDICodeSets::remove (const juce::String& deviceName, int messageCode)
{
    const auto key = claimKey (messageCode);
    change (deviceName, key, -1);

    if (deviceName != anyDevice)
        change (anyDevice, key, -1);

    publish();
}

void MIDICodeSets::change (const juce::String& deviceName, int key, int delta)
{
    auto& device = counts[deviceName];
    const auto count = (device[key] += delta);

    // Erasing at zero takes the code out of the next snapshot, which lists every key present. A
    // removal without a matching add reaches -1 and is erased too, so it does not cancel a later
    // add.
    if (count <= 0)
        device.erase (key);

    if (device.empty())
        counts.erase (deviceName);
}

int MIDICodeSets::getCount (const juce::String& deviceName, int messageCode) const
{
    const auto device = counts.find (deviceName);

    if (device == counts.end())
        return 0;

    const auto code = device->second.find (claimKey (messageCode));
    return code != device->second.end() ? code->second : 0;
}

bool MIDICodeSets::contains (const juce::String& deviceName, int messageCode) const
{
    return getCount (deviceName, messageCode) > 0;
}

void MIDICodeSets::publish()
{
    auto next = std::make_unique<Snapshot>();

    // Keys of a std::map come out sorted, ready for binary search.
    for (const auto& [device, codes] : counts)
    {
        auto& keys = next->codes[device];
        keys.reserve (codes.size());

        for (const auto& entry : codes)
            keys.push_back (entry.first);
    }

    published.publish (std::move (next));
}

} // namespace vux
