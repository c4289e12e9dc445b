#pragma once

#include "engine/RackSpacePanel.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vux
{

class RackUnit;

/** A rackspace's front panel: its panels stacked from top to bottom.

    Stand-in until panel editing is built: it keeps the panels and their element, and does
    what the rackspace asks of its panel; selection, moving and the add-panel bar come later.
*/
class RackView : public juce::Component,
                 public RackSpacePanel
{
public:
    explicit RackView (RackSpace& owner);
    ~RackView() override;

    juce::Array<VuxRackWidget*> getWidgets() const override;
    VuxRackWidget& addWidget (std::unique_ptr<VuxRackWidget> widget) override;
    void deleteWidget (VuxRackWidget* widget) override;
    void removeAll() override;

    void activateWidgets() override;
    void deactivateWidgets() override;
    void resetMIDIPickup() override;
    void registerWidgetMIDIControls() override;
    void resendWidgetsOfNodes (const juce::Array<juce::uint32>& nodeIds) override;
    void blockChanged (juce::uint32 nodeId, bool removed) override;
    void sendOSCSnapshot (bool nameOnly) override;

    std::unique_ptr<juce::XmlElement> createXml() const override;
    void restoreFromXml (const juce::XmlElement& rackView) override;

    /** Adds an empty panel (sizes 10 to 13, styles 0 to 11). */
    RackUnit& addRackUnit (int size, int style);

    int getNumRackUnits() const noexcept            { return units.size(); }
    RackUnit* getRackUnit (int index) const noexcept { return units[index]; }

    void resized() override;

private:
    void layOutUnits();

    RackSpace& rackSpace;
    juce::OwnedArray<RackUnit> units;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RackView)
};

} // namespace vux
