/*
 * Lets a script fill, read and send an OSC message that lives in a container object, on which all
 * these functions work in place. The building functions pop a value and then change the message;
 * the reading ones fetch an argument by index and fall back to -1 or an empty string. Sending
 * happens only while the show services report the OSC output as open, and goes either to the
 * remote client or to a host and port the script names.
 */
#include "script/library/OSCFunctions.h"

#include "script/library/ScriptArguments.h"
#include "script/library/ScriptShowServices.h"
#include "script/runtime/OSCMessageContainer.h"
#include "script/runtime/VXSRTString.h"

#include <arpa/inet.h>
#include <cmath>
#include <limits>

namespace vux
{

namespace
{
    using namespace ScriptArguments;

    // Returns a reference into the container, so a change made through it is seen by later calls
    // on the same object.
    juce::OSCMessage& popMessage (RuntimeEngine& engine) { return popObject<OSCMessageContainer> (engine).message; }

    // With no services object the output counts as closed, so callers need no null test of their
    // own.
    bool isOSCOutputOpen()
    {
        auto* services = ScriptShowServices::getCurrent();
        return services != nullptr && services->isOSCOutputOpen();
    }

    void logSendProblem (const juce::String& problem)
    {
        RuntimeEngine::DisplayInLogWindow ("OSC_SendSpecific: " + problem, true);
    }

    // Sends one message to a target given by the script. The checks run from the cheapest to the
    // socket itself, and each refusal after the first is logged with the offending value.
    void sendSpecific (RuntimeEngine& engine)
    {
        const int port = engine.popInt();
        const auto host = getText (engine.popString()).trim();
        const auto& message = popMessage (engine);

        // A closed output is a normal state, not an error, so the call ends without a log line.
        if (! isOSCOutputOpen())
            return;

        // This must come before the connect, since a host name there could hold up the script
        // thread while it is looked up.
        if (! OSCFunctions::isNumericHost (host))
            return logSendProblem ("the address must be a numeric IP address or localhost, not '" + host + "'");

        // Port 0 is refused as well, so the valid range is 1 to 65535 inclusive.
        if (port < 1 || port > 65535)
            return logSendProblem ("the port must be from 1 to 65535, not " + juce::String (port));

        // A sender of its own for the one message, as the remote client's sends have.
        juce::OSCSender sender;

        // The second test runs only if the connect worked, and both failures share one log line.
        // OSC goes out over UDP here, so success means that the message was handed over, not that
        // it arrived.
        if (! sender.connect (host, port) || ! sender.send (message))
            logSendProblem ("sending to " + host + ":" + juce::String (port) + " failed");
    }

    // The message is popped even when the output is closed, which keeps the stack balanced.
    void send (RuntimeEngine& engine)
    {
        const auto& message = popMessage (engine);

        if (auto* services = ScriptShowServices::getCurrent(); services != nullptr && services->isOSCOutputOpen())
            services->sendOSCToRemoteClient (message);
    }

    void appendStringArg (RuntimeEngine& engine)
    {
        const auto value = getText (engine.popString());
        popMessage (engine).addString (value);
    }

    void appendDoubleArg (RuntimeEngine& engine)
    {
        const auto value = engine.popDouble();
        // The value is narrowed to 32 bits, so a script that appends 0.1 reads back about
        // 0.10000000149.
        popMessage (engine).addFloat32 ((float) value);
    }

    void appendIntArg (RuntimeEngine& engine)
    {
        const auto value = engine.popInt();
        popMessage (engine).addInt32 (value);
    }

    void setAddress (RuntimeEngine& engine)
    {
        // Both arguments are popped before the try block, so a refused address leaves nothing
        // behind on the stack.
        const auto address = getText (engine.popString());
        auto& message = popMessage (engine);

        // The pattern is made first: a refused text leaves the message's address alone.
        try
        {
            message.setAddressPattern (juce::OSCAddressPattern (address));
        }
        catch (const juce::OSCFormatError& e)
        {
            // The pattern's constructor throws on malformed text. The exception is caught here and
            // its description passed on as a script failure.
            fail (e.description);
        }
    }

    void clearArgs (RuntimeEngine& engine)
    {
        popMessage (engine).clear();
    }

    void argCount (RuntimeEngine& engine)
    {
        engine.pushInt (popMessage (engine).size());
    }

    /** The argument at the index, or null for an index outside the message. */
    const juce::OSCArgument* popArgument (RuntimeEngine& engine)
    {
        const int index = engine.popInt();
        const auto& message = popMessage (engine);
        // For a message with two arguments, 0 and 1 are valid, while -1 and 2 give null. The
        // pointer refers to the message's own storage, so it must be used before the message is
        // changed.
        return juce::isPositiveAndBelow (index, message.size()) ? &message[index] : nullptr;
    }

    /** A float to the nearest integer, halves away from zero, held to the integer range. */
    int roundToInteger (float value)
    {
        // NaN is sorted out first, because it passes through the clamp unchanged and its
        // conversion to an integer has no defined result. It yields -1, as an argument that cannot
        // be read does.
        if (std::isnan (value))
            return -1;

        // The clamp is done in double, which holds both integer limits exactly; a float would
        // round 2147483647 up to 2147483648. An input of 3e9 becomes 2147483647, 2.5 becomes 3 and
        // -2.5 becomes -3.
        const auto limited = juce::jlimit ((double) std::numeric_limits<int>::min(), (double) std::numeric_limits<int>::max(), (double) value);
        return (int) std::llround (limited);
    }

    // The type is tested before the value is fetched, as an OSC argument may be read only as the
    // type it has. A string, another type or a bad index gives -1, which a real argument may also
    // hold.
    void getArgAsInteger (RuntimeEngine& engine)
    {
        const auto* argument = popArgument (engine);

        if (argument != nullptr && argument->isInt32())
            engine.pushInt (argument->getInt32());
        else if (argument != nullptr && argument->isFloat32())
            engine.pushInt (roundToInteger (argument->getFloat32()));
        else
            engine.pushInt (-1);
    }

    // Both number types convert to double without loss, so no rounding or clamping is needed here.
    void getArgAsDouble (RuntimeEngine& engine)
    {
        const auto* argument = popArgument (engine);

        if (argument != nullptr && argument->isInt32())
            engine.pushDouble ((double) argument->getInt32());
        else if (argument != nullptr && argument->isFloat32())
            engine.pushDouble ((double) argument->getFloat32());
        else
            engine.pushDouble (-1.0);
    }

    void getArgAsString (RuntimeEngine& engine)
    {
        const auto* argument = popArgument (engine);
        // Numbers are not turned into text: an integer argument gives an empty string, just as a
        // bad index does.
        engine.PushString (argument != nullptr && argument->isString() ? argument->getString() : juce::String());
    }
} // namespace

// Accepts "localhost" in any case, then asks the system's address parser, which reads text only
// and looks nothing up.
bool OSCFunctions::isNumericHost (const juce::String& host)
{
    if (host.equalsIgnoreCase ("localhost"))
        return true;

    const auto text = host.toStdString();
    // Sixteen bytes hold an IPv6 address, the larger of the two forms. The parsed bytes are not
    // used; only the result 1, meaning valid text, counts.
    unsigned char address[16];
    return ::inet_pton (AF_INET, text.c_str(), address) == 1 || ::inet_pton (AF_INET6, text.c_str(), address) == 1;
}

const SystemFunctionTable& OSCFunctions::getTable()
{
    // The list is a local static, made once on first use and shared by all callers.
    static const SystemFunctionTable table {
        { "OSC_SendSpecific", "function OSC_SendSpecific(m : OSCMessage, ipAddress : String, port : Integer) system",
          "(<m : OSCMessage>, <ipAddress : String>, <port : Integer>)", "Send out the message to the specified IP address and port", sendSpecific, "OSC" },
        { "OSC_Send", "function OSC_Send(m : OSCMessage) system",
          "(<m : OSCMessage>)", "Send out the message to the default IP address and port", send, "OSC" },
        { "OSC_AppendStringArg", "function OSC_AppendStringArg(m : OSCMessage, value : String) system",
          "(<m : OSCMessage>, <value : String>)", "Append a string argument to the OSC message", appendStringArg, "OSC" },
        { "OSC_AppendDoubleArg", "function OSC_AppendDoubleArg(m : OSCMessage, value : Double) system",
          "(<m : OSCMessage>, <value : Double>)", "Append a double argument to the OSC message", appendDoubleArg, "OSC" },
        { "OSC_AppendIntArg", "function OSC_AppendIntArg(m : OSCMessage, value : Integer) system",
          "(<m : OSCMessage>, <value : Integer>)", "Append an integer argument to the OSC message", appendIntArg, "OSC" },
        { "OSC_SetAddress", "function OSC_SetAddress(m : OSCMessage, address : String) system",
          "(<m : OSCMessage>, <address : String>)", "Set the address of an OSC message", setAddress, "OSC" },
        { "OSC_ClearArgs", "function OSC_ClearArgs(m : OSCMessage) system",
          "(<m : OSCMessage>)", "Clear all arguments but leave the address pattern", clearArgs, "OSC" },
        { "OSC_ArgCount", "function OSC_ArgCount(m : OSCMessage) returns int system",
          "(<m : OSCMessage>)", "Returns the number of arguments in an OSC message", argCount, "OSC" },
        { "OSC_GetArgAsInteger", "function OSC_GetArgAsInteger(m : OSCMessage, index : integer) returns int system",
          "(<m : OSCMessage>, <index : integer>)", "Returns the argument at the index - 0 based - as an integer", getArgAsInteger, "OSC" },
        { "OSC_GetArgAsDouble", "function OSC_GetArgAsDouble(m : OSCMessage, index : integer) returns double system",
          "(<m : OSCMessage>, <index : integer>)", "Returns the argument at the index - 0 based - as a double", getArgAsDouble, "OSC" },
        { "OSC_GetArgAsString", "function OSC_GetArgAsString(m : OSCMessage, index : integer) returns String system",
          "(<m : OSCMessage>, <index : integer>)", "Returns the argument at the index - 0 based - as a String", getArgAsString, "OSC" },
    };

    return table;
}

} // namespace vux
