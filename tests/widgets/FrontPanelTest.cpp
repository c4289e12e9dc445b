// What a rackspace does with its front panel's widgets: activation lets them hear the
// program's notifications and re-sends the values that variations leave alone, deactivation
// makes MIDI pick-up wait again, and the RACKVIEW element keeps the panels with their widgets.
#include "WidgetTestFixture.h"

#include "app/NotificationNames.h"
#include "ui/panel/RackUnit.h"
#include "ui/panel/RackView.h"
#include "widgets/VuxRackLabel.h"

namespace vux
{
namespace
{
using test::runPendingMessages;

struct FrontPanel : test::WidgetTest
{
    juce::uint32 addGainBlock()
    {
        return rackSpace.addNode (std::make_unique<GainControlAudioProcessor> (GainControlAudioProcessor::stereo))->nodeId;
    }
};

TEST_F (FrontPanel, ActivationResendsWhatVariationsLeaveAloneAndDeactivationResetsPickUp)
{
    const auto gain = addGainBlock();
    auto& kept = addBoundWidget (gain, 0);
    auto& varied = addBoundWidget (gain, 1);
    auto& title = test::addWidget (rackSpace, VuxRackWidget::labelType);
    title.setCaption ("[rackspace]");
    kept.ignoresVariations = true;
    kept.setWidgetValue ({}, 0.3f);
    varied.setWidgetValue ({}, 0.6f);

    rackSpace.deactivate (true, false);
    parameterOf (gain, 0).setValue (0.9f); // changed behind the widgets' backs
    parameterOf (gain, 1).setValue (0.9f);

    varied.widgetMoveBehavior = 1;
    varied.midiControllerChanged (0.1f);
    EXPECT_FLOAT_EQ (varied.getValue(), 0.6f) << "far from the widget: not caught";

    rackSpace.activate();
    EXPECT_NEAR (parameterOf (gain, 0).getValue(), 0.3f, 1.0e-6f) << "a widget that ignores variations sends again";
    EXPECT_NEAR (parameterOf (gain, 1).getValue(), 0.9f, 1.0e-6f);

    // The widgets hear the program's notifications: a rename reaches the label showing it.
    rackSpace.name = "Stage";
    Globals::getInstance().getActionBroadcaster().sendActionMessage (MSG_RACK_SPACE_CHANGED);
    runPendingMessages();
    EXPECT_EQ (dynamic_cast<VuxRackLabel&> (title).getShownText(), "Stage");

    rackSpace.deactivate (true, false);
    varied.midiControllerChanged (0.55f);
    EXPECT_FLOAT_EQ (varied.getValue(), 0.55f) << "deactivation made the pick-up wait afresh";

    parameterOf (gain, 1).setValue (0.9f);
    rackSpace.getPanel().resendWidgetsOfNodes ({ gain });
    EXPECT_NEAR (parameterOf (gain, 1).getValue(), 0.55f, 1.0e-6f);
}

TEST_F (FrontPanel, TheRackViewElementKeepsPanelsAndWidgets)
{
    test::addWidget (rackSpace).setWidgetValue ({}, 0.25f);
    auto& view = dynamic_cast<RackView&> (rackSpace.getPanel());
    auto& second = view.addRackUnit (13, 11);
    second.addWidget (createWidget (&rackSpace, VuxRackWidget::buttonType, 1, false));

    const auto element = rackSpace.getPanel().createXml();
    ASSERT_EQ (element->getNumChildElements(), 2);
    EXPECT_EQ (element->getChildElement (0)->getIntAttribute ("size"), 11) << "a new rackspace starts with a panel of size 11";
    EXPECT_EQ (element->getChildElement (1)->getIntAttribute ("size"), 13);
    EXPECT_EQ (element->getChildElement (1)->getIntAttribute ("style"), 11);

    rackSpace.getPanel().restoreFromXml (*element);
    EXPECT_EQ (view.getNumRackUnits(), 2);
    ASSERT_EQ (rackSpace.getPanelWidgets().size(), 2);
    EXPECT_FLOAT_EQ (rackSpace.getPanelWidgets()[0]->getValue(), 0.25f);
    EXPECT_EQ (rackSpace.getPanel().createXml()->toString(), element->toString()) << "read and written again unchanged";

    const auto damaged = juce::parseXML ("<RACKVIEW><RACKUNIT size=\"99\" style=\"15\"><WIDGET type=\"9\"/><WIDGET type=\"5\"/>"
                                         "</RACKUNIT><OTHER/></RACKVIEW>");
    rackSpace.getPanel().restoreFromXml (*damaged);
    ASSERT_EQ (view.getNumRackUnits(), 1);
    EXPECT_EQ (view.getRackUnit (0)->getUnitStyle(), 0);
    EXPECT_EQ (view.getRackUnit (0)->getUnitSize(), 11);
    EXPECT_EQ (rackSpace.getPanelWidgets().size(), 1) << "an unknown kind is skipped";
}

} // namespace
} // namespace vux
