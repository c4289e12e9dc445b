// The ".rackspace" reader: a file loaded into a rackspace of the show, as "Load Rackspace" does.
#include "FuzzSupport.h"

#include "document/RackSpace.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    vux::fuzz::show();
    vux::RackSpace rackSpace ("Fuzz");
    rackSpace.showNewerVersionWarning = [] (const juce::String&) {};
    rackSpace.loadDocument (vux::fuzz::writeInput (data, size, "input.rackspace"));
    vux::fuzz::deliverPostedMessagesNowAndThen();
    return 0;
}
