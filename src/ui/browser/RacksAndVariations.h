#pragma once

#include "app/StandInList.h"

namespace vux
{

class RackSpace;

/** Stand-in for the left pane's rackspace and variation navigator: the page lists the
    rackspaces and a click switches to one; what the main window's commands ask of it is
    recorded (StandInCalls) until the navigator is built. */
class RacksAndVariations : public StandInList
{
public:
    RacksAndVariations();
    ~RacksAndVariations() override;

    /** The "Rackspace Properties" dialog for the rackspace; nothing for none. */
    static void showRackspaceProperties (RackSpace* rackSpace);

    /** Asks, then removes the active rackspace or its current variation. */
    static void removeCurrentRackspace();
    static void removeCurrentVariation();

    /** The "Variation Properties" dialog; nothing for a negative rackspace index. */
    static void showVariationProperties (juce::Component* centreOn, int rackSpaceIndex, int variationIndex);
};

} // namespace vux
