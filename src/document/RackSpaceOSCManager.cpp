#include "document/RackSpaceOSCManager.h"

#include "document/RackSpace.h"
#include "osc/OSCArguments.h"
#include "osc/OSCMessageWriter.h"
#include "osc/OSCPluginParameterListener.h"
#include "osc/OSCServer.h"
#include "plugins/PluginPrograms.h"
#include "widgets/VuxRackWidget.h"

#include <cmath>

namespace vux
{

using namespace OSCArguments;

namespace
{
void reply (OSCServer& server, const juce::String& address, const juce::OSCArgument& value)
{
    server.sendMessage (juce::OSCMessage (juce::OSCAddressPattern (address), value));
}

// The receive thread's answers are written straight into bytes: they allocate nothing.
void reply (OSCServer& server, const juce::String& address, float value)
{
    server.sendMessage (OSCMessageWriter (address, "f").addFloat32 (value));
}

void reply (OSCServer& server, const juce::String& address, juce::int32 value)
{
    server.sendMessage (OSCMessageWriter (address, "i").addInt32 (value));
}

juce::AudioProcessorParameter* parameterAt (juce::AudioProcessor& processor, int index)
{
    const auto& parameters = processor.getParameters();
    return juce::isPositiveAndBelow (index, parameters.size()) ? parameters[index] : nullptr;
}
} // namespace

RackSpaceOSCManager::RackSpaceOSCManager (RackSpace& owner, OSCServer& oscToUse)
    : rackSpace (owner), osc (oscToUse)
{
}

RackSpaceOSCManager::~RackSpaceOSCManager()
{
    jassert (pluginListeners.empty());
}

//==============================================================================
void RackSpaceOSCManager::enableOSCControlOfWidgets (VuxRackWidget* widget, const juce::String& handle)
{
    jassert (widget != nullptr);
    const auto prefix = "/" + handle + "/";

    // Receive thread: a control surface moves the widget without waiting for the message thread.
    rackSpace.addRealtimeHandler (prefix + "SetValue", guarded ([widget] (const juce::OSCMessage& m)
    {
        if (m.size() != 1)
            return;

        const auto value = readFloat (m[0]);

        if (value >= 0.0f && value <= 1.0f)
            widget->setWidgetValue ({}, value);
    }), -1);

    rackSpace.addHandler (prefix + "SetCaption", guarded ([widget] (const juce::OSCMessage& m)
    {
        if (m.size() == 1)
            widget->setCaption (readString (m[0]));
    }));

    // Receive thread too: the value is an atomic the widget publishes, so the answer needs
    // no turn of the message thread's queue.
    rackSpace.addRealtimeHandler (prefix + "GetValue", guarded ([&server = osc, widget, address = prefix + "GetValue"] (const juce::OSCMessage&)
    {
        reply (server, address, widget->getValue());
    }), -1);

    // The caption lives in a label, a component: only the message thread reads it.
    rackSpace.addHandler (prefix + "GetCaption", guarded ([&server = osc, widget, address = prefix + "GetCaption"] (const juce::OSCMessage&)
    {
        reply (server, address, juce::OSCArgument (widget->getCaption()));
    }));
}

void RackSpaceOSCManager::enableOSCControlOfPlugins (juce::AudioProcessor* processor, const juce::String& handle)
{
    jassert (processor != nullptr);
    const auto prefix = "/" + handle + "/";

    // Indexes and values come from the network: the plug-in sees only its own parameters
    // and programs, and normalised values.
    rackSpace.addRealtimeHandler (prefix + "SetParam", guarded ([processor] (const juce::OSCMessage& m)
    {
        if (m.size() != 2)
            return;

        const auto index = readInt (m[0]);
        const auto value = readFloat (m[1]);

        if (auto* parameter = parameterAt (*processor, index); parameter != nullptr && std::isfinite (value))
            parameter->setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, value));
    }), -1);

    rackSpace.addHandler (prefix + "SetPreset", guarded ([processor] (const juce::OSCMessage& m)
    {
        if (m.size() != 1)
            return;

        const auto program = readInt (m[0]);

        PluginPrograms::setCurrentProgram (*processor, program);
    }));

    // The parameter list is fixed once the plug-in is made and a parameter's value is read
    // from any thread (the audio thread reads it too): both answer on the receive thread.
    rackSpace.addRealtimeHandler (prefix + "GetParamCount", guarded ([&server = osc, processor, address = prefix + "GetParamCount"] (const juce::OSCMessage&)
    {
        reply (server, address, (juce::int32) processor->getParameters().size());
    }), -1);

    rackSpace.addRealtimeHandler (prefix + "GetParam", guarded ([&server = osc, processor, address = prefix + "GetParam"] (const juce::OSCMessage& m)
    {
        if (m.size() != 1)
            return;

        const auto index = readInt (m[0]);
        auto* parameter = parameterAt (*processor, index);
        const auto value = parameter != nullptr ? parameter->getValue() : 0.0f;

        server.sendMessage (OSCMessageWriter (address, "if").addInt32 (index)
                                                            .addFloat32 (std::isfinite (value) ? value : 0.0f));
    }), -1);

    // A handle never has two listeners: the old one goes first.
    pluginListeners.erase (handle);
    pluginListeners[handle] = std::make_unique<OSCPluginParameterListener> (*processor, prefix + "SetParam", osc);
}

void RackSpaceOSCManager::disableOSCControl (const juce::String& handle)
{
    rackSpace.removeHandlersStartingWith ("/" + handle + "/");
    pluginListeners.erase (handle);
}

bool RackSpaceOSCManager::hasAddressStartingWith (const juce::String& prefix) const
{
    return rackSpace.hasAddressStartingWith (prefix);
}

} // namespace vux
