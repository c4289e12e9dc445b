#include "ui/browser/QuickRackspaceSelector.h"

#include "app/StandInCalls.h"

namespace vux
{

std::function<bool (int&, int&)> QuickRackspaceSelector::answer;

bool QuickRackspaceSelector::chooseRackspaceVariation (int& rackSpaceIndex, int& variationIndex)
{
    StandInCalls::record ("QuickRackspaceSelector::chooseRackspaceVariation");
    return answer != nullptr && answer (rackSpaceIndex, variationIndex);
}

} // namespace vux
