#pragma once

#include "script/library/SystemFunctionInfo.h"

namespace vux
{

/** The built-in functions that drive a rackspace's function generators: enabling them, their
    value, cycle length, one-shot mode and coarseness, the ADSR envelopes' shape and phases, and
    the generator timer. They only read and write generator state; the manager's timer does the
    rest on the message thread. */
class GeneratorFunctions
{
public:
    static const SystemFunctionTable& getTable();

    /** The cycle length SetGeneratorFrequency gives for a frequency in hertz: 99999999 ms below
        0.00001 Hz (NaN included), else 1000 / hertz with the frequency capped at 100 Hz. */
    static int lengthForFrequency (double hertz) noexcept;
};

} // namespace vux
