#pragma once

#include "script/runtime/FunctionGenerator.h"

namespace vux
{

/** 1 in the first half of each cycle, 0 in the second; reports only its changes. */
class FGSquareWave final : public FunctionGenerator
{
public:
    using FunctionGenerator::FunctionGenerator;

    void OnStart() override { lastSentValue = 0.0f; }
    void Tick() override;

    std::atomic<float> lastSentValue { 0.0f };
};

} // namespace vux
