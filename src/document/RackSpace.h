#pragma once

#include "app/BasicTimer.h"
#include "midi/MIDIAssignmentTable.h"
#include "midi/MIDICodeSets.h"
#include "document/Preset.h"
#include "osc/OSCAddressHandler.h"
#include "engine/AudioProcessorGraph.h"
#include "plugins/PluginDescription.h"
#include "script/runtime/VXScriptManager.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <array>
#include <atomic>
#include <map>
#include <memory>

namespace vux
{

class InternalPlugin;
class PluginDescription;
class IOAudioProcessor;
class MIDIMessageReceiver;
class PluginParamListenerManager;
class FunctionGeneratorManager;
class AsyncCallback;
class BlockHost;
class Globals;
class OSCServer;
class RackSpaceManager;
class RackSpaceBlockHost;
class RackSpaceOSCManager;
class RackSpaceScriptAccess;
class RackSpaceWidgetGroups;
class ScriptRackSpace;
class ScriptPluginParameterListener;
class RackSpacePanel;
class VuxRackWidget;

/** One rackspace: a graph of plug-ins wired between the audio interface and MIDI, and the
    player that runs that graph in the audio device callback while the rackspace sounds.

    A new rackspace holds three blocks: the audio input block, the audio output block (always
    the first two nodes) and a MIDI In block listening to every MIDI input. Its graph is
    prepared once, when it is built; activating only registers the player with the audio
    device, and deactivating either removes it at once or fades the rackspace out and removes
    the player once the output has stayed silent for a while.

    A rackspace is also a document of its own, the ".rackspace" file, and the host of its
    script: the script reaches its blocks, widgets and generators by their handles, and the
    rackspace binds the script's callbacks to them and fires its own callbacks (activation,
    deactivation, variations, tempo, beats, the play head). And it is a table of OSC
    addresses: the command table, its widgets' and blocks' addresses and its script's OSC
    callbacks, which the OSC server serves while the rackspace is current.

    What the layers below see of it are objects the rackspace owns and hands out: what its
    built-in blocks see of it (getBlockHost) and what the script's built-in functions see of
    it (getScriptAccess).

    Everything here runs on the message thread unless said otherwise.
*/
class RackSpace : public juce::FileBasedDocument,
                  public OSCAddressHandler,
                  public VXScriptManager
{
public:
    class RackSpaceGraph;
    class RackSpaceProcessorPlayer;

    using Node = AudioProcessorGraph::Node;

    /** A rackspace made outside a show, of the services given, which outlive it. */
    RackSpace (const juce::String& name, Globals& globals, OSCServer& osc);

    /** A rackspace of the show given, which makes it and outlives it; it serves OSC through
        the show's server. */
    RackSpace (const juce::String& name, Globals& globals, RackSpaceManager& show);
    ~RackSpace() override;

    /** The services the rackspace was built with. */
    Globals& getGlobals() const noexcept    { return globals; }

    /** The show that made the rackspace; one made outside a show (a tuner, a test) finds
        the program's show, when there is one. */
    RackSpaceManager* getShow() const noexcept;

    /** Told on the message thread of each rackspace that is about to go, before any of
        its parts do. Windows of the layers above that edit a rackspace's parts close here,
        so that none of them outlives what it edits. */
    class DeletionListener
    {
    public:
        virtual ~DeletionListener() = default;
        virtual void rackSpaceAboutToBeDeleted (const juce::String& rackSpaceUid) = 0;

        /** A node of the rackspace is about to be removed (or replaced). */
        virtual void nodeAboutToBeRemoved (RackSpace&, juce::uint32 /*nodeId*/) {}
    };

    /** Numbers the widgets made from now on after the highest id a live widget holds, as a
        show that is cleared or loaded wants. */
    static void resetWidgetIdCounter();

    static void addDeletionListener (DeletionListener* listener);
    static void removeDeletionListener (DeletionListener* listener);

    //==============================================================================
    // Settings, stored with the rackspace.
    juce::String name;
    juce::String uid;
    float bpm = 120.0f;
    int timeNum = 4, timeDen = 4;
    bool resetTimeInfo = false;

    /** Follow an external MIDI clock while active. */
    bool syncClock = false;

    /** Let held notes ring on after a switch instead of fading. */
    bool usePatchPersist = false;

    /** Seconds over which a deactivated rackspace fades out. */
    float maxDeactivationTime = 2.5f;

    /** 1 fades out and waits for silence, 0 stops at once. */
    int deactivationMode = 1;
    int deactivationTimerInterval = 100;
    int silentTicksRequired = 5;

    /** Only the background rackspace runs the transport step. */
    bool drivesTransport = false;

    //==============================================================================
    /** Marks this rackspace and the show changed. */
    void changed() override;

    virtual bool isTunerRackspace() const      { return false; }
    virtual bool isBackgroundRackspace() const { return false; }
    juce::String getName() const override      { return name; }

    //==============================================================================
    /** Registers the player with the audio device (once) and cancels a running fade.
        Never prepares the graph again. */
    void activate();

    /** Removes the player at once (immediately, or in deactivation mode 0), or fades the
        input and output out and removes the player after silentTicksRequired consecutive
        checks find the output below 0.001. */
    void deactivate (bool immediately, bool stopScript);

    /** The silence check of a fading deactivation, run by the deactivation timer. */
    void deactivationTimerTick (double);

    /** Whether a fading deactivation still waits for silence. */
    bool isDeactivationTimerRunning() const       { return deactivationTimer.isRunning(); }

    /** Asks every built-in block whether it keeps sound going; run by deactivation and by
        the destructor. */
    void prepareForDeactivation();

    bool isActive() const noexcept                { return active; }
    bool isPlayerRegistered() const noexcept      { return playerRegistered; }
    bool isPatchPersistHolding() const noexcept   { return patchPersistHolding; }
    int getSilentTicksLeft() const noexcept       { return silentTicksLeft; }

    //==============================================================================
    /** Adds a processor as a node and takes ownership of it. Id 0 takes a new id; a node
        that has the given id is removed first, except the audio blocks, which are never
        replaced (the new node then takes a new id). The node is named after the processor,
        made unique. Null when the graph refuses the processor (which is then deleted). */
    Node* addNode (std::unique_ptr<juce::AudioProcessor> processor, juce::uint32 nodeId = 0);

    /** Removes a node with everything attached to it: its OSC addresses and connections. */
    bool removeNode (juce::uint32 nodeId);

    /** Removes every node but the audio input and output blocks. */
    void removeAllNodes();

    /** Names a node; a name another node has (ignoring letter case) gets " (n)" appended. */
    void setNodeName (juce::uint32 nodeId, const juce::String& nodeName);
    juce::uint32 findNodeIdByName (const juce::String& nodeName) const;
    juce::String getNodeDisplayName (juce::uint32 nodeId) const;

    /** Gives a node the handle by which scripts and OSC reach it, made unique with "_n".
        Handles become parts of OSC addresses, so only letters, digits and the underscore
        are accepted; any other handle is refused with a message and nothing changes. An
        empty handle takes the node's handle away. */
    juce::Result setNodeHandleName (juce::uint32 nodeId, const juce::String& handle);
    juce::String getNodeHandleName (juce::uint32 nodeId) const;

    /** The handle trimmed, with "_1", "_2" ... appended until neither a block nor a widget
        uses it (letter case ignored). */
    juce::String makeUniqueHandleName (const juce::String& proposed) const;
    juce::uint32 getNodeIdForHandleName (const juce::String& handle) const;

    /** ok for an empty handle and for letters, digits and underscores only. */
    static juce::Result checkHandleName (const juce::String& handle);

    /** Registers or removes the node's OSC addresses under its handle. A node without a
        handle gets no addresses until it is given one. */
    void setNodeOSCEnabled (juce::uint32 nodeId, bool enable);
    void setNodeScriptEnabled (juce::uint32 nodeId, bool enable);

    /** Renames MIDI In nodes that still carry their device's default name. */
    void updateMidiInNodeNames();

    /** Follows the applied rig setup: the MIDI In blocks take their devices and names from
        it, and the widgets file their MIDI assignments anew. */
    void followRigSetup();

    //==============================================================================
    // Plug-in nodes (RackSpacePluginNodes.cpp).

    /** The id every node operation returns on failure. */
    static constexpr juce::uint32 invalidNodeId = 0xffffffff;

    /** Creates the plug-in and adds it as a block; id 0 asks for a new id. Returns the
        block's id, or invalidNodeId when there is no description, the plug-in cannot be
        made (switched off, missing, failing) or the graph refuses it. */
    juce::uint32 addPluginFromDescription (const PluginDescription* description, juce::uint32 nodeId);

    /** True when both blocks exist and the graph accepted the connection. */
    bool addConnection (juce::uint32 sourceNodeId, int sourceChannel, juce::uint32 destNodeId, int destChannel);

    /** A copy of the block (state, layout, bypass, properties; no connections, no handle)
        under a new id and a unique name; invalidNodeId when it could not be made. */
    juce::uint32 duplicateNode (Node* node);

    /** Puts another plug-in in the block's place, keeping its id, properties, handle and the
        connections the new plug-in's channels allow. The new plug-in is made first: when it
        cannot be made, the old block stays as it was. A MIDI In block given a MIDI In
        description only changes its device (and the result is false). */
    bool replaceNode (juce::uint32 nodeId, const PluginDescription& description);

    /** Applies a bus layout to the block's processor and rewires it: audio connections are
        mapped through the buses to their new channels (MIDI ones stay), those that no longer
        fit are dropped. A layout the processor refuses leaves the one in force, and the
        connections with it. */
    void setNodeBusesLayout (Node* node, const juce::AudioProcessor::BusesLayout& layout);

    /** Bypass is suspension: a suspended block passes its inputs through. Message thread or
        script thread. */
    void setNodeBypassed (juce::uint32 nodeId, bool bypassed);

    bool isNodeScriptEnabled (juce::uint32 nodeId) const;
    bool isNodeOSCEnabled (juce::uint32 nodeId) const;

    /** True when the block is the placeholder of a missing or not yet loaded plug-in. */
    bool isPlaceholderNode (juce::uint32 nodeId) const;

    /** 0 other, 1 effect, 2 instrument or player, 3 MIDI, 4 gain/mixer/analysis, 5 audio
        input, 6 audio output, 7 global. */
    int getNodeCategory (juce::uint32 nodeId) const;

    /** Name, type and format of a plug-in block; "Unknown" for anything else. */
    juce::AttributedString getNodeTooltip (juce::uint32 nodeId) const;

    /** Every connection that starts or ends at the node, in the graph's order. */
    juce::Array<AudioProcessorGraph::Connection> getConnectionsOfNode (juce::uint32 nodeId) const;

    /** The node as a PROCESSOR element. */
    static std::unique_ptr<juce::XmlElement> createNodeXml (const Node& node, bool uncompressedState);

    /** Adds the node a PROCESSOR element describes (the plug-in, or a placeholder when it
        cannot be made or its loading is put off). Returns whether the known list asks for
        the plug-in's loading to be delayed. */
    bool createNodeFromXml (const juce::XmlElement& element, bool deferPluginLoading, bool assignNewId);

    //==============================================================================
    // MIDI block devices and clock following.

    /** Points a MIDI In or MIDI Out block at another device; a block still named after its
        old device takes the new device's name. */
    void setMidiNodeDevice (juce::uint32 nodeId, const juce::String& device);

    /** Every MIDI In block on `oldDevice` (letter case ignored) moves to `newDevice`. */
    void replaceMidiDeviceInNodes (const juce::String& oldDevice, const juce::String& newDevice);

    /** Every MIDI In block whose name begins with the prefix (letter case ignored). */
    void setMidiInDeviceForNodesNamed (const juce::String& namePrefix, const juce::String& device);

    /** Resets the MIDI In blocks (unless the graph is suspended) and the MIDI Out blocks:
        the panic command and a change of the global transpose. */
    void resetMidiNodes();

    /** Tells the MIDI Out blocks on that output whether it is there; Globals calls it (through
        the manager) before it closes an output and after it opened one. */
    void setMidiOutNodesAvailable (const juce::String& deviceName, bool available);

    /** Follow an external MIDI clock while active (and Ableton Link is off). */
    void setSyncClock (bool on);

    //==============================================================================
    RackSpaceGraph& getGraph() const noexcept             { return *graph; }
    RackSpaceProcessorPlayer& getPlayer() const noexcept  { return *player; }
    RackSpaceOSCManager& getOSCManager() const noexcept   { return *oscManager; }

    IOAudioProcessor* getAudioInput() const noexcept      { return audioInput; }
    IOAudioProcessor* getAudioOutput() const noexcept     { return audioOutput; }
    juce::uint32 getAudioInputNodeId() const noexcept     { return audioInputNodeId; }
    juce::uint32 getAudioOutputNodeId() const noexcept    { return audioOutputNodeId; }
    juce::uint32 getMidiInNodeId() const noexcept         { return midiInNodeId; }

    juce::OwnedArray<Preset>& getVariations() noexcept    { return variations; }
    const juce::OwnedArray<Preset>& getVariations() const noexcept { return variations; }
    int getCurrentVariation() const noexcept              { return currentVariation; }
    void setCurrentVariation (int index) noexcept         { currentVariation = index; }

    //==============================================================================
    // Variations. Selecting one moves every widget to its stored values.

    /** Does nothing without an open audio device. A valid index optionally stores the values
        of the variation being left, applies the snapshot (a song part's) or the variation,
        makes it current and announces it. An index outside the list only re-applies the
        current variation, and only with useLoadValues. */
    void selectVariation (int index, bool captureOld, bool useLoadValues, const Preset* snapshot = nullptr);

    /** Appends a variation holding the current values and selects it; the new index. */
    int addVariation (const juce::String& proposedName);

    /** Deletes a variation (-1: the current one) unless it is the last. Program changes of
        later variations move down with them, and the current variation stays the same one
        when an earlier variation goes. */
    bool deleteVariation (int index);

    void renameVariation (int index, const juce::String& newName);

    /** Trimmed, "Variation" when empty, and made unique (letter case counts) with " n". */
    juce::String makeUniqueVariationName (const juce::String& proposed) const;

    /** Whether a save would store other widget values in the current variation than it
        holds: outside setlist mode a save stores what the widgets show (see
        RackSpaceElement), in setlist mode the variations stay as they are. */
    bool hasWidgetValuesToStore() const;

    //==============================================================================
    // Delayed loading: hosted plug-ins replaced by placeholders that keep everything they
    // need to come back, and brought back later.
    enum LoadingState { loaded = 0, placeholdersWaiting = 1, loadingPlugins = 2, unloadingPlugins = 3 };

    /** Any thread. */
    int getLoadingState() const;
    void setLoadingState (int newState);

    /** Replaces every hosted plug-in by a placeholder; only on an inactive, loaded rackspace.
        Message thread. */
    void unloadPlugins();

    /** Brings the real plug-ins back. With async the work is posted (any thread; a request
        already pending is not doubled), else done now on the message thread. */
    void loadDelayedPlugins (bool async);

    //==============================================================================
    // The front panel and its widgets.

    /** The front panel, which owns the widgets. */
    RackSpacePanel& getPanel() const noexcept             { return *panel; }

    /** The widgets on the front panel, in panel order. */
    juce::Array<VuxRackWidget*> getPanelWidgets() const;

    /** The first widget in panel order with this handle (letter case counts), or null. */
    VuxRackWidget* getWidgetByHandle (const juce::String& handle) const;

    /** Widget groups: nothing for an empty name or a widget already in the group. Message
        thread. */
    void addWidgetToGroup (const juce::String& group, VuxRackWidget* widget);

    /** Removes the widget from the group; the group stays, empty if need be. */
    void removeWidgetFromGroup (const juce::String& group, VuxRackWidget* widget);

    /** The members of a group (an unknown group is created empty). Message thread. */
    juce::Array<VuxRackWidget*> getWidgetGroup (const juce::String& group);

    /** The members of a group, for any thread; false when the groups are being edited at
        this moment (the caller tries again on the message thread). */
    bool tryCopyWidgetGroup (const juce::String& group, juce::Array<VuxRackWidget*>& members) const;

    /** The listeners that bring parameter changes of the blocks to the widgets. */
    PluginParamListenerManager& getParamListenerManager() const noexcept { return *paramListeners; }

    /** The engine of the rackspace's script, which its callbacks are queued on. */
    RuntimeEngine& getScriptEngine() const noexcept { return const_cast<RackSpace&> (*this).getEngine(); }

    /** What the rackspace's built-in blocks see of it. */
    BlockHost& getBlockHost() noexcept;

    /** What the script's built-in functions see of the rackspace. */
    ScriptRackSpace& getScriptAccess() noexcept;

    //==============================================================================
    // The rackspace as script host (RackSpaceScriptHost.cpp). Message thread unless said
    // otherwise.

    /** Unloads the script, then compiles and starts it again; true when it compiled or there
        was nothing to compile. A failure is shown to the user ("Check script") only with
        showError. */
    bool compileScript (bool showError);

    /** After a panel edit that renamed or removed widgets: a rackspace with a script compiles
        and starts it again, so that its widget variables take the widgets that now carry their
        names. */
    void recompileScriptAfterPanelEdit();

    /** The callbacks the rackspace fires itself. */
    enum class ScriptCallback { activate, deactivate, variation, playHead, tempoChanged, beatChanged, beatChangedSynced };

    /** The callback's code address, -1 when the script has none. Any thread. */
    int getScriptCallbackAddress (ScriptCallback which) const noexcept;

    /** Queue the callback when the script has it; false when it has none or it was refused.
        Each copies the address once, so a recompile meanwhile never sends a call elsewhere.
        Any thread, beatChangedSync also the audio thread. */
    bool fireActivateCallback();
    bool fireDeactivateCallback();
    bool fireVariationCallback (int oldVariation, int newVariation);
    bool firePlayHeadCallback (bool play);
    bool fireTempoChangedCallback (double bpm);
    bool fireBeatChangedCallback (int beat);
    bool fireBeatChangedSyncCallback (int beat) noexcept;

    /** (handle, type code) of every block with a handle that scripts may use (13 MIDI In,
        14 MIDI Out, 15 any other block), then of every widget with a handle (17). */
    juce::Array<std::pair<juce::String, int>> getScriptEnabledNodeHandles() const;

    /** Binds the running script's MIDI callbacks of a block (and, once they exist, its
        parameter callbacks): after a handle or a script flag changed. */
    void bindScriptCallbacksOfNode (const juce::String& handle, juce::AudioProcessor* processor);

    /** Every widget's script callback address, from the running script (-1 when unbound). */
    void bindWidgetScriptCallbacks();

    /** One widget's script callback address: after its handle changed. */
    void bindWidgetScriptCallback (VuxRackWidget& widget);

    /** Every script-enabled block's parameter and MIDI callbacks, anew. */
    void bindScriptParameterListeners();

    /** The block's parameter changes no longer reach the script. */
    void removeScriptParameterListener (juce::AudioProcessor* processor);

    /** The listener handing the block's parameter changes to the script, or null. */
    ScriptPluginParameterListener* getScriptParameterListener (juce::AudioProcessor* processor) const;

    /** Takes a widget or block that goes out of the running script's variables. */
    void forgetScriptReferencesTo (const void* object);

    FunctionGeneratorManager& getFunctionGenerators() noexcept { return *functionGenerators; }

    // VXScriptManager
    juce::String registerSystemFunctions() override;
    void registerScriptListeners() override;
    void bindFunctionGeneratorCallbacks() override;
    void removeScriptListeners() override;
    void resolveCallbackAddresses() override;
    void clearCallbackAddresses() override;
    void scriptChanged() override;

    // ScriptEngineOwner
    bool isRackspaceHost() const override { return true; }
    bool findBlockForScript (const juce::String& handle, BlockForScript& block) override;
    void* findWidgetForScript (const juce::String& handle) override;
    FunctionGeneratorManager* getFunctionGeneratorManager() override { return functionGenerators.get(); }
    ScriptRackSpace* getScriptRackSpace() override;

    //==============================================================================
    // OSC.

    /** Registers the command table: the song commands, then the rackspace commands. Run
        once, by the constructor. */
    void setupOSCSupport();
    void setupOSCSupportForSongs();

    /** Registers a receive-thread entry for every "OscMessageReceived$" callback of the
        program loaded in the script engine, under a new owner id, replacing the group of
        the previous program. Run after every successful compile (and by the constructor,
        where it only clears the group). */
    void InitializeOSCScriptCallbackListeners();

    /** Removes the script's OSC entries (the script is unloaded); what they shadowed
        answers again. */
    void removeScriptOSCCallbacks();

    /** The owner id of the script's OSC entries, -1 when there are none. */
    int getScriptOSCOwnerId() const noexcept              { return scriptOSCOwnerId; }

    /** The learned MIDI assignments of the widgets, handed to the MIDI control listener while
        the rackspace is active. */
    MIDIAssignmentTable& getMidiAssignments() noexcept    { return midiAssignments; }
    MIDICodeSets& getMidiCodeSets() noexcept              { return midiCodeSets; }

    //==============================================================================
    /** The rackspace's element: attributes, blocks, connections and variations. */
    std::unique_ptr<juce::XmlElement> createXml (bool uncompressedState);

    /** Rebuilds the rackspace from an element; see RackSpaceElement. */
    void restoreFromXml (const juce::XmlElement& element, int& requiredInputs, int& requiredOutputs,
                         bool keepOwnUid, bool deferPluginLoading, bool ignoreProgramChanges);

    /** Whether the last restoreFromXml() made a plug-in whose loading the known list asks
        to delay: a show's reader then gives it longer to settle. */
    bool restoredDelayedLoadingPlugin = false;

    //==============================================================================
    juce::String getDocumentTitle() override;
    juce::Result loadDocument (const juce::File& file) override;
    juce::Result saveDocument (const juce::File& file) override;
    juce::File getLastDocumentOpened() override;
    void setLastDocumentOpened (const juce::File& file) override;
    /** The class library's proposal, in a folder that exists; its chooser opens with the
        keyboard in the file name field. */
    juce::File getSuggestedSaveAsFile (const juce::File& defaultFile) override;

    /** The warning shown before a file of a newer version is loaded; empty for none. */
    static juce::String getNewerVersionWarning (float fileVersion);

    /** Shows the warning of a newer file; tests replace it. */
    std::function<void (const juce::String& warning)> showNewerVersionWarning;

protected:
    /** A rackspace that is not part of the show (the background rackspace) never marks the
        show changed and never decides the clock following. */
    RackSpace (const juce::String& name, Globals& globals, OSCServer& osc, bool isPartOfShow);
    RackSpace (const juce::String& name, Globals& globals, RackSpaceManager& show, bool isPartOfShow);

    void broadcast (const char* message) const;

private:
    RackSpace (const juce::String& name, Globals& globals, RackSpaceManager* show, OSCServer& osc, bool isPartOfShow);

    void restoreConnections (const juce::Array<AudioProcessorGraph::Connection>& connections);
    void applyBusesLayout (Node& node, juce::AudioProcessor& processor, const juce::AudioProcessor::BusesLayout& layout);

    void configureGraph();
    void addStandardBlocks();
    void removeNodeAttachments (juce::uint32 nodeId);
    void registerNodeOSC (Node& node, const juce::String& newHandle, const juce::String& oldHandle);
    void disableOSC (const juce::String& handle);
    void addPlayer();
    void removePlayer();
    void stopPlaying();
    template <typename Run>
    bool fireScriptCallback (ScriptCallback which, Run&& run);
    bool isManagerLoading() const;
    bool removeNode (juce::uint32 nodeId, bool forgetScriptReferences);
    void rebindNodeToScript (Node& node);

    /** The listener stops serving this rackspace's assignments (when it served them). */
    void releaseMidiAssignments();

    template <typename Callback>
    void forEachInternalPlugin (Callback&& callback) const;

    const std::unique_ptr<RackSpaceBlockHost> blockHost;
    const std::unique_ptr<RackSpaceScriptAccess> scriptAccess;

    // Outlives the panel: its widgets leave their groups as they go.
    const std::unique_ptr<RackSpaceWidgetGroups> widgetGroups;

    Globals& globals;
    RackSpaceManager* const show = nullptr;
    juce::AudioDeviceManager& deviceManager;

    bool active = false;
    bool playerRegistered = false;
    bool patchPersistHolding = false;
    int silentTicksLeft = 0;
    BasicTimer<RackSpace> deactivationTimer;
    int scriptOSCOwnerId = -1;

    void swapBlock (juce::uint32 nodeId, bool asPlaceholder);

    mutable juce::CriticalSection loadingStateLock;
    int loadingState = loaded;
    juce::OwnedArray<Preset> variations;
    int currentVariation = 0;

    // The widgets' assignments: they outlive the panel, whose widgets leave them as they go.
    MIDIAssignmentTable midiAssignments;
    MIDICodeSets midiCodeSets;

    std::unique_ptr<RackSpaceOSCManager> oscManager;
    std::unique_ptr<FunctionGeneratorManager> functionGenerators;
    std::array<std::atomic<int>, 7> scriptCallbackAddresses;
    std::unique_ptr<RackSpaceGraph> graph;

    // After the graph: each leaves its processor before the processors go.
    std::map<juce::AudioProcessor*, std::unique_ptr<ScriptPluginParameterListener>> scriptParameterListeners;
    std::unique_ptr<RackSpaceProcessorPlayer> player;
    std::unique_ptr<PluginParamListenerManager> paramListeners;
    std::unique_ptr<RackSpacePanel> panel;

    juce::uint32 midiInNodeId = 0, audioInputNodeId = 0, audioOutputNodeId = 0;
    IOAudioProcessor* audioInput = nullptr;
    IOAudioProcessor* audioOutput = nullptr;

    // False for the background rackspace: its edits never concern the show.
    const bool partOfShow;

    // Last, so that it goes first: no posted load reaches a rackspace being taken apart.
    const std::unique_ptr<AsyncCallback> delayedLoading;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RackSpace)
};

} // namespace vux
