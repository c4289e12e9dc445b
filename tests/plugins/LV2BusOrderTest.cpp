// An LV2 plug-in's channels as the plug-in declares its ports: a sampler whose direct
// outputs' port group is named before its main output's plays its main output on its first
// two channels.
#include "engine/ProcessorChannelOrder.h"
#include "plugins/HostedPluginSupport.h"
#include "plugins/LV2BusOrder.h"

#include <gtest/gtest.h>

namespace vux
{
namespace
{

const juce::File fixtureBundle (VUX_TEST_SOURCE_DIR "/fixtures/lv2/grouped-outputs.lv2");

TEST (LV2BusOrder, BusesAreOrderedByTheirPortsWithADeclaredMainGroupFirst)
{
    struct Case { const char* uri; std::vector<int> inputs, outputs; };
    const Case cases[] {
        // The class library: direct 0, main, direct 1; declared: main, direct 0, direct 1.
        { "urn:vux:test:direct-outs-first", {}, { 1, 0, 2 } },
        // A main group named by the plug-in comes first in both orders.
        { "urn:vux:test:main-output-named", {}, {} },
        { "urn:vux:test:not-in-the-bundle", {}, {} },
    };

    for (const auto& c : cases)
    {
        const auto orders = LV2BusOrder::readOrders (fixtureBundle, c.uri);
        EXPECT_EQ (orders.inputs, c.inputs) << c.uri;
        EXPECT_EQ (orders.outputs, c.outputs) << c.uri;
    }

    EXPECT_TRUE (LV2BusOrder::readOrders (fixtureBundle.getSiblingFile ("missing.lv2"), cases[0].uri).outputs.empty());
}

TEST (LV2BusOrder, AMultiOutputSamplersMainOutputIsOnItsFirstTwoChannels)
{
    const juce::File lsp ("/usr/lib/lv2/lsp-plugins.lv2");
    const char* const uri = "http://lsp-plug.in/plugins/lv2/multisampler_x12_do";

    juce::LV2PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, uri);

    if (found.isEmpty())
        GTEST_SKIP() << "lsp-plugins-lv2 is not installed";

    LV2BusOrder order ([&] (const juce::String&) { return lsp; });
    ProcessorChannelOrder::setRegistered (&order);

    juce::String error;
    auto sampler = format.createInstanceFromDescription (*found[0], test::HostingGraph::sampleRate, test::HostingGraph::blockSize, error);
    ASSERT_NE (sampler, nullptr) << error;
    sampler->enableAllBuses();
    ASSERT_GT (sampler->getBusCount (false), 2);

    // Without a sample loaded the sampler passes its input on to its main output only, at
    // its dry level, as the LV2 project's own host plays it: a tone in, a tone out.
    test::HostingGraph graph (std::move (sampler));
    const auto level = graph.play (test::HostingGraph::noteOn (60), 60, true);
    ProcessorChannelOrder::unregister (&order);

    EXPECT_GT (juce::Decibels::gainToDecibels (level), -20.0f) << "the main output on channels 1 and 2";
}

} // namespace
} // namespace vux
