/*
 * Lets the counter pass 0 to 3 silently and queues the callback at 4, the fifth call; without an
 * address the counter stands still.
 */
#include "script/runtime/FGTimer.h"

#include "script/runtime/FunctionGeneratorManager.h"
#include "script/runtime/RuntimeEngine.h"

namespace vux
{

void FGTimer::Tick()
{
    const int address = callbackAddress;

    if (address < 0)
        return;

    if (tickCounter++ < 4)
        return;

    tickCounter = 0;

    if (engine != nullptr)
        engine->RunOnTimerTick (address, manager.now());
}

} // namespace vux
