/*
 * Runs one rackspace: a graph of audio and MIDI blocks, the panel of widgets that controls them,
 * the variations that store widget values, and the script and OSC access to all of these. An audio
 * callback player drives the graph; activate() registers it, and deactivate() either removes it at
 * once or leaves it running until a timer has seen the output fall silent. Blocks enter and leave
 * through addNode and removeNode, which keep names, parameter listeners, panel, OSC and script in
 * step with the graph. Plug-ins can be swapped for placeholders while the rackspace is idle and
 * loaded again later under the same node ids. Edits go through changed(), which also marks the
 * show when the rackspace belongs to one.
 */
#include "document/RackSpace.h"

#include "app/AsyncCallback.h"
#include "app/FileChoosers.h"
#include "app/Globals.h"
#include "app/GuardedXmlReader.h"
#include "app/NotificationNames.h"
#include "midi/MIDIControlListener.h"
#include "osc/OSCArguments.h"
#include "osc/OSCServer.h"
#include "document/PluginParamListenerManager.h"
#include "document/RackSpaceBlockHost.h"
#include "document/RackSpaceCommandTable.h"
#include "document/RackSpaceOSCManager.h"
#include "document/RackSpaceElement.h"
#include "document/RackSpaceGraph.h"
#include "document/RackSpaceManager.h"
#include "document/RackSpacePanel.h"
#include "document/RackSpacePlayHead.h"
#include "document/RackSpaceProcessorPlayer.h"
#include "document/RackSpaceScriptAccess.h"
#include "document/RackSpaceWidgetGroups.h"
#include "internal/audio/ChameleonAudioProcessor.h"
#include "internal/audio/InternalPlugin.h"
#include "internal/audio/IOAudioProcessor.h"
#include "internal/midi/MIDIMessageReceiver.h"
#include "app/Settling.h"
#include "script/runtime/FunctionGeneratorManager.h"
#include "script/runtime/RuntimeEngine.h"
#include "script/runtime/ScriptPluginParameterListener.h"
#include "widgets/VuxRackWidget.h"
#include "plugins/PluginDescription.h"
#include "app/NumberText.h"
#include "app/SafeFileName.h"
#include "app/FileReplacement.h"

namespace vux
{

namespace
{
// An output peak below this counts as silence when a fading rackspace waits to be stopped. On a
// linear scale 0.001 is -60 dB.
constexpr float silenceThreshold = 0.001f;

// Tests ASCII ranges by hand, so accented and other non-ASCII letters are refused, which a general
// "is letter" test would let through.
bool isHandleCharacter (juce::juce_wchar c) noexcept
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Message thread only, like every rackspace's life.
juce::Array<RackSpace::DeletionListener*>& deletionListeners()
{
    // A function-local static is built on first use, so a listener can register without depending
    // on the order in which other static objects are set up.
    static juce::Array<RackSpace::DeletionListener*> listeners;
    return listeners;
}

// Called by the destructor while the script, the panel and the graph still exist, so a listener
// can let go of what it holds before they are taken apart.
void tellDeletionListeners (const juce::String& rackSpaceUid)
{
    // A copy: a listener may leave while it is told.
    const auto listeners = deletionListeners();

    for (auto* listener : listeners)
        listener->rackSpaceAboutToBeDeleted (rackSpaceUid);
}
} // namespace

void RackSpace::addDeletionListener (DeletionListener* listener)
{
    // Adding a listener twice leaves one entry, so it is told once per event and one removal is
    // enough.
    deletionListeners().addIfNotAlreadyThere (listener);
}

void RackSpace::removeDeletionListener (DeletionListener* listener)
{
    deletionListeners().removeAllInstancesOf (listener);
}

//==============================================================================
RackSpace::RackSpace (const juce::String& rackSpaceName, Globals& globalsToUse, OSCServer& oscToUse)
    : RackSpace (rackSpaceName, globalsToUse, nullptr, oscToUse, true) {}

// This form and the other one that takes a show use the show's own OSC server; the forms without a
// show are handed a server and leave the show pointer null, which makes getShow() fall back on the
// global manager.
RackSpace::RackSpace (const juce::String& rackSpaceName, Globals& globalsToUse, RackSpaceManager& showToUse)
    : RackSpace (rackSpaceName, globalsToUse, &showToUse, showToUse.getOSCServer(), true) {}

RackSpace::RackSpace (const juce::String& rackSpaceName, Globals& globalsToUse, OSCServer& oscToUse, bool isPartOfShow)
    : RackSpace (rackSpaceName, globalsToUse, nullptr, oscToUse, isPartOfShow) {}

RackSpace::RackSpace (const juce::String& rackSpaceName, Globals& globalsToUse, RackSpaceManager& showToUse, bool isPartOfShow)
    : RackSpace (rackSpaceName, globalsToUse, &showToUse, showToUse.getOSCServer(), isPartOfShow) {}

// The other constructors end here. The body builds its parts in the order they need one another:
// the graph before the player that is made from it, both before configureGraph(), and the
// parameter listeners before the first blocks are added, so that addNode can report those blocks
// to them.
RackSpace::RackSpace (const juce::String& rackSpaceName, Globals& globalsToUse, RackSpaceManager* showToUse,
                      OSCServer& oscServer, bool isPartOfShow)
    : juce::FileBasedDocument (".rackspace", "*.rackspace", "Load a Rackspace", "Save a Rackspace"),
      name (rackSpaceName),
      uid (juce::Uuid().toString()),
      blockHost (std::make_unique<RackSpaceBlockHost> (*this)),
      scriptAccess (std::make_unique<RackSpaceScriptAccess> (*this)),
      widgetGroups (std::make_unique<RackSpaceWidgetGroups>()),
      globals (globalsToUse),
      show (showToUse),
      deviceManager (globals.getAudioDeviceManager()),
      partOfShow (isPartOfShow),
      delayedLoading (std::make_unique<AsyncCallback> ([this] { loadDelayedPlugins (false); }))
{
    oscManager = std::make_unique<RackSpaceOSCManager> (*this, oscServer);
    oscServer.applySettings();
    functionGenerators = std::make_unique<FunctionGeneratorManager> (getEngine());
    clearCallbackAddresses();
    graph = std::make_unique<RackSpaceGraph> (*this);
    player = std::make_unique<RackSpaceProcessorPlayer> (*graph);
    paramListeners = std::make_unique<PluginParamListenerManager> (*this);

    // The graph must have its sample rate and block size before the standard blocks come, because
    // the MIDI In block is prepared with the graph's values. The panel is made after them, which
    // is why addNode has to cope with a null panel.
    configureGraph();
    addStandardBlocks();
    panel = RackSpacePanel::create (*this);

    // There is at least one variation from the start, and deleteVariation refuses to remove the
    // last one, so currentVariation has something to point at.
    variations.add (new Preset (this, "Default"));
    currentVariation = 0;

    setupOSCSupport();
    InitializeOSCScriptCallbackListeners();

    // A new rackspace starts unchanged, though making it has changed the show.
    setChangedFlag (false);
}

RackSpaceManager* RackSpace::getShow() const noexcept
{
    // The show passed at construction wins over the global manager. Either may be absent, so
    // callers test the result for null before using it.
    return show != nullptr ? show : RackSpaceManager::getInstance();
}

RackSpace::~RackSpace()
{
    // First of all: no OSC handler may reach into what goes below.
    closeOSCHandlers();
    // A tick that came later would call stopPlaying() on the blocks and the player that are about
    // to be destroyed.
    deactivationTimer.stop();
    tellDeletionListeners (uid);

    // The script goes before anything it may reach: its running callback is waited for, and
    // its objects, generators and bindings are released while the blocks and widgets exist.
    UnloadScript();

    // The widgets go first: they take themselves out of the variations, the groups and the
    // parameter listeners, which all still exist.
    panel->removeAll();
    // With the panel gone, prepareForDeactivation() and removeNodeAttachments() further down rely
    // on their null checks to pass it over.
    panel.reset();
    paramListeners.reset();
    // The MIDI control listener may still hold pointers to this object's assignments, which end
    // with it.
    releaseMidiAssignments();

    if (auto* m = getShow())
        m->rackSpaceDeleted (this, true);

    removeAllChangeListeners();
    prepareForDeactivation();

    // From here on the audio thread processes nothing of this rackspace; once the player is
    // removed it is not called again, so it and the graph can go.
    graph->suspendProcessing (true);

    // removeNode() sets audioInput to null when that block is removed, hence the check.
    if (audioInput != nullptr)
        audioInput->suspendProcessing (true);

    removePlayer();
    player->setProcessor (nullptr);
    player.reset();

    // This leaves the audio input and output in place, so they are removed by id afterwards. The
    // graph and the OSC manager must still exist here, because removing a block looks up its
    // handle in the graph and unregisters that handle with the OSC manager.
    removeAllNodes();
    removeNode (audioInputNodeId);
    removeNode (audioOutputNodeId);

    graph.reset();
    functionGenerators.reset();
    oscManager.reset();
}

void RackSpace::configureGraph()
{
    auto* device = deviceManager.getCurrentAudioDevice();
    // The player is set up for the device first and receives the graph only in the last step
    // below, once the graph has its channel counts, rate, block size and play head.
    player->prepareForDevice (device);

    // Without a device the graph is prepared with default values; the player takes the real
    // ones when a device first starts it.
    const auto inputs = device != nullptr ? device->getInputChannelNames().size() : globals.getNumInputChannels();
    const auto outputs = device != nullptr ? device->getOutputChannelNames().size() : globals.getNumOutputChannels();
    const auto sampleRate = device != nullptr ? device->getCurrentSampleRate() : 44100.0;
    const auto blockSize = device != nullptr ? device->getCurrentBufferSizeSamples() : 512;

    // With a device open these are its own figures. Without one the channel counts come from the
    // global settings, at 44100 Hz and blocks of 512 samples.
    graph->setPlayConfigDetails (inputs, outputs, sampleRate, blockSize);
    graph->prepareToPlay (sampleRate, blockSize);

    if (auto* m = getShow())
        graph->setPlayHead (&m->getPlayHead());

    player->setProcessor (graph.get());
}

void RackSpace::addStandardBlocks()
{
    // The audio input and output are added before any other block; the loops in removeAllNodes,
    // unloadPlugins and loadDelayedPlugins start at index 2 to pass over the first two nodes. The
    // raw pointer is taken before the move because the graph owns the block from then on.
    auto input = std::make_unique<IOAudioProcessor> (IOAudioProcessor::inputBlock, graph.get(), globals);
    audioInput = input.get();
    audioInputNodeId = addNode (std::move (input))->nodeId;

    auto output = std::make_unique<IOAudioProcessor> (IOAudioProcessor::outputBlock, graph.get(), globals);
    audioOutput = output.get();
    audioOutputNodeId = addNode (std::move (output))->nodeId;

    auto midiIn = std::make_unique<MIDIMessageReceiver> ("OMNI", globals);
    auto* receiver = midiIn.get();
    receiver->prepareToPlay (graph->getSampleRate(), graph->getBlockSize());
    midiInNodeId = addNode (std::move (midiIn))->nodeId;

    // Only the show's current rackspace connects its MIDI input at this point. A rackspace built
    // in the background would otherwise start receiving while another one is being played.
    if (auto* m = getShow(); m != nullptr && m->getCurrentRackSpace (false) == this)
        receiver->connectMidiInput();

    changed();

    audioOutput->setGain (-1, 1.0f);
    changed();
}

//==============================================================================
void RackSpace::changed()
{
    // Marks this document first and then the show, which stores the rackspace as part of itself. A
    // rackspace that is not part of a show marks nothing but itself, even when a global manager
    // exists.
    juce::FileBasedDocument::changed();

    if (auto* m = getShow(); m != nullptr && partOfShow)
        m->markChanged();
}

// Visits the blocks whose processor is an InternalPlugin; hosted plug-ins and other processors
// fail the cast and are skipped. The walk goes by index, so the callback must not add or remove
// nodes.
template <typename Callback>
void RackSpace::forEachInternalPlugin (Callback&& callback) const
{
    for (int i = 0; i < graph->getNumNodes(); ++i)
        if (auto* plugin = dynamic_cast<InternalPlugin*> (graph->getNode (i)->getProcessor()))
            callback (*plugin);
}

//==============================================================================
void RackSpace::addPlayer()
{
    // A player still registered from a fade-out stays; asking the device manager again would
    // take the audio callback's lock for nothing.
    if (playerRegistered)
        return;

    deviceManager.addAudioCallback (player.get());
    playerRegistered = true;
}

void RackSpace::removePlayer()
{
    // Takes the device's callback lock: once it returns the audio thread no longer runs
    // this player.
    deviceManager.removeAudioCallback (player.get());
    playerRegistered = false;
}

void RackSpace::stopPlaying()
{
    // The blocks and the graph are suspended before the player is removed, and the internal
    // plug-ins hear of the deactivation last, when the audio thread no longer runs them.
    audioOutput->suspendProcessing (true);
    audioInput->suspendProcessing (true);
    graph->suspendProcessing (true);
    removePlayer();
    forEachInternalPlugin ([] (InternalPlugin& plugin) { plugin.rackspaceDeactivated(); });
}

void RackSpace::activate()
{
    // If this rackspace is still fading out, the pending timer would otherwise stop it again
    // shortly after it was switched back on.
    deactivationTimer.stop();
    forEachInternalPlugin ([] (InternalPlugin& plugin) { plugin.rackspaceActivating(); });

    // A rackspace switched back to while it fades out is still being played: its player
    // holds the graph's lock for every block, so the lock is taken only to lift a suspension.
    if (graph->isSuspended())
        graph->suspendProcessing (false);

    // Both ends of the graph may be part way through a fade from the last deactivation; without
    // this they would go on fading although the rackspace is active again.
    audioOutput->cancelFadeOut();
    audioInput->cancelFadeOut();
    addPlayer();

    // The background rackspace is always active beside the one that decides. The play head
    // takes the audio callback's lock itself, and only when the clock setting changes.
    if (auto* m = getShow(); m != nullptr && partOfShow)
        m->setClockFollowing (syncClock);

    // The ids are collected in the loop and sent to the panel in one call afterwards, once every
    // internal plug-in has been told that it is active.
    juce::Array<juce::uint32> resendingBlocks;

    for (int i = 0; i < graph->getNumNodes(); ++i)
        if (auto* plugin = dynamic_cast<InternalPlugin*> (graph->getNode (i)->getProcessor()))
        {
            plugin->rackspaceActivated();

            if (plugin->resendWidgetsOnActivation)
                resendingBlocks.add (graph->getNode (i)->nodeId);
        }

    if (! resendingBlocks.isEmpty())
        panel->resendWidgetsOfNodes (resendingBlocks);

    // The background rackspace plays beside the foreground one, so it must not take over the
    // single set of active MIDI assignments.
    if (! isBackgroundRackspace())
        globals.getMidiControlListener().setActiveRackSpaceAssignments (&midiAssignments, &midiCodeSets);

    // Activation can be started from a thread other than the message thread; the listener list and
    // the widgets touched below need the message manager held. On the message thread itself the
    // lock is granted at once.
    const juce::MessageManagerLock messageManagerLock;

    if (auto* m = getShow(); m != nullptr && partOfShow)
        addChangeListener (m);

    panel->activateWidgets();
    // Set before the check below because loadDelayedPlugins() reads it: if the plug-ins are still
    // to come, that method sees an active rackspace and fires the activate callback itself.
    active = true;

    // While a show is read its scripts start once it is whole; a rackspace whose plug-ins
    // are still coming starts its script when they are there.
    if (! isManagerLoading() && getLoadingState() == loaded)
        fireActivateCallback();
}

bool RackSpace::isManagerLoading() const
{
    auto* m = getShow();
    return m != nullptr && m->isLoading();
}

void RackSpace::deactivate (bool immediately, bool stopScript)
{
    active = false;

    if (stopScript)
        UnloadScript();

    // The counterpart of activate(), which fires no callback while the show is being read.
    if (! isManagerLoading())
    {
        functionGenerators->requestTimerStop();
        fireDeactivateCallback();
    }

    if (! isBackgroundRackspace())
        releaseMidiAssignments();

    const juce::MessageManagerLock messageManagerLock;
    removeAllChangeListeners();

    // The variation keeps what the user last set; in setlist mode the song parts put values
    // on the widgets that are no one's edit, so the variation stays as stored.
    // What it stores anew is an edit the show must still save (or ask about at quit), now
    // that the widgets no longer differ from it.
    if (! globals.isSetlistMode() && juce::isPositiveAndBelow (currentVariation, variations.size()))
    {
        // Must be asked before the capture. Afterwards the variation holds exactly what the
        // widgets show, and the difference that makes this an edit can no longer be seen.
        const auto edited = hasWidgetValuesToStore();
        variations[currentVariation]->captureWidgetValues();

        if (edited)
            changed();
    }

    panel->deactivateWidgets();
    prepareForDeactivation();

    // Mode 0, or a caller that cannot wait, cuts the sound here. In the other case the player
    // stays registered and the timer decides when to remove it.
    if (deactivationMode == 0 || immediately)
    {
        deactivationTimer.stop();
        stopPlaying();
        return;
    }

    // When patch persist is on and an internal plug-in has reported that it is still holding, no
    // fade is started. The sound then ends by itself, and the timer waits for that silence.
    if (! (usePatchPersist && patchPersistHolding))
    {
        audioInput->startFadeOut (maxDeactivationTime);
        audioOutput->startFadeOut (maxDeactivationTime);
    }

    silentTicksLeft = silentTicksRequired;
    deactivationTimer.start (this, &RackSpace::deactivationTimerTick, deactivationTimerInterval);
}

void RackSpace::deactivationTimerTick (double)
{
    // One loud tick starts the count afresh, so a short gap between two notes or echoes does not
    // end the rackspace early.
    if (audioOutput->getSmoothedOutputPeak() >= silenceThreshold)
    {
        silentTicksLeft = silentTicksRequired;
        return;
    }

    // The old value is compared and then lowered. If three ticks were required, the count would go
    // 3, 2, 1: the first two silent ticks return here and the third one in a row falls through and
    // stops the player.
    if (silentTicksLeft-- > 1)
        return;

    deactivationTimer.stop();
    stopPlaying();
}

void RackSpace::prepareForDeactivation()
{
    // Cleared first, then set if at least one internal plug-in answers that it is holding; one
    // such plug-in is enough to keep deactivate() from starting the fade.
    patchPersistHolding = false;

    forEachInternalPlugin ([this] (InternalPlugin& plugin)
    {
        if (plugin.rackspaceDeactivating (usePatchPersist))
            patchPersistHolding = true;
    });

    // The destructor calls this after the panel has been destroyed.
    if (panel != nullptr)
        panel->resetMIDIPickup();

    // A widget that takes its load value on activation has that value in whichever variation
    // is chosen next, and the show stores it so.
    for (auto* variation : variations)
        variation->resetToLoadValuesOnActivation();
}

//==============================================================================
RackSpace::Node* RackSpace::addNode (std::unique_ptr<juce::AudioProcessor> processor, juce::uint32 nodeId)
{
    // The audio blocks are part of the rackspace; a node that asks for one of their ids (a
    // damaged file, say) gets a new id instead of replacing them.
    if (nodeId == audioInputNodeId || nodeId == audioOutputNodeId)
        nodeId = 0;

    // Adding a block under an id that is in use replaces the block there. The old one goes through
    // the full removal, so its OSC addresses, listeners and script references go with it. An id of
    // 0 leaves the choice to the graph.
    if (nodeId != 0)
        removeNode (nodeId);

    // Kept because the unique_ptr is empty after the move, while the processor's name is still
    // needed below.
    auto* processorName = processor.get();
    auto* node = graph->addNode (std::move (processor), nodeId);

    if (node == nullptr)
        return nullptr;

    // Goes through setNodeName, so a second block of the same kind gets a numbered name.
    setNodeName (node->nodeId, getProcessorName (*processorName));

    if (auto* plugin = dynamic_cast<InternalPlugin*> (node->getProcessor()))
        plugin->setRackSpace (blockHost.get());

    if (paramListeners != nullptr)
        paramListeners->nodeAdded (node->nodeId);

    // The panel hears of the block last, when it has its name, its link to the rackspace and its
    // parameter listeners. It is null while the constructor adds the standard blocks.
    if (panel != nullptr)
        panel->blockChanged (node->nodeId, false);

    changed();
    return node;
}

bool RackSpace::removeNode (juce::uint32 nodeId)
{
    return removeNode (nodeId, true);
}

// Passing false for forgetScriptReferences is for swapBlock(), which points the script's variables
// at the replacement afterwards; an ordinary removal makes the script forget the block.
bool RackSpace::removeNode (juce::uint32 nodeId, bool forgetScriptReferences)
{
    auto* node = graph->getNodeForId (nodeId);

    if (node == nullptr)
        return false;

    // A copy: a listener may leave while it is told.
    for (auto* listener : juce::Array<DeletionListener*> (deletionListeners()))
        listener->nodeAboutToBeRemoved (*this, nodeId);

    // The handle is built from the node, so this has to happen while the node still exists.
    if (forgetScriptReferences)
        forgetScriptReferencesTo (ScriptBlockHandle (*node).toScriptValue());

    removeScriptParameterListener (node->getProcessor());
    // Comes before the removal from the graph, because the handle name whose OSC addresses must be
    // dropped is stored in the node's properties and found by id.
    removeNodeAttachments (nodeId);

    if (! graph->removeNode (nodeId))
        return false;

    // The node itself lives on until the audio thread has left the rendering sequence that
    // runs it; only this rackspace's pointers to it go now.
    if (nodeId == audioInputNodeId)
    {
        audioInput = nullptr;
        audioInputNodeId = 0;
    }
    else if (nodeId == audioOutputNodeId)
    {
        audioOutput = nullptr;
        audioOutputNodeId = 0;
    }
    else if (nodeId == midiInNodeId)
    {
        midiInNodeId = 0;
    }

    changed();
    return true;
}

void RackSpace::removeNodeAttachments (juce::uint32 nodeId)
{
    disableOSC (getNodeHandleName (nodeId));

    // Nothing may reach the block's processor once it goes.
    if (panel != nullptr)
        panel->blockChanged (nodeId, true);

    if (paramListeners != nullptr)
        paramListeners->nodeRemoved (nodeId);
}

void RackSpace::removeAllNodes()
{
    // Runs from the end so that a removal does not shift the nodes still to be visited. The ids
    // are compared as well, so the audio blocks survive whatever their position.
    for (auto i = graph->getNumNodes(); --i >= 2;)
    {
        const auto id = graph->getNode (i)->nodeId;

        if (id != audioInputNodeId && id != audioOutputNodeId)
            removeNode (id);
    }

    changed();
}

//==============================================================================
void RackSpace::setNodeName (juce::uint32 nodeId, const juce::String& nodeName)
{
    auto* node = graph->getNodeForId (nodeId);

    if (node == nullptr)
        return;

    auto candidate = nodeName;

    // Tries the plain name first, then numbers it. If "Reverb" and "Reverb (1)" are taken, the
    // block becomes "Reverb (2)". The comparison ignores case, so "reverb" collides with "Reverb"
    // too. A name owned by this same node counts as free, which lets a block be given its own name
    // again unchanged.
    for (int n = 1;; ++n)
    {
        const auto owner = findNodeIdByName (candidate);

        if (owner == 0 || owner == nodeId)
            break;

        candidate = nodeName + " (" + juce::String (n) + ")";
    }

    node->properties.set ("nodeName", candidate);
    changed();
}

juce::uint32 RackSpace::findNodeIdByName (const juce::String& nodeName) const
{
    // The first match in graph order wins, and 0 stands for no such block, which setNodeName takes
    // to mean that the name is free.
    for (int i = 0; i < graph->getNumNodes(); ++i)
        if (auto* node = graph->getNode (i); node->properties["nodeName"].toString().equalsIgnoreCase (nodeName))
            return node->nodeId;

    return 0;
}

juce::String RackSpace::getNodeDisplayName (juce::uint32 nodeId) const
{
    auto* node = graph->getNodeForId (nodeId);

    if (node == nullptr)
        return {};

    const auto name = node->properties["nodeName"].toString();

    // The suffix is added for display and is not stored in the node's name. It tells a plug-in
    // that is put off for now from one that could not be found.
    if (auto* placeholder = dynamic_cast<ChameleonAudioProcessor*> (node->getProcessor()))
        return name + (placeholder->isDelayedLoading() ? " (LOADING...)" : " (MISSING)");

    return name;
}

//==============================================================================
juce::Result RackSpace::checkHandleName (const juce::String& handle)
{
    // An empty handle passes, as there is no character to refuse; setNodeHandleName uses an empty
    // handle to take the handle away.
    for (auto c : handle)
        if (! isHandleCharacter (c))
            return juce::Result::fail ("The handle \"" + handle + "\" cannot be used: a handle may only contain "
                                       "letters (A-Z, a-z), digits and the underscore.");

    return juce::Result::ok();
}

juce::String RackSpace::getNodeHandleName (juce::uint32 nodeId) const
{
    if (auto* node = graph->getNodeForId (nodeId))
        return node->properties["nodeHandleName"].toString();

    return {};
}

juce::uint32 RackSpace::getNodeIdForHandleName (const juce::String& handle) const
{
    // Ignores case and returns 0 when nothing matches. Blocks without a handle read as an empty
    // string, so an empty argument would find the first of those; makeUniqueHandleName rules out
    // the empty case before it asks.
    for (int i = 0; i < graph->getNumNodes(); ++i)
        if (auto* node = graph->getNode (i); node->properties["nodeHandleName"].toString().equalsIgnoreCase (handle))
            return node->nodeId;

    return 0;
}

juce::String RackSpace::makeUniqueHandleName (const juce::String& proposed) const
{
    const auto base = proposed.trim();
    auto result = base;

    if (base.isEmpty())
        return base;

    // Blocks and panel widgets share one set of handles, so both are searched, without regard to
    // case.
    const auto isTaken = [this] (const juce::String& handle)
    {
        if (getNodeIdForHandleName (handle) != 0)
            return true;

        for (auto* widget : getPanelWidgets())
            if (widget->getWidgetHandle().equalsIgnoreCase (handle))
                return true;

        return false;
    };

    // Each attempt starts from the base: with "amp" and "amp_1" taken the result is "amp_2", not
    // "amp_1_1". The underscore is used because checkHandleName allows it, while a space or
    // bracket would make the new handle invalid.
    for (int n = 1; isTaken (result); ++n)
        result = base + "_" + juce::String (n);

    return result;
}

juce::Result RackSpace::setNodeHandleName (juce::uint32 nodeId, const juce::String& handle)
{
    auto* node = graph->getNodeForId (nodeId);

    if (node == nullptr)
        return juce::Result::ok();

    const auto oldHandle = getNodeHandleName (nodeId);

    // Setting the handle a block already has, even in other case, changes nothing. Without this
    // return makeUniqueHandleName would find the block's own handle taken and turn "amp" into
    // "amp_1".
    if (oldHandle.equalsIgnoreCase (handle))
        return juce::Result::ok();

    const auto check = checkHandleName (handle.trim());

    if (check.failed())
        return check;

    // The handle stored may differ from the one asked for, trimmed or numbered, so the steps below
    // use newHandle and not the argument.
    const auto newHandle = makeUniqueHandleName (handle);
    node->properties.set ("nodeHandleName", newHandle);

    if ((bool) node->properties["nodeOSCEnabled"])
    {
        if (newHandle.isNotEmpty())
        {
            registerNodeOSC (*node, newHandle, oldHandle);
        }
        else
        {
            // OSC addresses are formed from the handle, so a block that loses its handle loses OSC
            // as well, and the flag is cleared to match.
            disableOSC (oldHandle);
            node->properties.set ("nodeOSCEnabled", false);
        }
    }

    if ((bool) node->properties["nodeVXScriptEnabled"] && newHandle.isEmpty())
        node->properties.set ("nodeVXScriptEnabled", false);

    rebindNodeToScript (*node);
    changed();
    return juce::Result::ok();
}

void RackSpace::disableOSC (const juce::String& handle)
{
    // Nothing was ever registered under an empty or unusable handle, and its prefix could
    // match another handle's addresses.
    if (handle.trim().isNotEmpty() && checkHandleName (handle).wasOk())
        oscManager->disableOSCControl (handle);
}

void RackSpace::registerNodeOSC (Node& node, const juce::String& newHandle, const juce::String& oldHandle)
{
    // The old addresses go first, even if the new handle turns out to be unusable, so the block
    // does not keep answering under a name it no longer has.
    if (oldHandle.trim().isNotEmpty())
        disableOSC (oldHandle);

    if (newHandle.trim().isEmpty() || checkHandleName (newHandle).failed())
        return;

    auto* processor = node.getProcessor();

    // An internal plug-in may register callbacks of its own; when it returns true, the general
    // parameter control for plug-in instances below is not added on top.
    if (auto* plugin = dynamic_cast<InternalPlugin*> (processor))
        if (plugin->registerOSCCallbacks (newHandle))
            return;

    if (auto* instance = dynamic_cast<juce::AudioPluginInstance*> (processor))
        oscManager->enableOSCControlOfPlugins (instance, newHandle);
}

void RackSpace::setNodeOSCEnabled (juce::uint32 nodeId, bool enable)
{
    auto* node = graph->getNodeForId (nodeId);

    if (node == nullptr)
        return;

    const auto handle = getNodeHandleName (nodeId);

    // The empty old handle means that there is nothing to unregister first, since the handle
    // itself is not changing.
    if (enable)
        registerNodeOSC (*node, handle, {});
    else
        disableOSC (handle);

    node->properties.set ("nodeOSCEnabled", enable);
    changed();
}

void RackSpace::setNodeScriptEnabled (juce::uint32 nodeId, bool enable)
{
    if (auto* node = graph->getNodeForId (nodeId))
    {
        node->properties.set ("nodeVXScriptEnabled", enable);
        rebindNodeToScript (*node);
        changed();
    }
}

void RackSpace::releaseMidiAssignments()
{
    auto& listener = globals.getMidiControlListener();

    // Clears the listener only if it still points here. When the next rackspace is activated
    // before this one is deactivated, its assignments are already in place and must stay.
    if (listener.getActiveRackSpaceAssignments() == &midiAssignments)
        listener.setActiveRackSpaceAssignments (nullptr, nullptr);
}

void RackSpace::followRigSetup()
{
    updateMidiInNodeNames();
    panel->registerWidgetMIDIControls();
}

void RackSpace::updateMidiInNodeNames()
{
    for (int i = 0; i < graph->getNumNodes(); ++i)
    {
        auto* node = graph->getNode (i);

        if (auto* receiver = dynamic_cast<MIDIMessageReceiver*> (node->getProcessor()))
        {
            // A name the user gave the node stays; a default one follows the block.
            const auto shown = getNodeDisplayName (node->nodeId);
            // Worked out before the update below, which can change the receiver's name and device;
            // afterwards the old default could no longer be recognised and would look like a name
            // the user chose.
            const auto wasDefault = shown == receiver->getName()
                                    || shown == "MIDI In (" + receiver->getDeviceName() + ")";

            receiver->updateDeviceFromRig();

            if (wasDefault || shown == "MIDI In (" + receiver->getDeviceName() + ")")
                setNodeName (node->nodeId, receiver->getName());
        }
    }

    changed();
}

//==============================================================================
int RackSpace::getLoadingState() const
{
    const juce::ScopedLock sl (loadingStateLock);
    return loadingState;
}

// The state moves from loaded through unloadingPlugins to placeholdersWaiting, and from there
// through loadingPlugins back to loaded. unloadPlugins() and loadDelayedPlugins() each start only
// from the resting state before their half, so a repeated call returns without doing anything.
void RackSpace::setLoadingState (int newState)
{
    const juce::ScopedLock sl (loadingStateLock);
    loadingState = newState;
}

void RackSpace::unloadPlugins()
{
    // A rackspace that is inactive may still be fading out with its player registered; its
    // plug-ins are in use until that player is removed.
    if (active || playerRegistered || getLoadingState() != loaded)
        return;

    setLoadingState (unloadingPlugins);
    Settling::settle (100);

    for (int i = 2; i < graph->getNumNodes(); ++i)
    {
        auto* node = graph->getNode (i);
        auto* processor = node->getProcessor();
        auto* internal = dynamic_cast<InternalPlugin*> (processor);

        // Placeholders, for missing plug-ins or ones already put off, stay as they are.
        if (dynamic_cast<ChameleonAudioProcessor*> (processor) != nullptr)
            continue;

        // Hosted plug-ins are put off, and internal blocks only when they allow it. Each swap
        // leaves a placeholder, which the check above skips, so starting the scan again does come
        // to an end.
        if (internal == nullptr || internal->deferrable)
        {
            swapBlock (node->nodeId, true);
            i = 1;  // the node order has changed: scan again
        }
    }

    setLoadingState (placeholdersWaiting);
    broadcast (MSG_RACKSPACE_LOAD_STATE_CHANGED);
}

void RackSpace::loadDelayedPlugins (bool async)
{
    if (async)
    {
        // The callback calls this same method with false later on, and the state is checked then,
        // not now.
        delayedLoading->trigger();
        return;
    }

    if (getLoadingState() != placeholdersWaiting)
        return;

    setLoadingState (loadingPlugins);
    Settling::settle (100);

    for (int i = 2; i < graph->getNumNodes(); ++i)
    {
        auto* node = graph->getNode (i);

        // Placeholders for missing plug-ins are not marked as delayed, so they stay.
        if (auto* placeholder = dynamic_cast<ChameleonAudioProcessor*> (node->getProcessor());
            placeholder != nullptr && placeholder->isDelayedLoading())
        {
            swapBlock (node->nodeId, false);
            // The swap removes and adds a node, so positions may have moved; the loop's increment
            // makes this 2, the first position it looks at.
            i = 1;
        }
    }

    // The new plug-ins have not yet received what the widgets hold. Choosing the current variation
    // again sends its values with the load values applied; nothing is captured, because the index
    // does not change.
    if (active)
        selectVariation (currentVariation, true, true);

    setLoadingState (loaded);

    // The script starts afresh and binds to the plug-ins that are now there; a failure was
    // shown when the rackspace was read.
    UnloadScript();
    CompileAndRun();
    broadcast (MSG_RACKSPACE_LOAD_STATE_CHANGED);

    // activate() holds this callback back while plug-ins are still to come, so a rackspace
    // activated in the meantime gets it here, after the script has been started anew.
    if (active)
        fireActivateCallback();
}

// Replaces a block by writing it to XML, removing it and building it again from that XML, either
// as a placeholder or as the real plug-in. The node id is kept, so connections and later lookups
// by id still fit.
void RackSpace::swapBlock (juce::uint32 nodeId, bool asPlaceholder)
{
    auto* node = graph->getNodeForId (nodeId);

    if (node == nullptr)
        return;

    const auto element = createNodeXml (*node, false);
    // Has to be read before the removal, which takes the node's connections out of the graph with
    // it.
    const auto connections = getConnectionsOfNode (nodeId);
    const ScriptBlockHandle oldHandle (*node);

    // The script's variables follow the block to its new plug-in.
    removeNode (nodeId, false);
    createNodeFromXml (*element, asPlaceholder, false);
    restoreConnections (connections);

    auto* replacement = graph->getNodeForId (nodeId);
    // If the block could not be built again, the script's variables are set to null and do not
    // keep pointing at the removed one.
    getEngine().replaceHostReference (oldHandle.toScriptValue(),
                                      replacement != nullptr ? ScriptBlockHandle (*replacement).toScriptValue() : nullptr);

    if (replacement != nullptr)
        rebindNodeToScript (*replacement);
}

//==============================================================================
juce::Array<VuxRackWidget*> RackSpace::getPanelWidgets() const
{
    // Gives an empty list before the panel is made and after it is destroyed, so callers can loop
    // over the result without a check.
    return panel != nullptr ? panel->getWidgets() : juce::Array<VuxRackWidget*>();
}

VuxRackWidget* RackSpace::getWidgetByHandle (const juce::String& handle) const
{
    return panel != nullptr ? panel->findWidgetByHandle (handle) : nullptr;
}

void RackSpace::addWidgetToGroup (const juce::String& group, VuxRackWidget* widget)
{
    widgetGroups->add (group, widget);
}

void RackSpace::removeWidgetFromGroup (const juce::String& group, VuxRackWidget* widget)
{
    widgetGroups->remove (group, widget);
}

juce::Array<VuxRackWidget*> RackSpace::getWidgetGroup (const juce::String& group)
{
    return widgetGroups->getMembers (group);
}

bool RackSpace::tryCopyWidgetGroup (const juce::String& group, juce::Array<VuxRackWidget*>& members) const
{
    return widgetGroups->tryCopyMembers (group, members);
}

//==============================================================================
void RackSpace::selectVariation (int index, bool captureOld, bool useLoadValues, const Preset* snapshot)
{
    if (deviceManager.getCurrentAudioDevice() == nullptr)
        return;

    // A snapshot takes the place of the variation's stored values: its entries are applied one by
    // one and the variation only supplies the index that becomes current.
    const auto applySnapshotOr = [&] (const Preset& variation, bool loadValues)
    {
        if (snapshot == nullptr)
            variation.applyValues (loadValues);
        else
            for (const auto& entry : snapshot->values)
                Preset::applyEntry (entry, false, true, false);
    };

    if (! juce::isPositiveAndBelow (index, variations.size()))
    {
        // An index out of range selects nothing. With useLoadValues it still applies the current
        // variation again, or the snapshot if there is one, and currentVariation stays as it is.
        if (useLoadValues && juce::isPositiveAndBelow (currentVariation, variations.size()))
            applySnapshotOr (*variations[currentVariation], true);

        return;
    }

    // Must come before the new values are applied, or the old variation would store the values of
    // the new one.
    if (captureOld && index != currentVariation && juce::isPositiveAndBelow (currentVariation, variations.size()))
        variations[currentVariation]->captureWidgetValues();

    applySnapshotOr (*variations[index], useLoadValues);

    // Only another variation changes what the show stores (the current one and the values
    // captured into the old one): picking the current one again is browsing, and must not
    // make the quit ask to save.
    const auto isAnotherVariation = index != currentVariation;

    // Fired after the new values are on the widgets but before currentVariation changes, with both
    // the old and the new index passed along.
    if (isAnotherVariation)
        fireVariationCallback (currentVariation, index);

    currentVariation = index;

    auto& broadcaster = globals.getActionBroadcaster();
    broadcaster.sendActionMessage (MSG_PRESET_CHANGED);
    broadcaster.sendActionMessage (MSG_VARIATION_SWITCHED);

    if (isAnotherVariation)
        changed();
}

int RackSpace::addVariation (const juce::String& proposedName)
{
    auto* variation = variations.add (new Preset (this, makeUniqueVariationName (proposedName)));
    // The new variation starts from what the widgets show now, so selecting it below does not make
    // the panel jump.
    variation->captureWidgetValues();
    selectVariation (variations.size() - 1, true, false);
    changed();
    return currentVariation;
}

bool RackSpace::deleteVariation (int index)
{
    // -1 stands for the current variation. The last remaining variation cannot be deleted.
    if (index == -1)
        index = currentVariation;

    if (index < 0 || index >= variations.size() || variations.size() < 2)
        return false;

    auto* m = getShow();
    const auto rackSpaceIndex = m != nullptr ? m->indexOfRackSpace (this) : -1;

    // The show is told twice: here while the variation is still in the list, and again below when
    // it is gone and currentVariation is valid once more.
    if (m != nullptr && rackSpaceIndex >= 0)
        m->variationRemoved (rackSpaceIndex, index);

    variations.remove (index);

    // Keeps the same variation current when an earlier one goes: with four variations and index 3
    // current, deleting 1 leaves index 2 current. Deleting the current one makes its successor
    // current at the same index, or, if it was the last, the clamp below moves back to the new
    // last one.
    if (index < currentVariation)
        --currentVariation;

    currentVariation = juce::jlimit (0, variations.size() - 1, currentVariation);

    if (m != nullptr && rackSpaceIndex >= 0)
        m->variationDeleted (rackSpaceIndex, index);

    // The deleted variation may have been the current one, so the widgets take the values of the
    // one that is current now.
    variations[currentVariation]->applyValues (false);

    broadcast (MSG_PRESET_CHANGED);
    changed();
    return true;
}

void RackSpace::renameVariation (int index, const juce::String& newName)
{
    // An unchanged name returns early; otherwise the uniqueness test would find the variation's
    // own name and number it.
    if (! juce::isPositiveAndBelow (index, variations.size()) || variations[index]->name == newName)
        return;

    variations[index]->name = makeUniqueVariationName (newName).trim();

    auto& broadcaster = globals.getActionBroadcaster();
    broadcaster.sendActionMessage (MSG_PRESET_CHANGED);
    broadcaster.sendActionMessage (MSG_VARIATION_SWITCHED);
    changed();
}

bool RackSpace::hasWidgetValuesToStore() const
{
    const auto* variation = variations[currentVariation];
    // False in setlist mode, where song parts and not the user set the widgets. An index out of
    // range gives a null pointer from the array and counts as nothing to store.
    return variation != nullptr && ! globals.isSetlistMode() && ! variation->holdsWidgetValues();
}

juce::String RackSpace::makeUniqueVariationName (const juce::String& proposed) const
{
    auto base = proposed.trim();

    if (base.isEmpty())
        base = "Variation";

    // The default name is numbered from the start: an empty proposal gives "Variation 1", and if
    // that is taken the loop reaches "Variation 2". Other names stay plain while they are free, so
    // "Clean" becomes "Clean 1" only at the second use. Unlike handles, these names are compared
    // with regard to case.
    auto result = base == "Variation" ? base + " 1" : base;
    const auto taken = [this] (const juce::String& candidate)
    {
        for (auto* variation : variations)
            if (variation->name == candidate)
                return true;

        return false;
    };

    for (int n = 1; taken (result); ++n)
        result = base + " " + juce::String (n);

    return result;
}

void RackSpace::broadcast (const char* message) const
{
    globals.getActionBroadcaster().sendActionMessage (message);
}

//==============================================================================
void RackSpace::resetWidgetIdCounter()
{
    VuxRackWidget::resetIdCounter();
}

//==============================================================================
void RackSpace::setupOSCSupport()
{
    setupOSCSupportForSongs();

    if (auto* commands = RackSpaceCommandTable::getCurrent())
        commands->addRackSpaceCommands (*this);
}

void RackSpace::setupOSCSupportForSongs()
{
    if (auto* commands = RackSpaceCommandTable::getCurrent())
        commands->addSongCommands (*this);
}

BlockHost& RackSpace::getBlockHost() noexcept
{
    return *blockHost;
}

ScriptRackSpace& RackSpace::getScriptAccess() noexcept
{
    return *scriptAccess;
}

ScriptRackSpace* RackSpace::getScriptRackSpace()
{
    return scriptAccess.get();
}

//==============================================================================
std::unique_ptr<juce::XmlElement> RackSpace::createXml (bool uncompressedState)
{
    return RackSpaceElement::create (*this, uncompressedState);
}

void RackSpace::restoreFromXml (const juce::XmlElement& element, int& requiredInputs, int& requiredOutputs,
                                bool keepOwnUid, bool deferPluginLoading, bool ignoreProgramChanges)
{
    RackSpaceElement::restore (*this, element, requiredInputs, requiredOutputs,
                               keepOwnUid, deferPluginLoading, ignoreProgramChanges);
}

//==============================================================================
juce::String RackSpace::getDocumentTitle()
{
    return name;
}

juce::String RackSpace::getNewerVersionWarning (float fileVersion)
{
    // Tested first because a file of version 4.0 or above may also be newer than the current
    // version, and would then get the shorter text. An empty result means that no warning is
    // needed.
    if (fileVersion >= 4.0f)
        return "This file was created with a MAJOR new version of Vuxstage.\n"
               "Back view with ZOOMING is not supported in this version. \n"
               "Vuxstage will attempt to adjust your block positions automatically, but iy may need manual adjustments.\n"
               "Features and settings that are not available in this version of Vuxstage will not work!\n\n"
               "Please consider updating your Vuxstage to the latest version.";

    if (fileVersion > RackSpaceManager::currentFileVersion)
        return "This file was created with a newer version of Vuxstage.\n"
               "Features and settings that are not available in this version of Vuxstage will not work!\n\n"
               "Please consider updating your Vuxstage to the latest version.";

    return {};
}

juce::Result RackSpace::loadDocument (const juce::File& file)
{
    // The file is checked before it is parsed, and a failure is returned as it is, so the document
    // keeps its content.
    if (auto check = GuardedXmlReader::checkNothingButARegularFile (file); check.failed())
        return check;

    const auto root = GuardedXmlReader::parseFile (file);

    if (root == nullptr || ! root->getTagName().equalsIgnoreCase ("RACKSPACE"))
        return juce::Result::fail ("Not a valid Rack Space file");

    // A file without a version attribute counts as version 0, which raises no warning.
    const auto version = (float) NumberText::doubleAttribute (*root, "version", 0.0);
    auto* m = getShow();

    // The show holds the file's version while the rackspace is restored, and is set back to the
    // current version afterwards, so that what follows is not treated as old data.
    if (m != nullptr)
        m->setLoadedVersion (version);

    if (const auto warning = getNewerVersionWarning (version); warning.isNotEmpty())
    {
        // A caller that sets this handler replaces the message box, for example to load without a
        // dialog.
        if (showNewerVersionWarning != nullptr)
            showNewerVersionWarning (warning);
        else
            juce::AlertWindow::showMessageBox (juce::MessageBoxIconType::WarningIcon, "Information", warning);
    }

    int requiredInputs = 0, requiredOutputs = 0;
    // The three flags let the rackspace take the uid stored in the file, load its plug-ins right
    // away and follow program changes.
    restoreFromXml (*root, requiredInputs, requiredOutputs, false, false, false);

    if (m != nullptr)
        m->setLoadedVersion (RackSpaceManager::currentFileVersion);

    return juce::Result::ok();
}

juce::Result RackSpace::saveDocument (const juce::File& file)
{
    auto element = createXml (false);
    // Written here rather than by createXml; it is the attribute that loadDocument reads to choose
    // its warning.
    element->setAttribute ("version", (double) RackSpaceManager::currentFileVersion);

    juce::XmlElement::TextFormat format;
    format.dtd = {};
    return FileReplacement::replaceWithXml (file, *element, format);
}

juce::File RackSpace::getLastDocumentOpened()
{
    // Nothing is remembered between documents: this returns an empty file and the setter below
    // ignores its argument.
    return {};
}

void RackSpace::setLastDocumentOpened (const juce::File&)
{
}

juce::File RackSpace::getSuggestedSaveAsFile (const juce::File& defaultFile)
{
    // The class library's suggestion keeps a name of dots, which climbs out of the folder.
    juce::ignoreUnused (defaultFile);
    // The document's own file is the starting point if it still exists on disk; if not, the empty
    // file goes in and the title is what remains to build a suggestion from.
    const auto previous = getFile().existsAsFile() ? getFile() : getLastDocumentOpened();
    return FileChoosers::prepareSaveChooser (SafeFileName::saveAsSuggestion (previous, getDocumentTitle(), ".rackspace"));
}

} // namespace vux
