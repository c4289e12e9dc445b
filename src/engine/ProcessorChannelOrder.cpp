/*
 * Turns a registered bus order into a connection number for each channel of a processor. Without a
 * registered order, with fewer than two buses, or when the order is not a permutation of the bus
 * indices, the channels keep their own numbers. The registered pointer is a plain global without a
 * lock, so registering and looking up belong on one thread.
 */
#include "engine/ProcessorChannelOrder.h"

#include <algorithm>
#include <numeric>

namespace vux
{

namespace
{
ProcessorChannelOrder* registered = nullptr;

std::vector<int> identity (int size)
{
    std::vector<int> channels ((size_t) juce::jmax (0, size));
    std::iota (channels.begin(), channels.end(), 0);
    return channels;
}

bool isPermutation (std::vector<int> order, int size)
{
    std::sort (order.begin(), order.end());
    return order == identity (size);
}
} // namespace

void ProcessorChannelOrder::setRegistered (ProcessorChannelOrder* order) noexcept
{
    registered = order;
}

void ProcessorChannelOrder::unregister (const ProcessorChannelOrder* order) noexcept
{
    if (registered == order)
        registered = nullptr;
}

std::vector<int> ProcessorChannelOrder::getWiredChannels (const juce::AudioProcessor& processor, bool isInput)
{
    const auto numChannels = isInput ? processor.getTotalNumInputChannels() : processor.getTotalNumOutputChannels();
    auto wired = identity (numChannels);
    const auto numBuses = processor.getBusCount (isInput);

    if (registered == nullptr || numBuses < 2)
        return wired;

    const auto order = registered->getBusOrder (processor, isInput);

    if ((int) order.size() != numBuses || ! isPermutation (order, numBuses))
        return wired;

    // With buses of 2 and 1 channels and the order {1, 0}, the starts are {0, 2} and the result is
    // {1, 2, 0}.
    std::vector<int> busStart ((size_t) numBuses, 0);

    for (int bus = 1; bus < numBuses; ++bus)
        busStart[(size_t) bus] = busStart[(size_t) bus - 1] + processor.getChannelCountOfBus (isInput, bus - 1);

    int next = 0;

    for (const auto bus : order)
        for (int channel = 0; channel < processor.getChannelCountOfBus (isInput, bus); ++channel)
            if (const auto own = busStart[(size_t) bus] + channel; own < numChannels)
                wired[(size_t) own] = next++;

    // Buses that cover fewer channels than the total would leave duplicate numbers, so identity is
    // returned instead.
    return next == numChannels ? wired : identity (numChannels);
}

} // namespace vux
