/*
 * Checks what a PROCESSOR element becomes in a graph: the plug-in itself, or a
 * ChameleonAudioProcessor placeholder when the plug-in cannot be created, is not named in the
 * element or is put off. An InstanceCreator callback supplies the plug-in, and the tests pass one
 * that uses the real factory, one that returns null or one that counts its calls. Reading has a
 * fixed order: createInstance, then addNode under the stored id, then restoreNode. The result is
 * inspected directly or saved again with createNodeXml and compared.
 */
#include "document/PluginInstanceFactory.h"
#include "document/ProcessorElement.h"
#include "internal/audio/ChameleonAudioProcessor.h"
#include "plugins/HostedPluginSupport.h"

#include <gtest/gtest.h>

namespace vux
{
namespace
{

/** A graph and the VST3 test instrument, created the way the show creates plug-ins. */
struct ProcessorNodeTest : public ::testing::Test
{
    // Declared first because environment keeps a pointer to it. Members are destroyed in reverse
    // order, so it outlives both the environment and the plug-ins in the graph.
    juce::AudioPluginFormatManager formats;
    PluginInstanceFactory factory;
    PluginInstanceFactory::Environment environment;
    AudioProcessorGraph graph;
    PluginDescription testTone;

    ProcessorNodeTest()
    {
        formats.addFormat (new juce::VST3PluginFormat());
        environment.formats = &formats;
        graph.setPlayConfigDetails (2, 2, 48000.0, 256);
        graph.prepareToPlay (48000.0, 256);

        juce::VST3PluginFormat vst3;
        // A failed scan leaves an empty description and does not fail here. The tests that load
        // the plug-in assert on its name first, so a missing bundle is reported as such.
        testTone = test::scanOne (vst3, test::getTestVst3Bundle().getFullPathName()).value_or (PluginDescription());
    }

    // The returned function captures this, so it must not be used after the fixture is gone. Each
    // call gives a new instance.
    ProcessorElement::InstanceCreator realPlugins()
    {
        return [this] (PluginDescription& d) { return factory.createPluginInstance (d, environment); };
    }

    // Null is the answer of a creator that cannot supply the plug-in, and it makes createInstance
    // fall back to a placeholder.
    static ProcessorElement::InstanceCreator missingPlugins()
    {
        return [] (PluginDescription&) { return std::unique_ptr<juce::AudioPluginInstance>(); };
    }

    /** Reads an element into a new node, as the rackspace reader does. */
    AudioProcessorGraph::Node* readNode (const juce::XmlElement& element, const ProcessorElement::InstanceCreator& create,
                                         bool defer = false)
    {
        PluginDescription description;
        auto instance = ProcessorElement::createInstance (element, defer, create, description, 48000.0, 256);
        // The node takes the id stored in the element, which is how the tests can remove it by
        // number before they read the next element with the same id.
        auto* node = graph.addNode (std::move (instance), (juce::uint32) element.getIntAttribute ("id"));

        // Restoring comes after addNode because it works on the node, which holds the properties,
        // and not on the processor alone.
        if (node != nullptr)
            ProcessorElement::restoreNode (*node, element);

        return node;
    }

    static juce::MemoryBlock stateOf (const AudioProcessorGraph::Node& node)
    {
        juce::MemoryBlock state;
        node.getProcessor()->getStateInformation (state);
        return state;
    }

    static const juce::XmlElement* child (const juce::XmlElement& element, const char* tag)
    {
        return element.getChildByName (tag);
    }
};

TEST_F (ProcessorNodeTest, MissingPluginBecomesAPlaceholderThatSavesBackWhatItWasGivenAndComesBackWithItsState)
{
    ASSERT_TRUE (testTone.name.isNotEmpty()) << "the test instrument was not found";

    auto original = factory.createPluginInstance (testTone, environment);
    ASSERT_NE (original, nullptr);
    juce::XmlElement state ("TESTTONE");
    state.setAttribute ("level", 0.125);
    state.setAttribute ("text", "kept through everything");
    juce::MemoryBlock stateBytes;
    juce::AudioProcessor::copyXmlToBinary (state, stateBytes);
    original->setStateInformation (stateBytes.getData(), (int) stateBytes.getSize());
    // Taken from the plug-in and not from stateBytes, so the comparison does not rely on the
    // plug-in saving the very bytes it was given. It has to happen before the move below, which
    // leaves original null.
    const auto expectedState = [&] { juce::MemoryBlock b; original->getStateInformation (b); return b; }();

    auto* node = graph.addNode (std::move (original), 7);
    node->properties.set ("nodeName", "Lead");
    node->properties.set ("nodeHandleName", "lead");
    const auto saved = ProcessorElement::createNodeXml (*node, false);
    ASSERT_NE (child (*saved, "PROCESSORLAYOUT"), nullptr) << "a hosted plug-in stores its layout";
    // Frees id 7 for the nodes read below. The saved element holds copies of everything and does
    // not need the node any more.
    graph.removeNode (7);

    // Both ways to a placeholder must keep the same data. The creator returns null in both rounds,
    // so isDelayedLoading is what tells them apart.
    for (bool defer : { false, true })
    {
        SCOPED_TRACE (defer ? "loading put off" : "plug-in missing");

        // The plug-in is not there: a placeholder with everything the element held.
        auto* placeholderNode = readNode (*saved, missingPlugins(), defer);
        ASSERT_NE (placeholderNode, nullptr);
        auto* placeholder = dynamic_cast<ChameleonAudioProcessor*> (placeholderNode->getProcessor());
        ASSERT_NE (placeholder, nullptr);
        EXPECT_EQ (placeholder->isDelayedLoading(), defer);
        EXPECT_EQ (placeholder->getName(), "VuxTestTone");
        EXPECT_EQ (placeholderNode->properties["nodeName"], juce::var ("Lead"));
        EXPECT_EQ (stateOf (*placeholderNode), expectedState);

        // Saved again it writes the same PLUGIN, the same state and the same layout.
        const auto savedAgain = ProcessorElement::createNodeXml (*placeholderNode, false);
        // With false the order of the attributes counts as well, so the second save has to match
        // the first in sequence and not only in content.
        EXPECT_TRUE (savedAgain->isEquivalentTo (saved.get(), false))
            << saved->toString() << "\n---\n" << savedAgain->toString();
        graph.removeNode (7);

        // The plug-in is back: it comes back with its state.
        auto* restoredNode = readNode (*savedAgain, realPlugins());
        ASSERT_NE (restoredNode, nullptr);
        // A null cast shows that this is the hosted plug-in; a placeholder could return the same
        // state bytes and pass the next check.
        EXPECT_EQ (dynamic_cast<ChameleonAudioProcessor*> (restoredNode->getProcessor()), nullptr);
        EXPECT_EQ (stateOf (*restoredNode), expectedState);
        graph.removeNode (7);
    }
}

TEST_F (ProcessorNodeTest, ElementWithoutPluginGivesAnEmptyPlaceholderAndLoadingPutOffCreatesNothing)
{
    // There is no PLUGIN child, so there is nothing to ask the creator for. The working creator is
    // passed on purpose: the placeholder comes from the element, not from a failed load.
    const auto bare = juce::parseXML ("<PROCESSOR id=\"3\" bypass=\"1\" prop_str_nodeName=\"Old\"/>");
    auto* node = readNode (*bare, realPlugins());
    ASSERT_NE (node, nullptr);
    auto* placeholder = dynamic_cast<ChameleonAudioProcessor*> (node->getProcessor());
    ASSERT_NE (placeholder, nullptr);
    EXPECT_FALSE (placeholder->isDelayedLoading());
    EXPECT_TRUE (placeholder->getStoredDescription().name.isEmpty());
    EXPECT_TRUE (placeholder->isSuspended()) << "bypass is kept";
    // The element had no layout, and the placeholder remembers that, so saving it does not invent
    // a PROCESSORLAYOUT.
    EXPECT_FALSE (placeholder->storesBusLayout);
    EXPECT_EQ (ProcessorElement::createNodeXml (*node, true)->getChildByName ("PROCESSORLAYOUT"), nullptr);

    // Put-off loading never instantiates a hosted plug-in.
    int created = 0;
    // Also returns null, so a placeholder would result even if it were called. Only the count
    // shows that it was not.
    auto counting = [&created] (PluginDescription&) { ++created; return std::unique_ptr<juce::AudioPluginInstance>(); };
    juce::XmlElement withPlugin ("PROCESSOR");
    withPlugin.addChildElement (testTone.createXml().release());
    PluginDescription description;
    auto deferred = ProcessorElement::createInstance (withPlugin, true, counting, description, 48000.0, 256);
    EXPECT_EQ (created, 0);
    EXPECT_NE (dynamic_cast<ChameleonAudioProcessor*> (deferred.get()), nullptr);
}

TEST_F (ProcessorNodeTest, StoredLayoutIsAppliedAndARefusedOneLeavesThePluginsOwn)
{
    ASSERT_TRUE (testTone.name.isNotEmpty());

    struct Case { const char* outputs; const char* inputs; int expectedOutputs; };
    // The output count tells the two results apart: 1 when the mono layout was applied, 2 when the
    // three channels were refused and the plug-in kept its stereo default.
    const Case cases[] = { { "C", "C", 1 },            // mono in and out: supported
                           { "L R C", "L R C", 2 } };  // three channels: refused, stereo stays

    for (const auto& c : cases)
    {
        juce::XmlElement element ("PROCESSOR");
        element.setAttribute ("id", 9);
        element.addChildElement (testTone.createXml().release());
        auto* layout = element.createNewChildElement ("PROCESSORLAYOUT");
        auto* in = layout->createNewChildElement ("BUSINPUTS")->createNewChildElement ("PROCESSORBUS");
        in->setAttribute ("index", 0);
        in->setAttribute ("layout", c.inputs);
        auto* out = layout->createNewChildElement ("BUSOUTPUTS")->createNewChildElement ("PROCESSORBUS");
        out->setAttribute ("index", 0);
        out->setAttribute ("layout", c.outputs);

        auto* node = readNode (element, realPlugins());
        ASSERT_NE (node, nullptr);
        EXPECT_EQ (node->getProcessor()->getTotalNumOutputChannels(), c.expectedOutputs) << c.outputs;
        // Id 9 is used again by the next case.
        graph.removeNode (9);
    }
}

} // namespace
} // namespace vux
