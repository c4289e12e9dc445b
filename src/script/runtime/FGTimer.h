#pragma once

#include "script/runtime/FunctionGenerator.h"

namespace vux
{

/** Serves the script's TimerTick block: one report every fifth manager tick (every 100 ms at the
    manager's 20 ms period). Only the manager makes one. */
class FGTimer final : public FunctionGenerator
{
public:
    using FunctionGenerator::FunctionGenerator;

    void Tick() override;

    int tickCounter = 0;
};

} // namespace vux
