// What a control surface hears when it asks the active rackspace's front panel for a
// snapshot: everything it shows, or only the rackspace's name; nothing with OSC off or from
// a rackspace that is not the current one. Seen by the real oscdump.
#include "OSCTestSupport.h"

#include "document/RackSpacePanel.h"
#include "widgets/VuxRackWidget.h"
#include "support/WidgetTestSupport.h"

namespace vux
{
namespace
{
using PanelOSCSnapshot = test::OSCFixture;

TEST_F (PanelOSCSnapshot, TheWholePanelTheNameAloneOrNothing)
{
    ASSERT_TRUE (dump.isReady()) << "oscdump (liblo-tools) is needed";
    manager.createNewRackSpace (true);
    ASSERT_TRUE (manager.switchToRackSpace (0, -1, false));
    auto& rackSpace = *manager.getRackSpace (0);
    rackSpace.name = "Piano";

    auto& lead = test::addWidget (rackSpace);
    lead.setWidgetHandle ("Lead");
    ASSERT_TRUE (lead.setEnableOSC (true));
    lead.setWidgetValue ({}, 0.25f);
    auto& level = test::addWidget (rackSpace, VuxRackWidget::sliderType);
    level.setWidgetHandle ("Level");
    ASSERT_TRUE (level.setEnableOSC (true));
    level.setWidgetValue ({}, 0.5f);
    test::addWidget (rackSpace);   // answers to no handle: sends nothing
    manager.setGlobalTranspose (2, false);
    manager.setTempo (100.0f);
    test::runPendingMessages();
    takeArrived();

    rackSpace.getPanel().sendOSCSnapshot (false);
    const auto snapshot = takeArrived();
    ASSERT_GE (snapshot.size(), 6) << test::lines (snapshot);
    EXPECT_EQ (test::lines ({ snapshot[0], snapshot[1], snapshot[2], snapshot[3] }),
               test::lines ({ "/ClearAll", "/RackspaceName s \"Piano\"", "/CurrentGlobalTranspose i 2", "/CurrentBPM f 100.000000" }));
    const auto widgetPart = test::lines (snapshot);
    EXPECT_TRUE (widgetPart.find ("/Lead/SetValue f 0.250000") != std::string::npos) << widgetPart;
    EXPECT_TRUE (widgetPart.find ("/Level/SetValue f 0.500000") != std::string::npos) << widgetPart;
    EXPECT_LT (widgetPart.find ("/Lead/SetValue"), widgetPart.find ("/Level/SetValue")) << "in panel order";

    rackSpace.getPanel().sendOSCSnapshot (true);
    EXPECT_EQ (test::lines (takeArrived()), test::lines ({ "/RackspaceName s \"Piano\"" }));

    // Another rackspace's panel is not what the surface shows.
    manager.getRackSpace (1)->getPanel().sendOSCSnapshot (false);
    EXPECT_TRUE (takeArrived().isEmpty());

    settings().setValue ("OSCEnabled", false);
    rackSpace.getPanel().sendOSCSnapshot (false);
    rackSpace.getPanel().sendOSCSnapshot (true);
    settings().setValue ("OSCEnabled", true);
    EXPECT_TRUE (takeArrived().isEmpty()) << "OSC off sends nothing";
}

} // namespace
} // namespace vux
