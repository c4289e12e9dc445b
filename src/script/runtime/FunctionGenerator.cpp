/*
 * Turns elapsed time into a position within a repeating cycle and ticks the derived class once
 * that position has moved far enough. Starting stamps the time before joining the manager's active
 * set, since updates may come from then on. The last position serves both the movement test and
 * the detection of a one-shot run's end.
 */
#include "script/runtime/FunctionGenerator.h"

#include "script/runtime/FunctionGeneratorManager.h"
#include "script/runtime/RuntimeEngine.h"

#include <cmath>

namespace vux
{

FunctionGenerator::FunctionGenerator (FunctionGeneratorManager& owner) : manager (owner)
{
}

FunctionGenerator::~FunctionGenerator()
{
    manager.RemoveActiveGenerator (this);
}

void FunctionGenerator::start()
{
    startTime = manager.now();
    OnStart();
    manager.AddActiveGenerator (this);
}

void FunctionGenerator::setLength (int milliseconds) noexcept
{
    length = milliseconds;
    lastPosition = -1.0;
}

bool FunctionGenerator::isActive() const
{
    return manager.isActive (this);
}

void FunctionGenerator::Update (double now)
{
    // Clamped because converting a double outside the range of int is undefined.
    const auto elapsed = static_cast<int> (juce::jlimit (-2.0e9, 2.0e9, now - startTime));
    const int position = elapsed % juce::jmax (1, length.load());

    // A smaller position means that the cycle wrapped: with length 1000, 990 followed by 1010 %
    // 1000 = 10 ends a one-shot run without another tick.
    if (oneShot && lastPosition > position)
    {
        manager.RemoveActiveGenerator (this);
        return;
    }

    tickIfMoved (position);
}

void FunctionGenerator::tickIfMoved (int position)
{
    // From the initial -1 with coarseness 5, position 4 does not tick (5 > 5 fails) but position 5
    // does.
    if (std::abs (position - lastPosition) > coarseness)
    {
        // Stored before the tick because the ramp and the square wave compute their value from it.
        lastPosition = position;
        Tick();
    }
}

void FunctionGenerator::report (double position, double reportedValue)
{
    const int address = callbackAddress;

    if (address >= 0 && engine != nullptr)
        engine->RunOnTimePassing (address, static_cast<int> (position), reportedValue);
}

} // namespace vux
