/*
 * Connects a rackspace to its compiled script in both directions. Entry points are looked up by
 * name once and kept as addresses, which the fire methods read when an event arrives. Blocks and
 * widgets are bound by their handles, and OSC handlers by the names of the script's functions. The
 * lookup methods serve the other direction and turn a handle into a block or widget. Binding needs
 * a loaded program; with none loaded, the same binding methods take the old bindings away.
 */
#include "document/RackSpace.h"

#include "document/RackSpaceGraph.h"
#include "document/RackSpaceManager.h"
#include "document/RackSpacePanel.h"
#include "internal/midi/MIDIMessageReceiver.h"
#include "internal/midi/MIDIMessageSender.h"
#include "osc/OSCArguments.h"
#include "script/runtime/OSCMessageContainer.h"
#include "script/runtime/RuntimeEngine.h"
#include "script/compiler/CallbackNames.h"
#include "script/library/SystemFunctionRegistry.h"
#include "script/runtime/FunctionGeneratorManager.h"
#include "script/runtime/ScriptPluginParameterListener.h"
#include "widgets/VuxRackWidget.h"
#include "plugins/PluginDescription.h"

#include <limits>

namespace vux
{

namespace
{
constexpr int midiInBlockType = 13, midiOutBlockType = 14, pluginBlockType = 15, widgetType = 17;

// Null means the entry has no fixed name; resolveCallbackAddresses then builds one from the system
// event name.
const char* callbackEntryName (RackSpace::ScriptCallback which)
{
    switch (which)
    {
        case RackSpace::ScriptCallback::activate:          return "$activate";
        case RackSpace::ScriptCallback::deactivate:        return "$deactivate";
        case RackSpace::ScriptCallback::variation:         return "$variation";
        case RackSpace::ScriptCallback::playHead:          return nullptr;
        case RackSpace::ScriptCallback::tempoChanged:      return "$tempochanged";
        case RackSpace::ScriptCallback::beatChanged:       return "$beatchanged";
        case RackSpace::ScriptCallback::beatChangedSynced: return "$beatchangedsynced";
    }

    return nullptr;
}

// A property that was never set reads as empty or false, so such a node counts as not scripted. A
// handle made only of spaces counts as none.
bool isScriptEnabledWithHandle (const AudioProcessorGraph::Node& node)
{
    return node.properties["nodeHandleName"].toString().trim().isNotEmpty()
           && (bool) node.properties["nodeVXScriptEnabled"];
}
} // namespace

//==============================================================================
int RackSpace::getScriptCallbackAddress (ScriptCallback which) const noexcept
{
    return scriptCallbackAddresses[(size_t) which].load();
}

template <typename Run>
bool RackSpace::fireScriptCallback (ScriptCallback which, Run&& run)
{
    // One read: a recompile on another thread meanwhile either finds the call queued (and
    // drops it with the old program's other callbacks) or not queued at all.
    const int address = getScriptCallbackAddress (which);
    // Address 0 is a valid entry; only a negative one means the script has no such callback. False
    // therefore covers both a missing callback and a run that the engine turned down.
    return address >= 0 && run (getEngine(), address);
}

bool RackSpace::fireActivateCallback()
{
    return fireScriptCallback (ScriptCallback::activate, [] (RuntimeEngine& e, int a) { return e.RunNoArgs (a); });
}

bool RackSpace::fireDeactivateCallback()
{
    return fireScriptCallback (ScriptCallback::deactivate, [] (RuntimeEngine& e, int a) { return e.RunNoArgs (a); });
}

bool RackSpace::fireVariationCallback (int oldVariation, int newVariation)
{
    return fireScriptCallback (ScriptCallback::variation, [=] (RuntimeEngine& e, int a)
                               { return e.RunOnVariation (a, oldVariation, newVariation); });
}

bool RackSpace::firePlayHeadCallback (bool play)
{
    // The callback takes a number, so starting arrives in the script as 1.0 and stopping as 0.0.
    return fireScriptCallback (ScriptCallback::playHead, [=] (RuntimeEngine& e, int a)
                               { return e.RunSystemEventCallback (a, play ? 1.0 : 0.0); });
}

bool RackSpace::fireTempoChangedCallback (double bpm)
{
    return fireScriptCallback (ScriptCallback::tempoChanged, [=] (RuntimeEngine& e, int a)
                               { return e.RunOnTempoChanged (a, bpm); });
}

bool RackSpace::fireBeatChangedCallback (int beat)
{
    return fireScriptCallback (ScriptCallback::beatChanged, [=] (RuntimeEngine& e, int a)
                               { return e.RunOnBeatChanged (a, -1, beat, 0); });
}

bool RackSpace::fireBeatChangedSyncCallback (int beat) noexcept
{
    return fireScriptCallback (ScriptCallback::beatChangedSynced, [=] (RuntimeEngine& e, int a)
                               { return e.RunOnBeatChangedSync (a, -1, beat, 0); });
}

//==============================================================================
juce::String RackSpace::registerSystemFunctions()
{
    return SystemFunctionRegistry::registerSystemFunctions (getEngine());
}

void RackSpace::registerScriptListeners()
{
    bindScriptParameterListeners();
    bindWidgetScriptCallbacks();
    InitializeOSCScriptCallbackListeners();
}

void RackSpace::bindScriptParameterListeners()
{
    // Cleared as a whole first, because the loop below visits only nodes still in the graph and
    // would leave listeners of departed processors behind.
    scriptParameterListeners.clear();

    for (int i = 0; i < graph->getNumNodes(); ++i)
        rebindNodeToScript (*graph->getNode (i));
}

// Binds and unbinds alike: the old binding goes first, and a new one is made only for a non-blank
// handle with a program loaded. Passing an empty handle is the way to unbind a block.
void RackSpace::bindScriptCallbacksOfNode (const juce::String& handle, juce::AudioProcessor* processor)
{
    if (processor == nullptr)
        return;

    // Must come before the new listener is made. The assignment below builds the new one before it
    // destroys the old, so for a moment both would exist for the same processor; and if no
    // function is found, the old one would stay.
    removeScriptParameterListener (processor);
    const bool bound = handle.trim().isNotEmpty() && isProgramLoaded();
    int entry = -1;

    if (bound && getEngine().GetFunctionAddress (script::GetCallbackFunctionName (handle, 12), entry) && entry >= 0)
        scriptParameterListeners[processor] = std::make_unique<ScriptPluginParameterListener> (getEngine(), *processor, entry);

    // Blocks that receive MIDI keep their own callbacks besides the parameter listener, so they
    // are bound or cleared separately. Other processors are done at this point.
    if (auto* receiver = dynamic_cast<MIDIMessageReceiver*> (processor))
    {
        if (bound)
            receiver->registerScriptCallbacks (handle);
        else
            receiver->getScriptCallbacks().clearCallbacks();
    }
}

void RackSpace::removeScriptParameterListener (juce::AudioProcessor* processor)
{
    // Leaving the processor waits for a change being reported to it on another thread.
    scriptParameterListeners.erase (processor);
}

ScriptPluginParameterListener* RackSpace::getScriptParameterListener (juce::AudioProcessor* processor) const
{
    // The map keeps ownership; the returned pointer is good only until the processor is next bound
    // or removed.
    const auto found = scriptParameterListeners.find (processor);
    return found != scriptParameterListeners.end() ? found->second.get() : nullptr;
}

void RackSpace::bindWidgetScriptCallbacks()
{
    for (auto* widget : getPanelWidgets())
        bindWidgetScriptCallback (*widget);
}

void RackSpace::bindWidgetScriptCallback (VuxRackWidget& widget)
{
    // Stored below even when no lookup is made, so a widget with a blank handle, or one left after
    // the program is unloaded, loses the address an earlier program gave it.
    int address = -1;
    const auto handle = widget.getWidgetHandle();

    if (handle.trim().isNotEmpty() && isProgramLoaded())
        getEngine().GetFunctionAddress (script::GetCallbackFunctionName (handle, 13), address);

    widget.setScriptCallbackAddress (address);
}

void RackSpace::bindFunctionGeneratorCallbacks()
{
    functionGenerators->BindCallbacks();
}

void RackSpace::removeScriptListeners()
{
    // The OSC handlers hold entry addresses of the old program, so they are taken out before
    // anything else.
    removeScriptOSCCallbacks();
    functionGenerators->DeleteAllGenerators();

    // The program is gone: nothing is found, so every block and widget ends unbound.
    bindScriptParameterListeners();
    bindWidgetScriptCallbacks();
}

void RackSpace::resolveCallbackAddresses()
{
    // The position in the array is the callback's enum value, the same cast
    // getScriptCallbackAddress makes. The enum values must therefore run from 0 without gaps and
    // match the array's size.
    for (size_t i = 0; i < scriptCallbackAddresses.size(); ++i)
    {
        const auto which = (ScriptCallback) i;
        const auto* fixedName = callbackEntryName (which);
        const auto entry = fixedName != nullptr ? juce::String (fixedName) : "$" + script::GetSystemEventCallbackName (2);
        // The lookup writes to a local, and the shared address is stored once afterwards. A thread
        // firing a callback meanwhile reads the old address or the new one, never a passing -1. An
        // entry the lookup leaves alone is stored as -1, meaning no callback.
        int address = -1;
        getEngine().GetFunctionAddress (entry, address);
        scriptCallbackAddresses[i] = address;
    }
}

void RackSpace::clearCallbackAddresses()
{
    for (auto& address : scriptCallbackAddresses)
        address = -1;
}

void RackSpace::scriptChanged()
{
    changed();
}

//==============================================================================
bool RackSpace::findBlockForScript (const juce::String& handle, BlockForScript& block)
{
    const auto nodeId = getNodeIdForHandleName (handle);
    // An id of 0 stands for an unknown handle and is not looked up in the graph. On failure the
    // caller's block is left as it was.
    auto* node = nodeId != 0 ? graph->getNodeForId (nodeId) : nullptr;

    if (node == nullptr)
        return false;

    // Reported, not required: a block whose script flag is off is still found, unlike in
    // getScriptEnabledNodeHandles.
    block.scriptEnabled = (bool) node->properties["nodeVXScriptEnabled"];
    block.isMidiInBlock = dynamic_cast<MIDIMessageReceiver*> (node->getProcessor()) != nullptr;
    block.processorName = getProcessorName (*node->getProcessor());
    block.handle = ScriptBlockHandle (*node);
    return true;
}

void RackSpace::rebindNodeToScript (Node& node)
{
    // A node that is not enabled for scripts passes an empty handle, so switching the flag off and
    // rebinding takes its callbacks away.
    bindScriptCallbacksOfNode (isScriptEnabledWithHandle (node) ? node.properties["nodeHandleName"].toString() : juce::String(),
                               node.getProcessor());
}

void* RackSpace::findWidgetForScript (const juce::String& handle)
{
    // The built-in functions read a widget variable as the widget's script side, which is
    // not where the widget object itself begins.
    auto* widget = getWidgetByHandle (handle);
    // The cast must come before the conversion to void*, which forgets the type. Whoever receives
    // the pointer has to cast it back to ScriptBoundWidget; any other type could give a wrong
    // address.
    return widget != nullptr ? static_cast<ScriptBoundWidget*> (widget) : nullptr;
}

void RackSpace::forgetScriptReferencesTo (const void* object)
{
    getEngine().forgetHostReference (object);
}

juce::Array<std::pair<juce::String, int>> RackSpace::getScriptEnabledNodeHandles() const
{
    juce::Array<std::pair<juce::String, int>> handles;

    for (int i = 0; i < graph->getNumNodes(); ++i)
    {
        auto* node = graph->getNode (i);

        if (! isScriptEnabledWithHandle (*node))
            continue;

        auto* processor = node->getProcessor();
        // The order of the tests decides for a processor that is both receiver and sender: it is
        // listed as type 13, not 14. A processor that is neither gets 15.
        const int type = dynamic_cast<MIDIMessageReceiver*> (processor) != nullptr ? midiInBlockType
                       : dynamic_cast<MIDIMessageSender*> (processor) != nullptr  ? midiOutBlockType
                                                                                  : pluginBlockType;
        // The handle goes out untrimmed, since trimming served only the emptiness test: " Lead "
        // keeps its spaces. An enabled plug-in block named "Synth" is listed as { "Synth", 15 }.
        handles.add ({ node->properties["nodeHandleName"].toString(), type });
    }

    // Widgets have no script flag to pass; a non-blank handle is enough. They follow the blocks in
    // the list, and a handle used twice appears twice.
    for (auto* widget : getPanelWidgets())
        if (const auto handle = widget->getWidgetHandle(); handle.trim().isNotEmpty())
            handles.add ({ handle, widgetType });

    return handles;
}

//==============================================================================
void RackSpace::recompileScriptAfterPanelEdit()
{
    // The result is dropped, so a failure here shows no warning, unlike in compileScript.
    if (scriptText.isNotEmpty())
        CompileAndRun();
}

bool RackSpace::compileScript (bool showError)
{
    UnloadScript();

    // Every status other than failed counts as success, so true does not promise that the script
    // did anything.
    if (CompileAndRun().status != ScriptCompileResult::failed)
        return true;

    if (showError)
    {
        const juce::String title ("Check script"), text ("Compilation failed. Please check your script for errors");
        auto* m = getShow();

        // The show's own prompt is preferred when one is set. The fallback box is asynchronous, so
        // this method returns false without waiting for the user.
        if (m != nullptr && m->prompts.showWarning != nullptr)
            m->prompts.showWarning (title, text);
        else
            juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, title, text);
    }

    return false;
}

void RackSpace::InitializeOSCScriptCallbackListeners()
{
    // Has to run before a new id is taken: scriptOSCOwnerId is the only record of the old group,
    // and overwriting it would leave those handlers with no way to be found.
    removeScriptOSCCallbacks();

    auto& engine = getScriptEngine();
    const juce::String prefix ("OscMessageReceived$");
    const auto names = engine.GetFunctionNamesStartingWith (prefix);

    if (names.isEmpty())
        return;

    // Every group gets an id of its own, counting from 0 and never -1 (which means none).
    static int nextOwnerId = 0;
    // The counter is static and so shared by all rackspaces, which keeps the ids of their groups
    // apart. After 2147483647 it starts again at 0, since going on would overflow a signed int.
    scriptOSCOwnerId = nextOwnerId;
    nextOwnerId = nextOwnerId == std::numeric_limits<int>::max() ? 0 : nextOwnerId + 1;

    for (const auto& name : names)
    {
        int entry = -1;

        // A function without a usable address is skipped and the rest still register. Each handler
        // is registered under what follows the prefix, so OscMessageReceived$/fader/1 becomes
        // /fader/1.
        if (! engine.GetFunctionAddress (name, entry) || entry < 0)
            continue;

        // On the receive thread only a copy and a queue append: the script runs elsewhere.
        addRealtimeHandler (name.replace (prefix, {}), [engine = &engine, entry] (const juce::OSCMessage& message)
        {
            // Nothing may be thrown out of the handler into the receive thread, so a failure to
            // copy or queue the message is reported and the message is dropped.
            try
            {
                engine->RunOnOSCMessageReceived (entry, OSCMessageContainer::create (message));
            }
            catch (...)
            {
                reportOSCParseError();
            }
        }, scriptOSCOwnerId);
    }
}

void RackSpace::removeScriptOSCCallbacks()
{
    if (scriptOSCOwnerId >= 0)
    {
        // Each call takes out at most one handler and returns false once none is left, hence the
        // empty loops. Both lists are swept for the same owner.
        while (removeOneHandlerOwnedBy (realtimeHandlers, scriptOSCOwnerId)) {}
        while (removeOneHandlerOwnedBy (messageThreadHandlers, scriptOSCOwnerId)) {}
    }

    // Back to none, so a second removal does nothing and cannot touch a group that later gets the
    // same id.
    scriptOSCOwnerId = -1;
}

} // namespace vux
