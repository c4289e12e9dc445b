#pragma once

#include "script/runtime/FunctionGenerator.h"

namespace vux
{

/** Rises from 0 to 1 over each cycle and reports on every update that moved. */
class FGRamp final : public FunctionGenerator
{
public:
    using FunctionGenerator::FunctionGenerator;

    void Tick() override;
};

} // namespace vux
