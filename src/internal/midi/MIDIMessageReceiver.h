#pragma once

#include "internal/audio/InternalPlugin.h"

namespace vux
{

/** The MIDI In block, as far as rackspaces need it so far.

    Stand-in until the MIDI In block is built: it has the block's name, description, device
    binding and connection state, keeps whatever state it is given so documents lose
    nothing, and produces no MIDI yet.
*/
class MIDIMessageReceiver : public InternalPlugin
{
public:
    /** "OMNI" for every input, "OSC" for none, else a device name. */
    explicit MIDIMessageReceiver (const juce::String& deviceName);
    ~MIDIMessageReceiver() override;

    const juce::String& getDeviceName() const noexcept { return deviceName; }
    void setDeviceName (const juce::String& newDeviceName);

    /** Starts listening to the block's device (none for "OSC"). */
    void connectMidiInput();
    void disconnectMidiInput();
    bool isMidiInputConnected() const noexcept { return connected; }

    /** Takes the device from the current rig; no rigs exist yet, so nothing changes. */
    void updateDeviceFromRig() {}

    //==============================================================================
    const juce::String getName() const override;
    void fillInPluginDescription (juce::PluginDescription& description) const override;
    void prepareToPlay (double, int) override {}
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using InternalPlugin::processBlock;
    bool acceptsMidi() const override  { return false; }
    bool producesMidi() const override { return true; }

    int getNumPrograms() override                       { return 1; }
    int getCurrentProgram() override                    { return 0; }
    const juce::String getProgramName (int) override    { return "Main"; }

    void getStateInformation (juce::MemoryBlock& destination) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    //==============================================================================
    void setRackSpace (RackSpace* owner) override { rackSpace = owner; }
    RackSpace* getRackSpace() const noexcept       { return rackSpace; }
    void rackspaceActivated() override             { connectMidiInput(); }
    bool rackspaceDeactivating (bool usePatchPersist) override;

    float getParameterValue (int) const override           { return 0.0f; }
    juce::String getParameterValueText (int) const override { return {}; }
    juce::String getParameterNameOf (int) const override    { return {}; }

protected:
    int writeParameter (int index, float) override { return index; }

private:
    juce::String deviceName;
    RackSpace* rackSpace = nullptr;
    bool connected = false;
    juce::MemoryBlock storedState;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MIDIMessageReceiver)
};

} // namespace vux
