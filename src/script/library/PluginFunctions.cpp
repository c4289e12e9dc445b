/*
 * Gives scripts access to the plug-in inside a block: its parameters, presets, bypass state and
 * editor window, and the replacement of the plug-in itself. Arguments are popped last to first,
 * and a block without a plug-in yields 0, false or an empty string, or makes the call do nothing.
 * Reading, setting a parameter and bypassing happen directly in the call. Changing a preset,
 * opening or closing an editor and replacing a plug-in are posted to the message thread through
 * postForBlock, which looks the block up again by its id when the work runs.
 */
#include "script/library/PluginFunctions.h"

#include "plugins/PluginEditorWindows.h"
#include "plugins/PluginPrograms.h"
#include "plugins/PluginDescription.h"
#include "script/library/MessageThreadCall.h"
#include "script/library/ScriptArguments.h"
#include "script/library/ScriptShowServices.h"
#include "script/runtime/ScriptRackSpace.h"
#include "script/runtime/VXSRTString.h"

#include <cmath>

namespace vux
{

namespace
{
    using namespace ScriptArguments;
    using Node = AudioProcessorGraph::Node;

    /** A Block argument's plug-in, whatever its kind; null for no block. */
    juce::AudioProcessor* popPlugin (RuntimeEngine& engine) { return engine.popBlock().getPlugin(); }

    /** A Block argument's node; null for no block. */
    Node* popNode (RuntimeEngine& engine) { return engine.popBlock().getNode(); }

    /** The parameter at the index (a negative index counts as 0), or null past the end. */
    juce::AudioProcessorParameter* getParameter (juce::AudioProcessor* processor, int index)
    {
        // JUCE's array returns a null pointer for an index past its end, so only the lower side
        // needs a clamp here. An index of -3 reads parameter 0.
        return processor != nullptr ? processor->getParameters()[juce::jmax (0, index)] : nullptr;
    }

    /** Runs the work on the message thread with the block, found again by its id in the
        script's own rackspace: nothing when the script, the rackspace or the block has gone
        meanwhile. The call holds none of them. */
    void postForBlock (RuntimeEngine& engine, const Node& block, std::function<void (ScriptRackSpace&, Node&)> work)
    {
        // Only the weak owner, the node id and the work are captured. The block reference must not
        // be captured, since the node may be deleted before the message thread gets to the call.
        callOnMessageThread ([owner = getWeakOwner (engine), nodeId = block.nodeId, work = std::move (work)]
        {
            auto* host = owner.get();
            auto* rackSpace = host != nullptr ? host->getScriptRackSpace() : nullptr;

            // The lookup ends in null if any link of the chain is gone, and the work is then
            // dropped without notice. Work functions can thus rely on a live rackspace and node.
            if (auto* node = rackSpace != nullptr ? rackSpace->getScriptGraph().getNodeForId (nodeId) : nullptr)
                work (*rackSpace, *node);
        });
    }

    // Null both for an engine without an owner and for an owner without a rackspace; callers must
    // test for it.
    ScriptRackSpace* getOwnRackSpace (RuntimeEngine& engine)
    {
        auto* owner = engine.getOwner();
        return owner != nullptr ? owner->getScriptRackSpace() : nullptr;
    }

    //==============================================================================
    void getParameterCount (RuntimeEngine& engine)
    {
        auto* processor = popPlugin (engine);
        engine.pushInt (processor != nullptr ? processor->getParameters().size() : 0);
    }

    // The index is popped in a statement of its own, ahead of the block. Popping both inside one
    // call would leave their order to the compiler.
    void getParameterValue (RuntimeEngine& engine)
    {
        const int index = engine.popInt();
        auto* parameter = getParameter (popPlugin (engine), index);
        engine.pushDouble (parameter != nullptr ? (double) parameter->getValue() : 0.0);
    }

    void getParameterName (RuntimeEngine& engine)
    {
        const int index = engine.popInt();
        auto* parameter = getParameter (popPlugin (engine), index);
        // 1024 is the longest name asked for, in characters.
        engine.PushString (parameter != nullptr ? parameter->getName (1024) : juce::String());
    }

    void getParameterText (RuntimeEngine& engine)
    {
        const int index = engine.popInt();
        auto* parameter = getParameter (popPlugin (engine), index);
        engine.PushString (parameter != nullptr ? parameter->getCurrentValueAsText() : juce::String());
    }

    // The arguments come off as value, index, block. The value is limited to the normalised range,
    // so 1.7 is sent as 1.0 and -0.2 as 0.0.
    void setParameterValue (RuntimeEngine& engine)
    {
        // The unclamped value is kept for the NaN test below, which comes after all the pops so
        // that the stack is cleared on that path too.
        const auto requested = engine.popDouble();
        const auto value = (float) juce::jlimit (0.0, 1.0, requested);
        const int index = engine.popInt();
        auto* parameter = getParameter (popPlugin (engine), index);

        // A value that is no number (Sqrt(-1), say) passes any clamp; the plug-in never gets it,
        // as no widget passes one on either.
        if (parameter == nullptr || std::isnan (requested))
            return;

        // As a move of a widget bound to it would: the block's listeners (its widgets) hear it.
        parameter->setValueNotifyingHost (value);
    }

    // Changes the preset in two steps: the choice is noted at once, and the plug-in itself is
    // switched later on the message thread.
    void selectPreset (RuntimeEngine& engine)
    {
        // A negative index is raised to 0, but one past the end is ignored. With 8 presets, -2
        // selects the first and 8 changes nothing.
        const int index = juce::jmax (0, engine.popInt());
        auto* node = popNode (engine);
        auto* processor = node != nullptr ? node->getProcessor() : nullptr;

        if (processor == nullptr || index >= PluginPrograms::getNumPrograms (*processor))
            return;

        // Plug-ins change programs on the message thread, where their editors live; the
        // script asking for the current program meanwhile hears the one it chose.
        PluginPrograms::requestProgram (*processor, index);
        // Only the index is captured. The processor is fetched again from the node that is found
        // then, because the one seen here may have been replaced in the meantime.
        postForBlock (engine, *node, [index] (ScriptRackSpace&, Node& block)
        {
            if (auto* blockProcessor = block.getProcessor())
                PluginPrograms::setCurrentProgram (*blockProcessor, index);
        });
    }

    void getPresetName (RuntimeEngine& engine)
    {
        const int index = engine.popInt();
        auto* processor = popPlugin (engine);
        // Unlike selectPreset, this does not raise a negative index to 0: -1 gives an empty name,
        // as does an index at or past the preset count.
        const bool exists = processor != nullptr && juce::isPositiveAndBelow (index, PluginPrograms::getNumPrograms (*processor));
        engine.PushString (exists ? PluginPrograms::getProgramName (*processor, index) : juce::String());
    }

    // The change goes through the script's own rackspace by node id, so a script without a
    // rackspace cannot bypass anything.
    void setPluginBypassed (RuntimeEngine& engine)
    {
        const bool bypass = popBoolean (engine);
        auto* node = popNode (engine);

        if (auto* rackSpace = getOwnRackSpace (engine); node != nullptr && rackSpace != nullptr)
            rackSpace->setNodeBypassed (node->nodeId, bypass);
    }

    void isPluginBypassed (RuntimeEngine& engine)
    {
        const auto* node = popNode (engine);
        const auto* processor = node != nullptr ? node->getProcessor() : nullptr;
        const auto* rackSpace = getOwnRackSpace (engine);
        // The rackspace's audio input and output nodes are singled out, so that they report false
        // even when their processor is suspended. Without a rackspace this cannot be checked, and
        // the suspended state alone decides.
        const bool isAudioBlock = rackSpace != nullptr && node != nullptr
                               && (node->nodeId == rackSpace->getAudioInputNodeId() || node->nodeId == rackSpace->getAudioOutputNodeId());

        pushBoolean (engine, processor != nullptr && ! isAudioBlock && processor->isSuspended());
    }

    void getPresetCount (RuntimeEngine& engine)
    {
        auto* processor = popPlugin (engine);
        engine.pushInt (processor != nullptr ? PluginPrograms::getNumPrograms (*processor) : 0);
    }

    // May name a preset the plug-in has not switched to yet, as a request by selectPreset counts
    // from the moment it is made. The result 0 stands both for the first preset and for no
    // plug-in.
    void getActivePreset (RuntimeEngine& engine)
    {
        auto* processor = popPlugin (engine);
        engine.pushInt (processor != nullptr ? PluginPrograms::getCurrentProgram (*processor) : 0);
    }

    void closePlugin (RuntimeEngine& engine)
    {
        // A missing block has no window to close: no error here.
        const auto handle = engine.popBlock();

        // Both tests must come before the node is dereferenced to post the work.
        if (! handle.isEmpty() && ! handle.isMissing())
            postForBlock (engine, *handle.getNode(), [] (ScriptRackSpace&, Node& block)
            {
                // The window registry is asked for when the work runs, not when it is posted, and
                // may be absent by then. Only the latest window of the block is closed, so others
                // stay open.
                if (auto* windows = PluginEditorWindows::getRegistered())
                    windows->closeLatestWindowFor (block);
            });
    }

    // A block without a node is passed over silently. The editor is shown on the message thread,
    // as JUCE requires for its components.
    void openPlugin (RuntimeEngine& engine)
    {
        if (auto* node = popNode (engine))
            postForBlock (engine, *node, [] (ScriptRackSpace&, Node& block)
            {
                if (auto* windows = PluginEditorWindows::getRegistered())
                    windows->showEditorFor (block);
            });
    }

    // Finds the new plug-in's description on the calling thread and leaves the exchange to the
    // message thread. An unknown name ends the call with the block unchanged.
    void replacePlugin (RuntimeEngine& engine)
    {
        const auto name = getText (engine.popString());
        auto* node = popNode (engine);

        if (node == nullptr)
            return;

        // Only a known plug-in whose file or identifier is exactly the name: the script's
        // text never becomes a path that is loaded.
        auto* services = ScriptShowServices::getCurrent();
        // Without the services there is no list of known plug-ins to search, so this counts as not
        // found.
        const auto description = services != nullptr ? services->findKnownPluginType (name) : nullptr;

        if (description == nullptr)
            return;

        // The block of the script's own rackspace: the current rackspace may hold an
        // unrelated block of the same id, or there may be none.
        postForBlock (engine, *node, [description] (ScriptRackSpace& rackSpace, Node& block)
        {
            // The id is copied out first, so that the replacement does not depend on a reference
            // to the node it replaces.
            const auto nodeId = block.nodeId;
            // The editors must be closed before the exchange, because each belongs to the old
            // processor and must not outlive it. All windows of the block go here, not just the
            // latest.
            if (auto* windows = PluginEditorWindows::getRegistered())
                windows->closeWindowsFor (block);

            rackSpace.replaceNode (nodeId, *description);
        });
    }
} // namespace

const SystemFunctionTable& PluginFunctions::getTable()
{
    // A new function needs an entry here to be listed in the table. Its signature must give the
    // parameters in the order they are pushed, which is the reverse of the pops above.
    static const SystemFunctionTable table {
        { "GetParameterCount", "function GetParameterCount(p : Block) Autotype returns Integer system",
          "(<p : Block>)", "Gets the number of parameters in the plugin block", getParameterCount, "Plugins" },
        { "GetParameter", "function GetParameter(p : Block, index : Int) Autotype returns Double system",
          "(<p : Block>, <index : Int>)",
          "Gets the current parameter value associated with a parameter index of the plugin block. The value will be between 0.0 and 1.0",
          getParameterValue, "Plugins" },
        { "GetParameterName", "function GetParameterName(p : Block, index : Int) Autotype returns String system",
          "(<p : Block>, <index : Int>)", "Gets the name for the parameter index of the plugin block if available.", getParameterName, "Plugins" },
        { "GetParameterText", "function GetParameterText(p : Block, index : Int) Autotype returns String system",
          "(<p : Block>, <index : Int>)", "Gets the vakye as text of the given parameter index of the plugin block if available.",
          getParameterText, "Plugins" },
        { "SetParameter", "function SetParameter(p : Block, index : Int, value : double) Autotype system",
          "(<p : Block>, <index : Int>, <value : double>)", "Send a parameter value to the plugin block", setParameterValue, "Plugins" },
        { "SelectPreset", "function SelectPreset(p : Block, index : Int) autotype system",
          "(<p : Block>, <index : Int>)", "Change the preset of the block", selectPreset, "Plugins" },
        { "GetPresetName", "function GetPresetName(p : Block, index : Int) autotype returns String system",
          "(<p : Block>, <index : Int>)", "Get the name of the preset at the given index of the plugin block", getPresetName, "Plugins" },
        { "SetPluginBypassed", "function SetPluginBypassed(p : Block, bypass : Boolean) autotype system",
          "(<p : Block>, <bypass : Boolean>)", "Bypass or unbypass the plugin block", setPluginBypassed, "Plugins" },
        { "IsPluginBypassed", "function IsPluginBypassed(p : Block) autotype returns Boolean system",
          "(<p : Block>)", "Returns whether the plugin block is bypassed", isPluginBypassed, "Plugins" },
        { "GetPresetCount", "function GetPresetCount(p : Block) autotype returns Integer system",
          "(<p : Block>)", "Get the number of available presets in the plugin block", getPresetCount, "Plugins" },
        { "GetActivePreset", "function GetActivePreset(p : Block) autotype returns Integer system",
          "(<p : Block>)", "Get the index of the current preset in the plugin block", getActivePreset, "Plugins" },
        { "ClosePlugin", "function ClosePlugin(p : Block) autotype system",
          "(<p : Block>)", "Close the plugin editor", closePlugin, "Plugins" },
        { "OpenPlugin", "function OpenPlugin(p : Block) autotype system",
          "(<p : Block>)", "Open the plugin editor", openPlugin, "Plugins" },
        { "ReplacePlugin", "function ReplacePlugin(p : Block, name : String) autotype system",
          "(<p : Block>, <name : String>)", "Replace the plugin in the specified block - internal use only", replacePlugin, "Plugins" },
    };

    return table;
}

} // namespace vux
