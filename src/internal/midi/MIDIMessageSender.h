#pragma once

#include "internal/audio/InternalPlugin.h"
#include "internal/midi/MidiBufferAppender.h"
#include "internal/midi/ObjectWithMIDIProcessCapability.h"
#include "script/runtime/ScriptMidiOutBlock.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>

namespace vux
{

class Globals;
class MidiOutputSink;

/** The MIDI OUT block: sends the MIDI its graph routes into it to one MIDI output device,
    at once.

    On the way it can force channel messages onto one channel, drop notes outside a range,
    transpose notes and drop incoming program changes; a note-off always leaves the way its
    note-on went, so changing the channel, range or transposition with keys held strands
    no note. On activation it can send a bank select and a program change. Its 128
    controller parameters send their control change when set.

    The output belongs to Globals, which disconnects the block (under the block's callback
    lock) before it closes the output. processBlock sends on the audio thread under the
    callback lock, without allocating; every other send holds Globals' MIDI output lock.
    While the show is loading, nothing but processBlock sends.
*/
class MIDIMessageSender : public InternalPlugin,
                          public ObjectWithMIDIProcessCapability,
                          public ScriptMidiOutBlock
{
public:
    static constexpr int numParameters = 135;

    enum ParameterIndex
    {
        channelParameter = 0,
        minNoteParameter = 1,
        maxNoteParameter = 2,
        transposeParameter = 3,
        firstControllerParameter = 4,
        forceChannelParameter = 132,
        programChangeParameter = 133,
        passProgramChangeParameter = 134
    };

    /** Parameters by the index above (InternalPlugin's numbering). */
    float getParameterValue (int index) const override;
    juce::String getParameterValueText (int index) const override;
    juce::String getParameterNameOf (int index) const override;

    /** Connects to the output of that name when the owner's services have it open. */
    MIDIMessageSender (const juce::String& deviceName, Globals& services);
    ~MIDIMessageSender() override;

    //==============================================================================
    const juce::String& getDeviceName() const noexcept  { return deviceName; }

    /** Moves to another output that Globals knows; any other name is ignored. */
    void setDeviceName (const juce::String& newDeviceName);

    /** The output appeared (take it from Globals again) or is going away (forget it). */
    void setDeviceConnected (bool available);

    /** Takes the output of the device name from Globals, when it knows the name. */
    void connectToDevice();

    /** The output in use; null while there is none. */
    MidiOutputSink* getOutput() const noexcept          { return output.load(); }

    /** Sends one message now, unless the output is null or the show is loading. Holds
        Globals' MIDI output lock: call it with an output that Globals owns. */
    void sendMessageNow (MidiOutputSink* output, const juce::MidiMessage& message) const;

    /** sendMessageNow through the block's own output (a script's message). */
    void sendNowToDevice (const juce::MidiMessage& message) const override { sendMessageNow (getOutput(), message); }

    /** Sends the message to the block's output now (a song part's message). */
    void processMidiMessage (const juce::MidiMessage& message, bool alwaysPassProgramChange) override;

    /** Bank select and program change, as configured; the editor calls it on a change. */
    void sendActivationMessages();

    /** Shows what the block sends while its editor is open; the editor's keyboard plays
        into it as well. */
    juce::MidiKeyboardState& getKeyboardState() noexcept { return keyboardState; }

    // The activation messages.
    std::atomic<bool> sendProgramChange { false }, sendBankSelect { false };
    std::atomic<int> programToSend { 0 }, bankMSB { 0 }, bankLSB { 0 };

    //==============================================================================
    const juce::String getName() const override         { return displayName; }
    void fillInPluginDescription (juce::PluginDescription& description) const override;
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using InternalPlugin::processBlock;

    /** All notes off: on the block's channel, or on all 16 when channels are not forced.
        Only while active, with an output, and not while the show loads. */
    void reset() override;

    //==============================================================================
    void setRackSpace (BlockHost* owner) override       { ownerRackSpace = owner; }
    BlockHost* getRackSpace() const noexcept            { return ownerRackSpace; }
    void rackspaceActivating() override;
    bool rackspaceDeactivating (bool usePatchPersist) override;
    bool isActive() const noexcept                      { return active.load(); }

private:
    int writeParameter (int index, float value) override;
    void writeState (juce::XmlElement& state) override;
    void restoreState (const juce::XmlElement& state) override;

    /** Where a note played through the block went: dropped, or an output channel and note. */
    struct NoteRoute
    {
        enum State : juce::uint8 { unknown, dropped, routed };
        State state = unknown;
        juce::uint8 channel = 0;
        juce::uint8 note = 0;
    };

    void setOutput (MidiOutputSink* newOutput);
    void filterInto (const juce::MidiMessageMetadata& event, MidiBufferAppender& output);
    bool routeNote (juce::uint8* bytes, int sourceStatus);
    void sendNowHoldingLock (const juce::MidiMessage& message, bool flashActivity);
    static bool isShowLoading() noexcept;

    Globals& globals;
    juce::String displayName { "MIDI Out" };
    juce::String deviceName;
    std::atomic<MidiOutputSink*> output { nullptr };
    int blockSize = 512;

    std::atomic<int> minNote { 0 }, maxNote { 127 }, transpose { 0 }, channel { 1 };
    std::atomic<bool> mapAllToChannel { true }, passIncomingProgramChange { false };
    std::atomic<int> lastProgramSent { 0 };
    std::array<std::atomic<int>, 128> controllerValues;
    std::atomic<bool> active { true };

    // Audio thread only, apart from the request to forget them.
    juce::MidiBuffer toSend;
    std::array<NoteRoute, 16 * 128> noteRoutes;
    std::atomic<bool> forgetNoteRoutes { false };

    BlockHost* ownerRackSpace = nullptr;
    juce::MidiKeyboardState keyboardState;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MIDIMessageSender)
};

} // namespace vux
