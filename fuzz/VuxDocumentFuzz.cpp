// The show reader: a whole file loaded into the program's one show, with no audio device.
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& show = vux::fuzz::show();
    show.loadDocument (vux::fuzz::writeInput (data, size, "input.vux"));
    vux::fuzz::deliverPostedMessagesNowAndThen();
    return 0;
}
