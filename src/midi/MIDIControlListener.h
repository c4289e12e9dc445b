#pragma once

#include "app/RealtimeSnapshot.h"
#include "midi/MIDIAssignmentTable.h"
#include "midi/MIDICodeSets.h"
#include "midi/MIDIControlListenerCallback.h"
#include "midi/MidiBlockInputs.h"
#include "midi/MidiBlockServices.h"
#include "midi/MidiControlRegistry.h"
#include "platform/MidiInputCallback.h"
#include "platform/PriorityInheritingLock.h"

#include <juce_events/juce_events.h>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <utility>

namespace vux
{

class Globals;
class MIDINoteTrackerCallback;
class MidiShowCommands;

/** The one object that sees every incoming MIDI message before the rackspaces do.

    For each message, on the MIDI input thread, it serves in this order: the observers (the
    activity light, the MIDI monitor, the rig manager window, the MIDI recorder), bank
    select, MIDI learn, program changes, the learned assignments of the active rackspace or,
    when none takes the message, the global MIDI commands, and last the held notes waiting
    for their release. Then it hands the message, with its decision (learning, claimed by an
    assignment), to the MIDI IN blocks registered for the device (getBlockInputs), which keep
    claimed messages out of their graphs. For input that does not come from a device, and on
    the audio thread, the blocks ask it through MidiBlockServices.

    It owns the table of the 39 global MIDI commands, the commands themselves and the learn
    state; each rackspace owns the table of its widgets and hands it over while it is active.
    What it asks of the show and the setlists (bank select, switching, the commands) goes
    through MidiShowCommands and MidiSetlistCommands, which they install once built.

    Threads: the MIDI input thread never waits for the message thread here. Tables, the
    active rackspace's pair of tables and the observers are published snapshots; learning
    keeps its state under a short lock of its own, which the message thread never holds
    while it waits for anything; whatever switches or selects is posted to the message
    thread, and dropped while an earlier such command is still waiting there.
*/
class MIDIControlListener : public MidiInputCallback,
                            public MidiBlockServices,
                            public MidiControlRegistry,
                            public juce::ActionListener,
                            private juce::AsyncUpdater
{
public:
    class GlobalMIDIListener;

    /** The services it runs beside: the MIDI callback lock, the setlist mode, the master
        volume and the notifications. */
    explicit MIDIControlListener (Globals& globals);
    ~MIDIControlListener() override;

    /** The dispatch; the device name is the input's ("Unknown" when empty). MIDI input thread. */
    void handleIncomingMidiMessage (const juce::String& deviceName, const juce::MidiMessage& message) override;

    /** Notifications are not this listener's business. */
    void actionListenerCallback (const juce::String&) override {}

    //==============================================================================
    // Tables.

    MIDIAssignmentTable& getGlobalCommandAssignments() noexcept { return globalCommandAssignments; }
    MIDICodeSets& getGlobalCommandCodes() noexcept              { return globalCommandCodes; }

    /** Makes a rackspace's table and code sets the active ones (null, null: none). Returns
        once no MIDI input still reads the pair it replaced. Message thread. */
    void setActiveRackSpaceAssignments (MIDIAssignmentTable* table, MIDICodeSets* codeSets);

    MIDIAssignmentTable* getActiveRackSpaceAssignments() const noexcept override { return activePair.read().table; }
    MIDICodeSets* getActiveRackSpaceCodes() const noexcept override              { return activePair.read().codeSets; }

    /** True when a learned assignment claims the message from that device: every note while
        learning, else a code of the global commands or of the active rackspace. Any thread,
        the audio thread included: no lock, no allocation. */
    bool isAssigned (const juce::String& deviceName, const juce::MidiMessage& message) const noexcept;

    /** Learning, and isAssigned for the device. Any thread, like isAssigned. */
    MidiControlDecision decide (const juce::String& deviceName, const juce::MidiMessage& message) const noexcept override;

    /** The show's global transpose (0 while there is no show). Any thread. */
    int getGlobalTranspose() const noexcept override;

    /** The blocks that play what the devices send, handed each message after this listener. */
    MidiBlockInputs& getBlockInputs() noexcept               { return blockInputs; }

    /** One row of the MIDI assignment viewer. */
    struct AssignmentRow
    {
        juce::String kind, controlName, assignmentText;
    };

    /** Appends a row for every callback of the table, in text order. Message thread. */
    static void collectAssignments (const juce::String& kind, const MIDIAssignmentTable& table,
                                    juce::Array<AssignmentRow>& rows);

    //==============================================================================
    // The global MIDI commands.

    static constexpr int numGlobalCommands = 39;
    static constexpr int numFixedGlobalListeners = 15;

    /** Takes over a global command: fixed ones into their place, song parts appended. */
    void addGlobalListener (std::unique_ptr<GlobalMIDIListener> listener);

    /** The command of that index, or null. */
    GlobalMIDIListener* getGlobalListener (int index) const;

    int getNumSongPartListeners() const noexcept             { return songPartListeners.size(); }

    /** Posts a command that switches or selects to the message thread, unless an earlier one
        is still waiting there: then it is dropped (false). Any thread. */
    bool postSwitchCommand (std::function<void()> command);

    //==============================================================================
    // MIDI learn. Message thread, unless said otherwise.

    /** Makes the callback the learn target, completing the assignment of the one before. */
    void startLearning (MIDIControlListenerCallback* target);

    /** startLearning for a global command; nothing for an index without one. */
    void startLearningGlobalMapping (int index);

    /** Ends learning and files what was learned; false when a global command learned a
        control another global command already uses (its assignment is then cleared). */
    bool finishLearning();

    /** Any thread. */
    bool isLearning() const noexcept override                { return learning.load(); }
    MIDIControlListenerCallback* getLearnTarget() const;

    /** A callback is going; it stops being the learn target. */
    void callbackDeleted (MIDIControlListenerCallback* callback) override;

    //==============================================================================
    // Program changes and bank select: the process-wide settings, read by every message.
    struct ProgramChangeSettings
    {
        std::atomic<bool> useSpecificChannel { false };   ///< "UseSpecficMIDIChannelForPCMessages"
        std::atomic<int> specificChannel { 0 };           ///< "SpecificPCMIDIChannelNumber", 0 counting as 1
        std::atomic<bool> ignoreBankSwitch { false };     ///< "IgnoreBankSwitchMessages"
        std::atomic<int> programBank { 0 };               ///< "ProgramBankNumber"
        std::atomic<bool> setlistAlwaysMidi { false };    ///< "setlistAlwaysMidi"

        /** The channel program changes are taken from, 1..16. */
        int getChannel() const noexcept                      { return juce::jlimit (1, 16, specificChannel.load()); }
    };

    ProgramChangeSettings& getProgramChangeSettings() noexcept { return programChangeSettings; }

    /** Tells whether the lyrics window is on screen showing its song list, where the song
        commands act even outside setlist mode. Set once, before MIDI input arrives; asked
        on the message thread. Without a query the list never counts as shown. */
    void setLyricsSongListQuery (std::function<bool()> query)  { lyricsSongListQuery = std::move (query); }
    bool isLyricsSongListShown() const                         { return lyricsSongListQuery != nullptr && lyricsSongListQuery(); }

    //==============================================================================
    /** Sees every incoming message first, before anything is filtered: the activity light,
        the MIDI monitor, the rig manager window and the MIDI recorder. MIDI input thread;
        each hands the message on to its own thread itself. */
    class InputObserver
    {
    public:
        virtual ~InputObserver() = default;
        virtual void midiMessageArrived (const juce::String& deviceName, const juce::MidiMessage& message) = 0;
    };

    enum ObserverSlot { activityLight = 0, midiMonitor, rigManagerWindow, recorder, numObserverSlots };

    /** Puts an observer in its place (null: none). Returns once no message is still being
        handed to the one it replaced, which may then be deleted. Message thread. */
    void setObserver (ObserverSlot slot, InputObserver* observer);

    //==============================================================================
    /** Files a held note's callback under its device and the text key of its release
        message, unless it is filed there already. Takes the MIDI callback lock. */
    void addNoteTrackerCallback (MIDINoteTrackerCallback* callback);

    /** Takes the callback out of the table wherever it is filed; a key left without
        callbacks goes. Takes the MIDI callback lock. */
    void removeNoteTrackerCallback (MIDINoteTrackerCallback* callback);

    /** How many callbacks are filed, under every key. */
    int getNumNoteTrackerCallbacks() const;

private:
    struct ActivePair
    {
        MIDIAssignmentTable* table = nullptr;
        MIDICodeSets* codeSets = nullptr;
    };

    struct LearnState
    {
        MIDIControlListenerCallback* target = nullptr;
        juce::String lastText, device;
        int code = 0;

        // A learned message the target has not been told yet (the message thread tells it).
        MIDIControlListenerCallback* pendingTarget = nullptr;
    };

    void handleControl (const juce::String& deviceName, const juce::MidiMessage& message);
    void notifyObservers (const juce::String& deviceName, const juce::MidiMessage& message);
    bool handleBankSelect (const juce::MidiMessage& message);
    bool passesKindFilter (const juce::MidiMessage& message) const;
    void learnFrom (const juce::String& deviceName, const juce::String& text, const juce::MidiMessage& message, float value);
    bool switchByProgramChange (int program);
    void driveAssignments (const juce::String& deviceName, const juce::MidiMessage& message, juce::uint32 key, float value);
    void releaseTrackedNotes (const juce::String& deviceName, juce::uint32 key, const juce::MidiMessage& message);
    void handleAsyncUpdate() override;
    bool isDuplicateGlobalAssignment (const MIDIControlListenerCallback& target, const juce::String& text) const;

    static float valueOf (const juce::MidiMessage& message) noexcept;

    Globals& globals;
    ProgramChangeSettings programChangeSettings;
    std::function<bool()> lyricsSongListQuery;

    MIDIAssignmentTable globalCommandAssignments;
    MIDICodeSets globalCommandCodes;
    RealtimeSnapshot<ActivePair> activePair;
    std::array<std::atomic<InputObserver*>, numObserverSlots> observers {};

    mutable PriorityInheritingLock learnLock;
    LearnState learnState;
    std::atomic<bool> learning { false };

    std::atomic<bool> switchCommandWaiting { false };

    // The commands are filed in the tables above, so they go first.
    std::array<std::unique_ptr<GlobalMIDIListener>, numFixedGlobalListeners> fixedListeners;
    juce::OwnedArray<GlobalMIDIListener> songPartListeners;

    MidiBlockInputs blockInputs;

    // Guarded by the MIDI callback lock, under which MIDI input is dispatched.
    std::map<std::pair<juce::String, juce::uint32>, juce::Array<MIDINoteTrackerCallback*>> noteTrackers;

    JUCE_DECLARE_WEAK_REFERENCEABLE (MIDIControlListener)
    JUCE_DECLARE_NON_COPYABLE (MIDIControlListener)
};

//==============================================================================
/** One of the 39 global MIDI commands: stepping variations, rackspaces, songs and parts, the
    tuner, tap tempo, play/stop, panic, the master fader, direct access to a variation,
    capturing a song part's snapshot and jumping to song part 1 to 24. Its assignment lives
    in the listener's own table and in the settings. */
class MIDIControlListener::GlobalMIDIListener : public MIDIControlListenerCallback
{
public:
    enum Command
    {
        variationDown = 0, variationUp, tuner, tapTempo, playStop, panic, masterFader, directAccess,
        previousRackspace, nextRackspace, nextSong, previousSong, nextSongPart, previousSongPart,
        captureVariation, firstSongPart, lastSongPart = firstSongPart + 23
    };

    GlobalMIDIListener (MIDIControlListener& owner, int mappingIndex);
    ~GlobalMIDIListener() override;

    int getMappingIndex() const noexcept                    { return mappingIndex; }

    /** Performs the command. MIDI input thread. */
    void midiControllerChanged (float value) override;

    /** "Down", "Up", ... "Song Part 24"; "(Unknown)" for any other index. */
    juce::String getControlName() const override;

    /** "Direct Access" takes only controllers (or clearing); the others take anything. */
    void setMIDIAssignment (const juce::String& messageText, const juce::String& deviceName, int messageCode,
                            juce::uint64 rigControlUid, bool skipRegistration, MIDIAssignmentTable* table,
                            MIDICodeSets* codeSets, bool momentary) override;

    /** The level the master fader's full travel reaches. */
    static constexpr float masterFaderMaximum = 0.706f;

protected:
    MIDIAssignmentTable* getOwnAssignmentTable() const override { return &owner.globalCommandAssignments; }
    MIDICodeSets* getOwnCodeSets() const override               { return &owner.globalCommandCodes; }

private:
    void moveMasterFader (float value);
    void perform (MidiShowCommands& show);
    bool isSetlistMode() const;
    bool isSetlistAlwaysMidi() const;
    void switchToSetlistsIfAlwaysMidi() const;
    void stepVariationOrPart();
    void stepRackspaceOrSong();
    void stepSong();
    void stepSongPart();
    void selectSongPart();
    void captureSongPart();

    MIDIControlListener& owner;
    const int mappingIndex;

    JUCE_DECLARE_NON_COPYABLE (GlobalMIDIListener)
};

} // namespace vux
