/*
 * Typed readers turn one OSC argument into a plain value or throw OSCArgumentTypeError, and a
 * wrapper around a handler catches what it throws and reports it as one line. The readers neither
 * log nor recover, so a handler that uses them relies on being wrapped by guarded.
 */
#include "osc/OSCArguments.h"

#include <cmath>
#include <iostream>

namespace vux
{

void reportOSCParseError()
{
    std::cout << "OSC parse exception caught\n" << std::flush;
}

namespace OSCArguments
{

std::optional<int> readIndex (const juce::OSCArgument& argument)
{
    if (argument.isInt32())
        return argument.getInt32();

    if (! argument.isFloat32())
        throw OSCArgumentTypeError();

    const auto rounded = std::round ((double) argument.getFloat32());

    // The limits are compared in double, which holds both exactly; as a float the upper one would
    // round up to 2147483648 and let through a value the cast cannot hold.
    if (! std::isfinite (rounded) || rounded < (double) std::numeric_limits<int>::min()
        || rounded > (double) std::numeric_limits<int>::max())
        return std::nullopt;

    return (int) rounded;
}

float readNumber (const juce::OSCArgument& argument)
{
    if (argument.isFloat32())
        return argument.getFloat32();

    if (argument.isInt32())
        return (float) argument.getInt32();

    throw OSCArgumentTypeError();
}

int readInt (const juce::OSCArgument& argument)
{
    if (! argument.isInt32())
        throw OSCArgumentTypeError();

    return argument.getInt32();
}

float readFloat (const juce::OSCArgument& argument)
{
    if (! argument.isFloat32())
        throw OSCArgumentTypeError();

    return argument.getFloat32();
}

juce::String readString (const juce::OSCArgument& argument)
{
    if (! argument.isString())
        throw OSCArgumentTypeError();

    return argument.getString();
}

std::function<void (const juce::OSCMessage&)> guarded (std::function<void (const juce::OSCMessage&)> handler)
{
    return [h = std::move (handler)] (const juce::OSCMessage& message)
    {
        try
        {
            h (message);
        }
        catch (...)
        {
            reportOSCParseError();
        }
    };
}

} // namespace OSCArguments
} // namespace vux
