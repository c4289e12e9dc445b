#include "ui/browser/RacksAndVariations.h"

#include "app/StandInCalls.h"
#include "engine/RackSpace.h"

namespace vux
{

void RacksAndVariations::showRackspaceProperties (RackSpace* rackSpace)
{
    if (rackSpace != nullptr)
        StandInCalls::record ("RacksAndVariations::showRackspaceProperties " + rackSpace->getName());
}

void RacksAndVariations::removeCurrentRackspace()
{
    StandInCalls::record ("RacksAndVariations::removeCurrentRackspace");
}

void RacksAndVariations::removeCurrentVariation()
{
    StandInCalls::record ("RacksAndVariations::removeCurrentVariation");
}

void RacksAndVariations::showVariationProperties (juce::Component*, int rackSpaceIndex, int variationIndex)
{
    if (rackSpaceIndex >= 0)
        StandInCalls::record ("RacksAndVariations::showVariationProperties " + juce::String (rackSpaceIndex)
                              + " " + juce::String (variationIndex));
}

} // namespace vux
