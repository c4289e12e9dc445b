/*
 * Provides two processors that tests hand to a rackspace: one takes the place of a hosted plug-in,
 * the other of a built-in block. Both do next to no audio work and instead note what is done to
 * them in public members. A test keeps a raw pointer or sets a flag before giving up ownership,
 * lets the rackspace act, then reads the result.
 */
#pragma once

#include "engine/PlainAudioProcessor.h"
#include "internal/audio/InternalPlugin.h"

#include <atomic>

namespace vux::test
{

/** Stands for a hosted plug-in in rackspace tests: two inputs, two outputs, passes its
    input through (plus a tone of a settable level), and counts how often it is prepared and
    reset, so tests can see that activation prepares nothing again. */
class HostedTestPlugin : public PlainAudioProcessor<juce::AudioPluginInstance>
{
public:
    explicit HostedTestPlugin (const juce::String& pluginName = "Delay") : name (pluginName)
    {
        setPlayConfigDetails (2, 2, 48000.0, 256);
    }

    // Lets a test see the moment of deletion when it can no longer touch the object itself.
    ~HostedTestPlugin() override
    {
        if (destroyedFlag != nullptr)
            *destroyedFlag = true;
    }

    std::atomic<int> prepareCount { 0 }, resetCount { 0 };
    std::atomic<float> toneLevel { 0.0f };
    // Not owned, and null when nobody is watching. What it points at must outlive this instance,
    // including any time spent in the reuse pool.
    std::atomic<bool>* destroyedFlag = nullptr;

    const juce::String getName() const override { return name; }

    void fillInPluginDescription (juce::PluginDescription& description) const override
    {
        description.name = name;
        description.pluginFormatName = "VST3";
        description.manufacturerName = "Test Maker";
        // Derived from the name, for example "/test/Delay", so instances with equal names describe
        // themselves as the same plug-in.
        description.fileOrIdentifier = "/test/" + name;
    }

    void prepareToPlay (double, int) override       { ++prepareCount; }
    void releaseResources() override                {}
    void reset() override                           { ++resetCount; }
    bool acceptsMidi() const override               { return false; }
    bool producesMidi() const override              { return false; }

    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override
    {
        // Read once, so a change from another thread takes effect between blocks and not in the
        // middle of one.
        const auto level = toneLevel.load();

        if (level != 0.0f)
            for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    buffer.addSample (ch, i, (i % 2 == 0 ? level : -level));
    }

    using PlainAudioProcessor<juce::AudioPluginInstance>::processBlock;

private:
    const juce::String name;
};

/** A built-in block that records the rackspace's calls of its hooks. */
class HookRecordingBlock : public InternalPlugin
{
public:
    HookRecordingBlock() { setPlayConfigDetails (0, 0, 48000.0, 256); }

    // Hook names in the order they were called. setRackSpace is logged too, so an expected list
    // must include it or the test must clear the array first.
    juce::StringArray calls;
    bool holdsNotes = false;
    BlockHost* owner = nullptr;

    void setRackSpace (BlockHost* rackSpace) override     { owner = rackSpace; calls.add ("setRackSpace"); }
    void rackspaceActivating() override                   { calls.add ("activating"); }
    void rackspaceActivated() override                    { calls.add ("activated"); }
    void rackspaceDeactivated() override                  { calls.add ("deactivated"); }

    // Logs the call whatever the answer. True needs both conditions: with holdsNotes set but
    // usePatchPersist false, the result is still false.
    bool rackspaceDeactivating (bool usePatchPersist) override
    {
        calls.add ("deactivating");
        return usePatchPersist && holdsNotes;
    }

    const juce::String getName() const override           { return "Hooks"; }
    // The common fields are filled first, so the name set afterwards is the one that stays.
    void fillInPluginDescription (juce::PluginDescription& d) const override { fillInCommonDescription (d); d.name = "Hooks"; }
    void prepareToPlay (double, int) override             {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    using InternalPlugin::processBlock;
    bool acceptsMidi() const override                     { return false; }
    bool producesMidi() const override                    { return false; }
    int getNumPrograms() override                         { return 1; }
    int getCurrentProgram() override                      { return 0; }
    const juce::String getProgramName (int) override      { return {}; }
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override  {}
    float getParameterValue (int) const override          { return 0.0f; }
    juce::String getParameterValueText (int) const override { return {}; }
    juce::String getParameterNameOf (int) const override  { return {}; }

protected:
    // Hands the index back and drops the value; getParameterValue() keeps returning 0.
    int writeParameter (int index, float) override        { return index; }
};

} // namespace vux::test
