#pragma once

#include "script/runtime/FunctionGenerator.h"

namespace vux
{

/** An envelope: attack to the attack level, decay to the sustain level, held there, then a
    release from the sustain level to 0, after which it stops. It reports only its changes. */
class ADSR final : public FunctionGenerator
{
public:
    using FunctionGenerator::FunctionGenerator;

    void Update (double now) override;
    void Tick() override;

    /** Restarts the envelope from its attack, whatever its phase. */
    void StartAttackPhase();

    /** Starts the release now; it takes effect only while the envelope is active. */
    void StartReleasePhase();

    std::atomic<double> attackLevel { 1.0 };
    std::atomic<int> attackTime { 0 };
    std::atomic<int> decayTime { 0 };
    std::atomic<double> sustainLevel { 1.0 };
    std::atomic<int> releaseTime { 0 };

    /** '0' idle, 'A' attack, 'D' decay, 'S' sustain, 'R' release. */
    std::atomic<char> phase { '0' };
    std::atomic<double> lastSentValue { -1.0 };
};

} // namespace vux
