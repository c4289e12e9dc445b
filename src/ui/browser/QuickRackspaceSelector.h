#pragma once

#include <functional>

namespace vux
{

/** Stand-in for the modal rackspace/variation chooser. The call is recorded (StandInCalls)
    and answered by `answer`, which cancels until the chooser is built; tests set it. */
class QuickRackspaceSelector
{
public:
    /** True with both indexes when a variation was chosen. */
    static bool chooseRackspaceVariation (int& rackSpaceIndex, int& variationIndex);

    static std::function<bool (int& rackSpaceIndex, int& variationIndex)> answer;
};

} // namespace vux
