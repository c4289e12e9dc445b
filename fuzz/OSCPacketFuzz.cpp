// OSC datagrams as a control surface or anyone on the network could send them, handed to
// the program's own OSC server as its receive thread hands every datagram it reads: the
// packet is checked and read, and a well-formed one is dispatched to a show's address
// tables (commands, a widget "h", the MIDI IN block "keys") on this thread and the message
// thread. Whatever the bytes, nothing crashes and nothing is left behind.

#include "FuzzSupport.h"

#include "osc/OSCPacketReader.h"
#include "osc/OSCServer.h"
#include "document/RackSpaceManager.h"
#include "document/RackSpace.h"
#include "document/RackSpacePanel.h"
#include "widgets/VuxRackWidget.h"
#include "widgets/WidgetFactory.h"

#include <cstddef>
#include <cstdint>

namespace
{
vux::OSCServer& server()
{
    static vux::OSCServer& s = []() -> vux::OSCServer&
    {
        auto& manager = vux::fuzz::show();

        // Without an audio device no rackspace is current; the show's first one is served
        // as the global rackspace, which the server also dispatches to.
        auto& rackSpace = *manager.getRackSpace (0);
        manager.setGlobalRackSpace (&rackSpace);
        rackSpace.setNodeHandleName (rackSpace.getMidiInNodeId(), "keys");
        rackSpace.setNodeOSCEnabled (rackSpace.getMidiInNodeId(), true);

        auto& knob = rackSpace.getPanel().addWidget (vux::createWidget (&rackSpace, vux::VuxRackWidget::knobType, 0, false,
                                                                                   rackSpace.getPanel().getWidgetServices()));
        knob.setWidgetHandle ("h");
        knob.setEnableOSC (true);

        // OSC stays disabled in the settings: no port is opened and no answer leaves the
        // process, while the handlers run as they do for a received packet.
        return vux::OSCServer::getInstance();
    }();

    return s;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& s = server();

    if (size > vux::OSCPacketReader::maxPacketBytes)
        return 0;

    s.handleDatagram (data, size);
    vux::fuzz::deliverPostedMessagesNowAndThen();
    return 0;
}
