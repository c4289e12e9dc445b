#pragma once

#include <juce_osc/juce_osc.h>

#include <functional>
#include <optional>
#include <stdexcept>

namespace vux
{

/** An argument of a type its handler does not take. */
class OSCArgumentTypeError : public std::runtime_error
{
public:
    OSCArgumentTypeError() : std::runtime_error ("OSC argument of the wrong type") {}
};

/** Writes the line "OSC parse exception caught" to standard output: what every handler
    does when an argument has the wrong type or what it called failed. */
void reportOSCParseError();

/** How OSC handlers read their arguments. Each throws OSCArgumentTypeError for a type it
    does not take; a handler reads and checks all its arguments before it acts. */
namespace OSCArguments
{
    /** A position: a float32 rounded to the nearest integer (halves away from zero) or an
        int32 as it is. Nothing for a float that is not a number, infinite or beyond the
        range of an int: such an index does nothing. */
    std::optional<int> readIndex (const juce::OSCArgument& argument);

    /** A float32 as it is, an int32 converted. */
    float readNumber (const juce::OSCArgument& argument);

    /** Exactly an int32, a float32 or a string. */
    int readInt (const juce::OSCArgument& argument);
    float readFloat (const juce::OSCArgument& argument);
    juce::String readString (const juce::OSCArgument& argument);

    /** The handler wrapped so that a wrong type, or a failure of what it calls, writes the
        parse line and ends it with no other effect. */
    std::function<void (const juce::OSCMessage&)> guarded (std::function<void (const juce::OSCMessage&)> handler);
}

} // namespace vux
