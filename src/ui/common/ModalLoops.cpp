/*
 * Runs the message loop for a limited time and registers that function with Settling.
 */
#include "ui/common/ModalLoops.h"

#include "app/Settling.h"
#include "platform/MessageLoop.h"

namespace vux::commands
{

void runMessageLoop (int milliseconds)
{
    // Zero or a negative time returns at once.
    if (milliseconds > 0)
        MessageLoop::runFor (milliseconds);
}

void installSettling()
{
    Settling::install (&runMessageLoop);
}

} // namespace vux::commands
