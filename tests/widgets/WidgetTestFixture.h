#pragma once

#include "document/ShowFixture.h"
#include "osc/OSCServer.h"
#include "plugins/HostedPluginSupport.h"
#include "plugins/PluginServices.h"
#include "support/WidgetTestSupport.h"
#include "widgets/ContinuousWidget.h"
#include "widgets/DefaultLookAndFeel.h"

#include <atomic>

namespace vux::test
{

/** The one show of the test process, with the application's look-and-feel installed, and
    helpers that put real blocks into its first rackspace. */
struct WidgetTest : ShowFixture
{
    WidgetTest()
    {
        juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel());
    }

    static DefaultLookAndFeel& lookAndFeel()
    {
        static DefaultLookAndFeel instance;
        return instance;
    }

    /** OSC on or off, the remote client listening on 127.0.0.1 at the port, applied as the
        options page applies it. */
    static void sendOSCTo (int clientPort, bool enabled = true)
    {
        settings().setValue ("OSCEnabled", enabled);
        settings().setValue ("OSCRemoteClientIPAddress", "127.0.0.1");
        settings().setValue ("OSCRemoteClientListeningPort", clientPort);
        OSCServer::getInstance().applySettings();
    }

    /** The MDA ePiano (LV2) as a block of the rackspace; 0 when it is not installed. */
    juce::uint32 addEPiano() { return addLv2Block (rackSpace, mdaEPiano); }

    juce::AudioProcessor* processorOf (juce::uint32 nodeId) const
    {
        auto* node = rackSpace.getGraph().getNodeForId (nodeId);
        return node != nullptr ? node->getProcessor() : nullptr;
    }

    juce::AudioProcessorParameter& parameterOf (juce::uint32 nodeId, int index) const
    {
        return *processorOf (nodeId)->getParameters()[index];
    }

    /** A knob bound to a parameter of a block. */
    VuxRackWidget& addBoundWidget (juce::uint32 nodeId, int parameterIndex, int type = VuxRackWidget::knobType)
    {
        auto& widget = addWidget (rackSpace, type);
        widget.setNodeId ((int) nodeId);
        widget.setParamIndex (parameterIndex);
        return widget;
    }

    RackSpace& rackSpace = *manager.getRackSpace (0);
};

/** Counts the changes a processor reports, per parameter. */
struct ParameterChangeCounter : juce::AudioProcessorListener
{
    explicit ParameterChangeCounter (juce::AudioProcessor& p) : processor (p) { processor.addListener (this); }
    ~ParameterChangeCounter() override { processor.removeListener (this); }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override { ++counts[index]; }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    int count (int index) const
    {
        const auto found = counts.find (index);
        return found != counts.end() ? found->second : 0;
    }

    juce::AudioProcessor& processor;
    std::map<int, int> counts;
};

} // namespace vux::test
