#pragma once

#include "engine/ProcessorChannelOrder.h"

#include <functional>
#include <map>

namespace vux
{

/** Numbers an LV2 plug-in's channels as the plug-in declares its ports.

    The class library makes an LV2 plug-in's port groups its buses: a group the plug-in names
    as its main one first, and the others by their ports, except that without a main group
    the group whose name comes first in the alphabet stays first. A sampler whose direct
    outputs' group is named before its main output's then had its main output on channels 3
    and 4 and a silent direct output on 1 and 2. Here the buses are ordered by their ports
    (the main group first when there is one), as the LV2 project's own host wires the ports.

    The groups are read once per plug-in from its bundle, with the LV2 library the class
    library builds with. Message thread.
*/
class LV2BusOrder : public ProcessorChannelOrder
{
public:
    /** `findBundle` gives the bundle folder of a plug-in's URI (a missing file when unknown). */
    explicit LV2BusOrder (std::function<juce::File (const juce::String& uri)> findBundle);

    std::vector<int> getBusOrder (const juce::AudioProcessor& processor, bool isInput) override;

    /** For both sides of the plug-in in the bundle: the class library's buses in the order
        the plug-in declares them, each given by its index among the class library's buses.
        Empty sides where the orders agree or the plug-in is not in the bundle. */
    struct Orders
    {
        std::vector<int> inputs, outputs;
    };

    static Orders readOrders (const juce::File& bundle, const juce::String& uri);

private:
    std::function<juce::File (const juce::String&)> findBundle;
    std::map<juce::String, Orders> known;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LV2BusOrder)
};

} // namespace vux
