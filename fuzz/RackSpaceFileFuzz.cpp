// The ".rackspace" reader: a file loaded into a rackspace of the show, as "Load Rackspace" does.
#include "FuzzSupport.h"
#include "app/Globals.h"
#include "osc/OSCServer.h"

#include "document/RackSpace.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    vux::fuzz::show();
    vux::RackSpace rackSpace ("Fuzz", vux::Globals::getInstance(), vux::OSCServer::getInstance());
    rackSpace.showNewerVersionWarning = [] (const juce::String&) {};
    rackSpace.loadDocument (vux::fuzz::writeInput (data, size, "input.rackspace"));
    vux::fuzz::deliverPostedMessagesNowAndThen();
    return 0;
}
