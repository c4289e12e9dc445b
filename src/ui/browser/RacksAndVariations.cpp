#include "ui/browser/RacksAndVariations.h"

#include "app/StandInCalls.h"
#include "document/RackSpaceManager.h"
#include "engine/RackSpace.h"

namespace vux
{

namespace
{
StandInList::Source rackspaceList()
{
    StandInList::Source source;
    source.title = [] { return juce::String ("Rackspaces"); };
    source.names = []
    {
        juce::StringArray names;

        if (auto* show = RackSpaceManager::getInstance())
            for (int i = 0; i < show->getNumRackSpaces(); ++i)
                if (auto* rackSpace = show->getRackSpace (i))
                    names.add (rackSpace->getName());

        return names;
    };
    source.currentRow = []
    {
        auto* show = RackSpaceManager::getInstance();
        return show != nullptr ? show->getActiveIndex() : -1;
    };
    source.rowClicked = [] (int row)
    {
        if (auto* show = RackSpaceManager::getInstance())
            show->switchToRackSpace (row, -1, true);
    };
    return source;
}
} // namespace

RacksAndVariations::RacksAndVariations() : StandInList (rackspaceList())
{
    setSize (300, 400);
}

RacksAndVariations::~RacksAndVariations() = default;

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
