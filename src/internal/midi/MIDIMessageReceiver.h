#pragma once

#include "internal/audio/InternalPlugin.h"
#include "midi/MIDINoteTrackerListener.h"
#include "internal/midi/MidiMessagePriorityQueue.h"
#include "internal/midi/MyMidiMessageCollector.h"
#include "internal/midi/ObjectWithMIDIProcessCapability.h"
#include "script/runtime/MidiEventScriptCallbackSystem.h"
#include "script/runtime/MidiBlockSwitches.h"
#include "script/runtime/ScriptMidiInBlock.h"

#include <array>
#include <atomic>
#include <optional>

namespace vux
{

class Globals;
class MIDINoteTrackerCallback;

/** The MIDI IN block: where MIDI enters a rackspace's graph.

    It listens to one MIDI input device, to every enabled input ("OMNI"), or to none
    ("OSC": only OSC, scripts and its own parameters feed it). What it receives passes the
    MIDI control listener and the block's Block switches, then its routing (channel map,
    split, velocity window and scaling, transposition, pairing of note-offs with their
    note-ons, monophonic play, program-change policy; see MyMidiMessageCollector), and
    leaves as the block's MIDI output at the next audio block. Its 298 parameters also make
    it a MIDI source: note latches, controllers, pitch bend, aftertouch and program change.
    Messages can be injected or scheduled for later (the priority queue), and notes held
    when the rackspace is switched away are released at once or, with patch persist, when
    the player lets the keys go.

    Parameters and device binding run on the message thread, parameters also on any other
    thread; processBlock runs on the audio thread and neither waits, allocates nor frees.
*/
class MIDIMessageReceiver : public InternalPlugin,
                            public MIDINoteTrackerListener,
                            public ObjectWithMIDIProcessCapability,
                            public ScriptMidiInBlock,
                            private juce::Timer
{
public:
    static constexpr int numParameters = 298;

    enum ParameterIndex
    {
        firstChannelOutputParameter = 0,
        minNoteParameter = 16,
        maxNoteParameter = 17,
        transposeParameter = 18,
        stopAllNotesParameter = 19,
        stickyNoteChannelParameter = 20,
        stickyNoteVelocityParameter = 21,
        firstNoteLatchParameter = 22,
        minNoteVelocityParameter = 150,
        maxNoteVelocityParameter = 151,
        minScaledNoteVelocityParameter = 152,
        maxScaledNoteVelocityParameter = 153,
        outputVelocityModeParameter = 154,
        programChangeParameter = 155,
        firstControllerParameter = 156,
        pitchbendParameter = 284,
        aftertouchParameter = 285,
        monoLowestOnlyParameter = 286,
        monoHighestOnlyParameter = 287,
        firstBlockSwitchParameter = 288,
        oscPatchbayParameter = 297
    };

    /** Parameters by the index above (InternalPlugin's numbering). */
    float getParameterValue (int index) const override;
    juce::String getParameterValueText (int index) const override;
    juce::String getParameterNameOf (int index) const override;

    /** The flags of priority-queue entries. */
    enum QueueFlag : juce::uint8
    {
        injectedEntry = 0,                 ///< goes straight to the output when due
        scheduledEntry = 1,                ///< is taken as input again when due
        scheduledRefusedProgramChange = 2, ///< as scheduledEntry; the program-change policy refused it
        scheduledSourcelessEntry = 3       ///< is taken as input from no device when due
    };

    /** "OMNI" for every input, "OSC" for none, else a device name; the devices, the MIDI
        control listener and the rig are those of the owner's services. */
    MIDIMessageReceiver (const juce::String& deviceName, Globals& services);
    ~MIDIMessageReceiver() override;

    //==============================================================================
    // Device binding (message thread).
    const juce::String& getDeviceName() const noexcept   { return deviceName; }

    /** Moves the block to another device: held notes are released, the block is reset and,
        when it was listening, it listens to the new device. */
    void setDeviceName (const juce::String& newDeviceName);

    /** Starts listening to the block's device; pending held-note callbacks are dropped. */
    void connectMidiInput();

    /** Stops listening. Held notes are released now, or, with keepHeldNotes, each waits
        for its own release from its device (notes of sourceless input always end now).
        True when notes were left waiting. */
    bool disconnectMidiInput (bool keepHeldNotes);

    bool isMidiInputConnected() const noexcept           { return listening; }

    /** The key range's lowest and highest note, and the block's transposition in semitones. */
    int getMinNote() const noexcept override             { return minNote.load(); }
    int getMaxNote() const noexcept override             { return maxNote.load(); }
    int getTranspose() const noexcept override           { return transpose.load(); }

    /** Follows the current rig: a block bound to a global device name moves to the input
        the rig plays that name on; an unbound block whose input the rig names binds to
        that name. Called when a rig setup is applied and after the state is restored. */
    void updateDeviceFromRig();
    juce::uint64 getRigUid() const noexcept              { return rigUid; }

    /** Held notes whose release is awaited after a switch. */
    int getNumHeldNoteCallbacks() const;

    //==============================================================================
    // Messages from outside the device (any thread but the audio thread).

    /** Goes to the output, unrouted, at the message's time stamp (milliseconds). */
    void injectMidiMessage (const juce::MidiMessage& message) override;

    /** Goes to the output, unrouted, after the delay. */
    void injectMidiMessageLater (const juce::MidiMessage& message, double delayMilliseconds) override;

    /** Comes in again as input after the delay (Block switches, routing with note pairing). */
    void scheduleMidiMessage (const juce::MidiMessage& message, double delayMilliseconds) override;

    /** Comes in again after the delay as input from no device, paired with the notes that
        came in that way (the release of a note played over OSC). Notes only. */
    void scheduleSourcelessNote (const juce::MidiMessage& message, double delayMilliseconds);

    /** Routed at once, without note pairing (a song part's message). */
    void processMidiMessage (const juce::MidiMessage& message, bool alwaysPassProgramChange) override;

    /** Routed at once without note pairing or source device, program changes under the
        policy: a script's message sent through the block's settings. */
    void processThroughBlock (const juce::MidiMessage& message) override { processIncomingMessage (message, false, {}, false); }

    /** The routing itself; see MyMidiMessageCollector::processIncomingMessage. */
    void processIncomingMessage (const juce::MidiMessage& message, bool trackNotes,
                                 const juce::String& sourceDevice, bool alwaysPassProgramChange);

    MyMidiMessageCollector& getCollector() noexcept                  { return collector; }

    /** Shows the notes that reach the block while its editor is open. */
    juce::MidiKeyboardState& getKeyboardState() noexcept             { return keyboardState; }

    /** The editor's Learn buttons, mirrored for the input path on the MIDI input thread:
        while one is on, the next note played sets the split's lower or upper note. */
    std::atomic<bool> learningMinNote { false }, learningMaxNote { false };
    MidiMessagePriorityQueue& getScheduledMessages() noexcept        { return scheduledMessages; }
    MidiEventScriptCallbackSystem& getScriptCallbacks() noexcept     { return scriptCallbacks; }
    const MidiBlockSwitches& getBlockSwitches() const noexcept       { return blockSwitches; }

    /** Binds the rackspace script's MIDI callbacks for the block's handle. */
    void registerScriptCallbacks (const juce::String& handle);

    //==============================================================================
    // OSC patchbay target: "a.b.c.d:port". A text that is not a dotted quad with a port
    // from 1 to 65535 leaves the target as it was and switches the patchbay off.
    void setOSCTargetFromText (const juce::String& text);
    juce::String getOSCTargetText() const;
    juce::String getOSCAddressPattern() const;
    bool isOSCPatchbayOn() const noexcept                { return oscPatchbay.load(); }

    //==============================================================================
    /** Bypass: the block resets, sends what the reset queued in one more block and then
        suspends itself, announcing the change from the message thread. A block that is
        not being played suspends at once. Message thread. */
    void suspendAfterNextBlock();

    void handleTrackedNoteMessage (const juce::MidiMessage& message, const juce::String& sourceDevice) override;

    //==============================================================================
    const juce::String getName() const override;
    void fillInPluginDescription (juce::PluginDescription& description) const override;
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using InternalPlugin::processBlock;

    /** Drops the scheduled messages, releases the held notes and sends, for every channel
        through the routing, all notes off, sustain off and the pitch wheel at its centre. */
    void reset() override;

    void setStateInformation (const void* data, int sizeInBytes) override;

    //==============================================================================
    void setRackSpace (BlockHost* owner) override;
    BlockHost* getRackSpace() const noexcept                { return ownerRackSpace; }
    bool registerOSCCallbacks (const juce::String& oscName) override;
    void rackspaceActivated() override;
    bool rackspaceDeactivating (bool usePatchPersist) override;
    void rackspaceDeactivated() override;

private:
    int writeParameter (int index, float value) override;
    void writeState (juce::XmlElement& state) override;

    friend class MyMidiMessageCollector;

    void timerCallback() override;
    void applyParameter (int index, float value);
    void writeNoteLatch (int note, float value);
    void writeController (int controller, float value);
    void writeProgramChange (float value);
    void sendFromParameter (const juce::MidiMessage& message);
    std::atomic<bool>* getBlockSwitch (int index) noexcept;
    const std::atomic<bool>* getBlockSwitch (int index) const noexcept;
    bool passesProgramChangePolicy (const juce::MidiMessage& message) const;
    void deleteHeldNoteCallbacks();
    void unregisterInput();
    void releaseNotesNow (const juce::String& source, const juce::MidiMessage& release);
    void keepNoteUntilReleased (const juce::String& source, const juce::MidiMessage& release);
    juce::String getDeviceKey (const juce::String& source) const;

    /** The global device name uid the current rig gives the input; 0 for none. */
    juce::uint64 rigUidOfDevice (const juce::String& device) const;

    // Read by the routing on every thread, written by the parameters on any thread.
    std::array<std::atomic<int>, 16> channelOutput;
    std::atomic<int> minNote { 0 }, maxNote { 127 }, transpose { 0 };
    std::atomic<int> minNoteVelocity { 1 }, maxNoteVelocity { 127 };
    std::atomic<int> minScaledNoteVelocity { 1 }, maxScaledNoteVelocity { 127 };
    std::atomic<bool> constrainVelocity { false };
    std::atomic<bool> monoLowestOnly { false }, monoHighestOnly { false };
    std::atomic<bool> oscPatchbay { false };

    // The patchbay target; read by the routing under its lock.
    juce::String oscTargetIp { "127.0.0.1" };
    int oscTargetPort = 9001;
    juce::String oscAddressPattern;

    std::atomic<bool> isRestoringState { false };
    Globals& globals;
    MyMidiMessageCollector collector;
    int blockSize = 512;
    juce::String deviceName;
    juce::uint64 rigUid = 0;

    std::atomic<bool> suspendRequested { false }, bypassAnnouncementDue { false };
    MidiMessagePriorityQueue scheduledMessages;
    juce::OwnedArray<MIDINoteTrackerCallback> heldNoteCallbacks;   // under the routing lock
    std::optional<juce::String> registeredInput;   // the device name the collector is registered for
    bool listening = false;
    int bypassTimerTicks = 0;

    std::atomic<int> programChangeValue { 0 };
    std::array<std::atomic<bool>, 128> noteLatched;
    std::atomic<int> stickyNoteVelocity { 64 }, stickyNoteChannel { 0 };
    std::array<std::atomic<int>, 128> controllerValues;
    std::atomic<int> pitchbendValue { 0 }, aftertouchValue { 0 };

    BlockHost* ownerRackSpace = nullptr;
    juce::MidiKeyboardState keyboardState;
    MidiBlockSwitches blockSwitches;
    MidiEventScriptCallbackSystem scriptCallbacks;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MIDIMessageReceiver)
};

} // namespace vux
