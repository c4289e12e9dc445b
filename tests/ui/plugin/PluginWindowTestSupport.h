/*
 * Supplies a plug-in without sound or editor, and the fixture that puts it into the current
 * rackspace. A test calls addTestBlock, which builds the instance and passes its ownership through
 * addBlock to the rackspace; the node that comes back is what the test hands to PluginWindow.
 * SetUp makes sure of a display and a current rackspace before the test body runs, and TearDown
 * closes the windows whatever the outcome.
 */
#pragma once

#include "document/ShowFixture.h"
#include "ui/plugin/PluginWindow.h"
#include "ui/plugin/PluginWindowComponent.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace vux::test
{

/** A plug-in instance with a given name, numbered parameters and programs, whose state is
    its parameter values: enough to show what a window does with any plug-in. */
class NamedTestInstance : public juce::AudioPluginInstance
{
public:
    NamedTestInstance (const juce::String& pluginName, int numParameters, juce::StringArray programNames = {})
        : juce::AudioPluginInstance (BusesProperties().withInput ("In", juce::AudioChannelSet::stereo())
                                                      .withOutput ("Out", juce::AudioChannelSet::stereo())),
          name (pluginName), programs (std::move (programNames))
    {
        // Adding the knobs in order makes each one's index equal its position in getParameters(),
        // so touching element 12 can be expected to show "Param# 12".
        for (int i = 0; i < numParameters; ++i)
            addHostedParameter (std::make_unique<Knob> (i));
    }

    /** A plain parameter named "Knob <index>". */
    struct Knob : HostedParameter
    {
        explicit Knob (int i) : index (i) {}

        float getValue() const override                              { return value; }
        void setValue (float newValue) override                       { value = newValue; }
        float getDefaultValue() const override                        { return 0.5f; }
        juce::String getName (int) const override                     { return "Knob " + juce::String (index); }
        juce::String getLabel() const override                        { return {}; }
        float getValueForText (const juce::String& text) const override { return text.getFloatValue(); }
        // Built from the index, so it is unique within the instance and the same in every run.
        juce::String getParameterID() const override                  { return "p" + juce::String (index); }

        const int index;
        float value = 0.5f;
    };

    void fillInPluginDescription (juce::PluginDescription& d) const override
    {
        d.name = name;
        d.pluginFormatName = "Test";
        d.manufacturerName = "Test Maker";
    }

    const juce::String getName() const override { return name; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    // Agrees with createEditor(), which returns null: a request for the normal window therefore
    // ends in the generic one.
    bool hasEditor() const override { return false; }
    // Zero when no names were given, which the test of the program list uses as its empty case.
    int getNumPrograms() override { return programs.size(); }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int index) override { return programs[index]; }
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destination) override
    {
        // Writes the bare floats in parameter order with no header or count, so 20 parameters give
        // 80 bytes.
        for (auto* parameter : getParameters())
        {
            const auto value = parameter->getValue();
            destination.append (&value, sizeof (value));
        }
    }

    void setStateInformation (const void* data, int size) override
    {
        const auto* values = static_cast<const float*> (data);

        // Stops at the shorter of the two, so data from an instance with another number of
        // parameters is read without overrunning: 10 bytes hold two whole values, and the rest is
        // ignored. setValue() does not notify listeners, so restoring a state does not look like a
        // touch.
        for (int i = 0; i < juce::jmin (getParameters().size(), size / (int) sizeof (float)); ++i)
            getParameters()[i]->setValue (values[i]);
    }

private:
    juce::String name;
    juce::StringArray programs;
};

/** The show of the test process with its first rackspace current, on the test display;
    every plug-in window closes at the end. */
struct PluginWindowFixture : ShowFixture
{
    void SetUp() override
    {
        // Skipping here keeps the test body from running, but TearDown still runs.
        if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
            GTEST_SKIP() << "needs an X display (scripts/test starts Xvfb)";

        ASSERT_NE (rackSpace(), nullptr);
    }

    // Runs before the fixture is destroyed, so no window outlives the test that opened it.
    void TearDown() override { PluginWindow::closeAllWindows(); }

    // Asked anew on each call, so it follows a switch to another rackspace.
    RackSpace* rackSpace() const { return manager.getCurrentRackSpace (false); }

    AudioProcessorGraph::Node* addBlock (std::unique_ptr<juce::AudioProcessor> processor, const juce::String& nodeName = {})
    {
        auto* node = rackSpace()->addNode (std::move (processor));

        // An empty name leaves the block with the one the rackspace gave it. A null node is passed
        // on to the caller to check.
        if (node != nullptr && nodeName.isNotEmpty())
            rackSpace()->setNodeName (node->nodeId, nodeName);

        return node;
    }

    AudioProcessorGraph::Node* addTestBlock (const juce::String& pluginName, int numParameters = 20, juce::StringArray programs = {},
                                             const juce::String& nodeName = {})
    {
        return addBlock (std::make_unique<NamedTestInstance> (pluginName, numParameters, std::move (programs)), nodeName);
    }
};

} // namespace vux::test
