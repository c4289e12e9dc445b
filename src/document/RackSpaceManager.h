#pragma once

#include "app/BasicTimer.h"
#include "document/PluginInstanceFactory.h"
#include "document/ProgramChangeMap.h"
#include "midi/MidiBlockShowServices.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <atomic>
#include <functional>
#include <optional>
#include <memory>

namespace vux
{

class AppSettings;
class BackgroundRackspace;
class Globals;
class OSCServer;
class Preset;
class RackSpace;
class ScriptBoundWidget;
class ScriptTransportListener;
class TransportNotificationQueue;
class VuxAudioDeviceManager;

/** The show: the ordered list of rackspaces, which of them is active, the program-change
    maps, the background rackspace, and the Vux file that holds it all (root `VUXRACK`).

    One manager exists; start-up builds it, hands it to what it makes, and the parts made
    from files, scripts and OSC find it as the process-wide manager. The list's own lock guards every read of its count and entries and is
    never held while a rackspace is worked on. Switching is serialised by the switch lock,
    which a switch only ever tries: a request that meets a running or pending switch is
    dropped.

    Document and list operations run on the message thread; the accessors of the list, the
    program-change lookups and the MIDI-side entry points on any thread.
*/
class RackSpaceManager : public juce::FileBasedDocument,
                         public juce::ChangeListener,
                         public MidiBlockShowServices
{
public:
    class RackSpacePlayHead;

    /** Built by createInstance() with the program's services, which outlive it. */
    RackSpaceManager (Globals& globals, AppSettings& settings, OSCServer& osc);
    ~RackSpaceManager() override;

    /** The process-wide manager, or null until start-up has built it. */
    static RackSpaceManager* getInstance() noexcept;

    /** Builds the process-wide manager once; later calls return the same one. */
    static RackSpaceManager& createInstance();

    static constexpr float currentFileVersion = 3.4f;

    /** The services the show was built with; what it builds is handed them. */
    Globals& getGlobals() const noexcept                      { return globals; }
    AppSettings& getSettings() const noexcept                 { return settings; }
    OSCServer& getOSCServer() const noexcept                  { return osc; }

    /** A boolean user setting; the fallback when there is no settings file. */
    bool boolSetting (const char* key, bool fallback) const;

    //==============================================================================
    // The list (any thread).
    int getNumRackSpaces() const;
    RackSpace* getRackSpace (int index) const;
    int indexOfRackSpace (const RackSpace* rackSpace) const;
    int getActiveIndex() const noexcept                       { return activeIndex.load(); }

    /** The active rackspace; with createIfNone and an empty list, a first one made now. */
    RackSpace* getCurrentRackSpace (bool createIfNone) const;

    /** The global rackspace, whose OSC addresses are served beside the current one's; null
        when there is none. The show itself keeps none in this version. */
    RackSpace* getGlobalRackSpace() const noexcept            { return globalRackSpace.load(); }
    void setGlobalRackSpace (RackSpace* rackSpace) noexcept   { globalRackSpace = rackSpace; }

    int findRackSpaceIndexByName (const juce::String& name) const;
    RackSpace* getRackSpaceByName (const juce::String& name) const;

    /** The widget of the named rackspace with the handle, for a script's ExternalWidget (the
        widget is null when the rackspace has none); false when no rackspace has the name.
        Any thread: the list stays still meanwhile. */
    bool findWidgetForScripts (const juce::String& rackSpaceName, const juce::String& handle, ScriptBoundWidget*& widget) const;
    RackSpace* getRackSpaceByUid (const juce::String& uid) const;
    juce::String makeUniqueRackSpaceName (const juce::String& name) const;

    //==============================================================================
    // List operations (message thread).
    int createNewRackSpace (bool dontSwitch);
    void removeRackSpace (int index);

    /** False, with the list untouched, when the switch lock stayed busy. */
    bool removeAllRackSpaces (bool quiet);
    void moveRackSpace (int from, int to, bool quiet);
    void importRackSpace (const juce::String& path);
    void newDocument();
    void hideAllRackSpaceWindows() {}

    /** Called by a rackspace's destructor while it is still in the list. */
    void rackSpaceDeleted (RackSpace* rackSpace, bool renumber);

    //==============================================================================
    // Switching.

    /** Message thread. True when carried out; false when dropped (another switch running
        or pending, no audio device) or the index names nothing. */
    bool switchToRackSpace (int index, int variation, bool captureCurrent, const Preset* snapshot = nullptr);

    /** Message thread. Deactivates the active rackspace at once and switches to the index as
        if none were active, so that a rackspace rebuilt in place starts afresh. False, with
        nothing deactivated, while another switch runs or is pending. */
    bool switchToRackSpaceAfresh (int index);

    /** Any thread: the switch is posted to the message thread, unless another switch is
        running or pending, in which case it is dropped (false). */
    bool requestSwitch (int index, int variation);

    /** Any thread: posts work that switches (a rackspace, variation, song or part) to the
        message thread, unless a switch is running or pending, in which case it is dropped
        (false). The work runs with the switch free again, so it may switch itself. */
    bool requestSwitchWork (std::function<void()> work);

    /** True while a requested switch waits for the message thread. Any thread. */
    bool isSwitchPending() const noexcept                     { return switchClaimed.load(); }

    void moveDown();
    void moveUp();

    /** Every rackspace follows the applied rig setup: its MIDI In blocks take their devices
        (and default names) from it, its widgets' assignments are filed anew. */
    void refreshAllNodeNames();

    /** Values outside -127..127 are ignored; the MIDI blocks of every rackspace are reset, so
        no note sounds on under the old transpose. */
    void setGlobalTranspose (int semitones, bool notify);

    /** All notes off on every rackspace's MIDI blocks; pressed again within 500 ms, the audio
        device is reset instead. */
    void panic();
    void panic (double nowMilliseconds);

    /** What a double panic calls; by default Globals::resetAudioDevice. */
    std::function<void()> resetAudioDevice;

    /** Resets the MIDI blocks of every rackspace (RackSpace::resetMidiNodes). */
    void resetAllMidiNodes();

    /** The interval within which a second panic resets the audio device. */
    static constexpr double panicDoublePressMilliseconds = 500.0;
    int getGlobalTranspose() const noexcept final             { return globalTranspose.load(); }

    /** Serialises switches; a switch only ever tries it, removals wait for it a while. */
    juce::CriticalSection& getSwitchLock() noexcept           { return switchLock; }

    /** How many times the removal operations try the switch lock, 50 ms apart. */
    int switchLockAttempts = 101;

    //==============================================================================
    // Program changes.
    void assignProgramChange (int rackSpace, int variation, int program, int bank, bool quiet);
    int getProgramChangeForVariation (int rackSpace, int variation) const;
    void clearProgramChanges (int rackSpace);

    /** Drops every program-change key of the show, announcing nothing. */
    void clearAllProgramChanges()                             { programChanges.clear(); }
    void moveVariation (RackSpace* rackSpace, int from, int to);

    /** A variation was deleted from the rackspace at this index. */
    void variationRemoved (int rackSpace, int variation);

    /** The rackspace at this index has chosen its current variation after a deletion: the
        song parts that named the deleted one take the current one, later ones move down. */
    void variationDeleted (int rackSpace, int variation);

    /** MIDI input thread. */
    void setBankMSB (int value) noexcept;
    void setBankLSB (int value) noexcept;
    int getBank() const noexcept                              { return bank.load(); }

    /** MIDI input or message thread; a found target is switched to through requestSwitch. */
    bool switchToProgramNumber (int program);
    bool isProgramChangeUsed (int program) const final;

    /** A program change received from MIDI, as the control listener hands it over (MIDI
        input thread): remembered, and switched to through switchToProgramNumber. */
    bool switchByProgramChange (int program)                  { lastProgramChange = program; return switchToProgramNumber (program); }
    int getLastProgramChange() const noexcept                 { return lastProgramChange.load(); }

    const ProgramChangeMap& getProgramChanges() const noexcept { return programChanges; }

    //==============================================================================
    // Tempo, time signature, transport and metronome (RackSpaceManagerTime.cpp).

    /** The play head every rackspace graph gives its plug-ins; it also holds the Ableton
        Link session (on and off, start/stop sync, peers). */
    RackSpacePlayHead& getPlayHead() const noexcept           { return *playHead; }

    /** Sets the show's tempo, which is also the tempo in force; tells the scripts, the OSC
        client and Link (held to 20..999 there). A tempo that is not a finite number above 0
        is refused with a log line (false). Any thread but the audio thread. */
    bool setTempo (double bpm);

    /** The show's time signature, also in force. A numerator outside 1..64 or a denominator
        that is not a power of two up to 64 is refused with a log line (false). */
    bool setTimeSignatureNumerator (int numerator);
    bool setTimeSignatureDenominator (int denominator);

    /** The tempo and signature in force (a rackspace's own while it is active). */
    double getTempo() const;
    int getTimeSigNumerator() const;
    int getTimeSigDenominator() const;

    /** The show's own tempo, which a rackspace with its own tempo leaves alone. */
    double getShowTempo() const;

    static bool isValidTempo (double bpm) noexcept;
    static bool isValidTimeSignature (int numerator, int denominator) noexcept;

    /** Puts the rackspace's own tempo and signature in force when it has them
        (resetTimeInfo), else the show's. Every switch calls it. Message thread. */
    void applyRackSpaceTimeInfo (int index);

    /** A start (true) or stop request from the user, a MIDI Start/Stop, OSC or Link: the
        active rackspace's script takes it when it wants to (unless bypassScript), else the
        transport starts or stops. Any thread but the audio thread. */
    void enablePlayhead (bool play, bool bypassScript);

    /** Starts or stops the transport at once, consulting no script. Any thread but the audio
        thread. A start while playing changes nothing; a stop resets the position and silences
        the metronome. */
    void applyPlayheadState (bool play);

    /** True while the transport plays or a start waits for the Link bar. */
    bool isPlayheadEnabled() const;

    /** Hands the tempo in force to Link (held to 20..999), whether or not Link is on. */
    void pushTempoToLink();

    /** The transport step, run by the background rackspace's graph before it renders each
        block: advances the position and reports a new beat to the metronome and the scripts.
        Audio thread; allocates, locks and logs nothing. */
    void beatCallback (int numSamples, double sampleRate) noexcept;

    /** Installs the handlers of the external MIDI clock (tempo, start and stop, ticks) into
        the device manager; while the clock is followed, every 24th tick (a quarter note) also
        calls onQuarterNote on the MIDI input thread. */
    void installMidiClockCallbacks (VuxAudioDeviceManager& devices, std::function<void()> onQuarterNote = {});

    /** One tick of the followed external MIDI clock (MIDI input thread); the ticks counted
        since the transport started, or 0 while the clock is not followed. */
    juce::int64 midiClockTick() noexcept;

    void setMetronomeActive (bool on);
    bool isMetronomeActive() const noexcept                   { return metronomeOn.load(); }

    //==============================================================================
    /** Replaces the background rackspace: the old one leaves the audio device before it is
        deleted, the new one reads the metronome settings and is activated. */
    void recreateBackgroundRackspace();
    BackgroundRackspace* getBackgroundRackspace() const noexcept { return backgroundRackspace.load(); }

    void setMidiOutputDeviceEnabled (const juce::String& deviceName, bool isEnabled);
    bool isMidiOutputDeviceEnabled (const juce::String& deviceName) const;

    /** True while a show or a rackspace file is being applied. */
    bool isLoading() const noexcept final                     { return loading.load(); }
    void setLoading (bool isLoadingNow) noexcept              { loading = isLoadingNow; }

    float getLoadedVersion() const noexcept                   { return loadedVersion; }
    void setLoadedVersion (float version) noexcept            { loadedVersion = version; }

    /** The active rackspace's syncClock: the external MIDI clock is followed while Link is
        off. Call with the audio callback lock held. */
    void setClockFollowing (bool syncClock);
    bool isClockFollowing() const;

    /** Makes a hosted plug-in: null when the user switched it off or it cannot be made.
        Reuses a pooled instance; creates new ones at the audio device's rate and block size
        (the stored set-up's without a device) and, with a device, falls back to the same
        plug-in among the maker's known ones, rewriting `description` to it. Message thread.
    */
    std::unique_ptr<juce::AudioPluginInstance> createPluginInstance (PluginDescription& description);

    /** Keeps an unloaded hosted plug-in for reuse. The audio thread may still run it until
        its graph's next rendering sequence: given the node it ran in, the pool hands it
        out only once no sequence holds that node. */
    void recycleProcessor (std::unique_ptr<juce::AudioPluginInstance> instance,
                           AudioProcessorGraph::Node::Ptr formerNode = nullptr);
    int getNumRecycledProcessors() const noexcept             { return instanceFactory.getPool().getNumInstances(); }

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    /** Sets the show's changed flag, telling its listeners only when it was not yet set. */
    void markChanged();

    /** The document's question before the show is closed (quit, open, new), asked also when
        only widgets moved: a move changes no flag, since a knob turned and turned back
        changes nothing a save writes, but a save stores the widgets' values. Message thread. */
    SaveResult saveIfNeededAndUserAgrees();

    //==============================================================================
    // The Vux document.
    juce::String getDocumentTitle() override;
    juce::Result loadDocument (const juce::File& file) override;
    juce::Result saveDocument (const juce::File& file) override;
    juce::File getLastDocumentOpened() override;
    void setLastDocumentOpened (const juce::File& file) override;
    /** The class library's proposal, in a folder that exists; its chooser opens with the
        keyboard in the file name field. */
    juce::File getSuggestedSaveAsFile (const juce::File& defaultFile) override;

    std::unique_ptr<juce::XmlElement> createXml (bool saveLegacy);

    /** Replaces the whole show; fails (leaving the show as it was) when the switch lock
        stays busy or applying throws. */
    juce::Result restoreFromXml (const juce::XmlElement& root, bool applyingChanges);

    /** The next save writes plug-in states uncompressed. */
    void setSaveLegacy (bool legacy) noexcept                 { saveLegacy = legacy; }

    /** The warning for a file of a newer version; empty for none. */
    static juce::String getNewerVersionWarning (float fileVersion);

    /** What the document asks of the user; tests answer instead. Defaults show the real
        boxes. */
    struct Prompts
    {
        std::function<void (const juce::String& title, const juce::String& text)> showWarning;
        std::function<bool (const juce::String& title, const juce::String& text)> askYesNo;
        bool showProgressWindow = true;
    };

    Prompts prompts;

    /** Milliseconds of message loop after each rackspace of a show is read (lets the
        progress window repaint and queued work run), run by the user interface's loop
        (app/Settling.h): a moment, so a show of hundreds of rackspaces opens as fast as its
        plug-ins do. Also the settle of a new show, and of each rackspace file dropped on
        the browser. */
    static constexpr int defaultSettleMilliseconds = 1;
    int settleMillisecondsPerRackSpace = defaultSettleMilliseconds;

    /** The same after a rackspace with a plug-in whose loading is delayed. */
    int settleMillisecondsWithDelayedLoading = 200;

    /** The loading progress of the show being read, 0 to 1. */
    double getLoadProgress() const noexcept                   { return loadProgress; }


    //==============================================================================
    // Predictive loading (message thread).
    void restartDynamicLoading();
    void updateDynamicLoading();
    double getDynamicLoadingProgress() const noexcept         { return dynamicLoadingProgress; }
    bool isDynamicLoadingTimerRunning() const                 { return dynamicLoadingTimer.isRunning(); }

    std::function<void (bool active, double progress)> dynamicLoadingProgressCallback;
    int restartDelay = 1000, afterLoadDelay = 500, afterUnloadDelay = 100;

    /** The rackspaces predictive loading keeps loaded around `centre` with M wanted. */
    static juce::Array<int> getNeighbourhood (int centre, int count, int maxRackSpaces);

private:
    class LoadingScope;
    class OSCMuteScope;

    /** A song part's snapshot, when given, supplies the widget values in place of the
        variation's. */
    bool performSwitch (int index, int variation, bool captureCurrent, const Preset* snapshot = nullptr);
    bool claimSwitch() noexcept;
    void releaseSwitch() noexcept;
    bool tryLockSwitchWithWait();

    /** The program-change key of a program number in the current bank. */
    std::optional<int> keyOfProgram (int program) const noexcept;
    void broadcast (const char* message) const;
    juce::PropertiesFile* userSettings() const noexcept;
    int intSetting (const char* key, int fallback) const;
    void deleteRackSpaceAt (int index);
    void destroyListedRackSpace (int index);
    void assignNextFreeProgramChange (int index);

    void applyShow (const juce::XmlElement& root, bool applyingChanges);
    void applyShowTime (const juce::XmlElement& root);
    void handleTransportEvent (int kind, int beat, RackSpace* rackSpace);
    void reportBeat (int beat, int barBeat) noexcept;

    /** A tempo from Link is not handed back to it: by the time it would arrive, a peer may
        have moved on, and the old tempo would undo its change. */
    bool applyTempo (double bpm, bool tellLink);
    void linkStartStopChanged (bool isPlaying);
    void releaseAudioThreadRackSpace (RackSpace* leaving);
    void publishAudioThreadRackSpace (RackSpace* rackSpace) noexcept;
    void askForVirtualChannels (int requiredInputs, int requiredOutputs);
    void dynamicLoadingTimerFired (double now);
    bool isDynamicLoadingOn() const;
    int getMaxLoadedRackSpaces() const;

    Globals& globals;
    AppSettings& settings;
    OSCServer& osc;

    mutable juce::CriticalSection listLock;
    juce::OwnedArray<RackSpace> rackSpaces;
    std::atomic<int> activeIndex { -1 };
    std::atomic<RackSpace*> globalRackSpace { nullptr };

    juce::CriticalSection switchLock;
    std::atomic<bool> switchClaimed { false };

    ProgramChangeMap programChanges;
    std::atomic<int> bank { 0 };
    std::atomic<int> lastProgramChange { -1 };
    std::atomic<int> globalTranspose { 0 };
    double lastPanicTime = 0.0;


    std::atomic<bool> loading { false };
    float loadedVersion = currentFileVersion;
    bool saveLegacy = false;
    double loadProgress = 0.0;
    bool showWasReplaced = false;

    BasicTimer<RackSpaceManager> dynamicLoadingTimer;
    double dynamicLoadingProgress = 1.0;

    juce::StringArray enabledMidiOutputs;
    PluginInstanceFactory instanceFactory;

    // The time of the show. The background rackspace is owned here (the pointer is atomic
    // because the audio thread and the Link thread reach it); the current rackspace as the
    // audio thread sees it changes only under the audio callback lock.
    std::unique_ptr<RackSpacePlayHead> playHead;
    std::unique_ptr<TransportNotificationQueue> transportNotifications;
    std::unique_ptr<ScriptTransportListener> scriptTransport;
    std::atomic<BackgroundRackspace*> backgroundRackspace { nullptr };
    std::atomic<RackSpace*> audioThreadRackSpace { nullptr };
    std::atomic<bool> metronomeOn { false };

    // The process-wide manager outlives everything, so it carries no leak detector.
    JUCE_DECLARE_NON_COPYABLE (RackSpaceManager)
};

} // namespace vux
