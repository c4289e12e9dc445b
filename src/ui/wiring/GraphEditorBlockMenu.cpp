// The block menu of the wiring view and what its items do.
#include "ui/wiring/GraphEditorPanel.h"

#include "app/Globals.h"
#include "app/MainWindowServices.h"
#include "app/UserDialogs.h"
#include "midi/Rig.h"
#include "midi/RigManager.h"
#include "document/RackSpaceManager.h"
#include "document/RackSpace.h"
#include "document/RackSpaceGraph.h"
#include "internal/audio/ChameleonAudioProcessor.h"
#include "internal/audio/InternalPlugin.h"
#include "internal/midi/MIDIMessageReceiver.h"
#include "internal/midi/MIDIMessageSender.h"
#include "platform/MidiDevices.h"
#include "plugins/PluginDescription.h"
#include "ui/wiring/BusArrangementComponent.h"
#include "ui/plugin/PluginMenu.h"
#include "ui/plugin/PluginWindow.h"

namespace vux
{

namespace
{
// This name fills the first slot of the MIDI input list, both in createMenu and in
// changeMidiDevice. The two must agree, because a menu id is turned back into a device by its
// position alone.
constexpr const char* omni = "OMNI";
constexpr const char* handleCharacters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_";
constexpr int maxHandleLength = 30;

// A built-in plugin decides by its storesBusLayout flag, and a ChameleonAudioProcessor is refused
// whatever that flag says. Any other processor qualifies as soon as it has one bus in either
// direction.
bool allowsBusLayoutChange (const juce::AudioProcessor& processor)
{
    if (auto* builtIn = dynamic_cast<const InternalPlugin*> (&processor))
        return builtIn->storesBusLayout && dynamic_cast<const ChameleonAudioProcessor*> (&processor) == nullptr;

    return processor.getBusCount (true) > 0 || processor.getBusCount (false) > 0;
}

// The alias of the current rig serves as a label only. The picked item is resolved by its index in
// the list of real device names, so an alias does not reach the rackspace as a device name.
juce::String deviceMenuName (Globals& globals, const juce::String& device)
{
    if (auto* rig = globals.getRigManager().getCurrentRig())
        if (const auto alias = rig->getDeviceAliasForMidiDevice (device); alias.isNotEmpty())
            return alias;

    return device;
}

/** An empty device menu says why it is empty. */
void addNoDevicesNote (juce::PopupMenu& devices, const juce::StringArray& names, bool isInput)
{
    // The note is disabled, so it can be read but not picked.
    if (names.isEmpty())
        devices.addItem (MidiDevices::getNoDevicesText (isInput), false, false, nullptr);
}

/** Compiles a rackspace's script and shows what went wrong. */
/** After a modal menu or dialog, which runs the message loop: the rackspace that still
    shows the block's node, or null when the block or its node went meanwhile (a refresh
    deletes the block of a node that left the graph). */
RackSpace* rackSpaceAfterDialog (const juce::Component::SafePointer<GraphEditorPanel::PluginComponent>& block)
{
    // The SafePointer turns null when the component is deleted, so this test must come before any
    // use of the block, its panel or its nodeId.
    if (block == nullptr)
        return nullptr;

    // The panel is asked again because it may show another rackspace by now. A pointer fetched
    // before the dialog must not be used in place of this result.
    auto* rackSpace = block->getPanel().getRackSpace();
    return rackSpace != nullptr && rackSpace->getGraph().getNodeForId (block->nodeId) != nullptr ? rackSpace : nullptr;
}

/** The rackspaces a device change may reach: the show's, and the one shown. */
juce::Array<RackSpace*> rackSpacesToSearch (const RackSpaceManager& show, RackSpace* shown)
{
    // The shown rackspace need not be part of the show, so it is added separately. When it is in
    // the show, addIfNotAlreadyThere keeps it from being searched twice.
    juce::Array<RackSpace*> result;

    for (int i = 0; i < show.getNumRackSpaces(); ++i)
        result.addIfNotAlreadyThere (show.getRackSpace (i));

    result.addIfNotAlreadyThere (shown);
    // The shown rackspace is null when the block went during a dialog. Dropping nulls here lets
    // the caller use each entry without a test.
    result.removeAllInstancesOf (nullptr);
    return result;
}
} // namespace

//==============================================================================
juce::PopupMenu GraphEditorPanel::PluginComponent::createMenu() const
{
    // The menu is built from the node's state at this moment. Without a rackspace, node or
    // processor it stays empty, so there is nothing to pick and showMenu performs nothing.
    juce::PopupMenu menu;
    auto* rackSpace = panel.getRackSpace();
    auto* node = rackSpace != nullptr ? rackSpace->getGraph().getNodeForId (nodeId) : nullptr;
    auto* processor = node != nullptr ? node->getProcessor() : nullptr;

    if (processor == nullptr)
        return menu;

    // The audio input and output blocks keep these items visible but disabled: they cannot be
    // bypassed, removed, captioned, duplicated or replaced. Disconnect stays available for them.
    const auto isIO = isAudioInputNode || isAudioOutputNode;
    menu.addSectionHeader (rackSpace->getNodeDisplayName (nodeId));
    menu.addItem (bypassItem, "Bypass", ! isIO, ! isIO && processor->isSuspended());
    menu.addItem (removeItem, "Remove", ! isIO);
    menu.addItem (disconnectItem, "Disconnect", true);
    menu.addItem (captionItem, "Caption...", ! isIO);
    menu.addItem (duplicateItem, "Duplicate", ! isIO);
    menu.addItem (busLayoutItem, "Bus layout", allowsBusLayoutChange (*processor));

    auto& globals = panel.getServices().globals;

    if (auto* receiver = dynamic_cast<MIDIMessageReceiver*> (processor))
    {
        juce::PopupMenu devices;
        const auto current = receiver->getDeviceName();

        // A receiver with an empty device name counts as listening to OMNI already, so the item
        // appears only when a named device is set. Leaving it out does not shift the ids of the
        // devices below.
        if (current.isNotEmpty() && current != omni)
            devices.addItem (midiInDeviceBase, omni);

        const auto names = globals.getMidiInputNames();

        // Offset 0 belongs to OMNI, so the devices start at 1: with inputs A and B, B gets
        // midiInDeviceBase + 2, and changeMidiDevice finds it at index 2 of its list. The device
        // in use is shown disabled.
        for (int i = 0; i < names.size(); ++i)
            devices.addItem (midiInDeviceBase + 1 + i, deviceMenuName (globals, names[i]), names[i] != current);

        addNoDevicesNote (devices, names, true);
        menu.addSubMenu ("Change MIDI Input Device", devices);
    }
    else if (auto* sender = dynamic_cast<MIDIMessageSender*> (processor))
    {
        juce::PopupMenu devices;
        const auto names = globals.getMidiOutputNames();

        // Outputs have no OMNI entry, so the offset is the plain index: the first output is
        // midiOutDeviceBase itself.
        for (int i = 0; i < names.size(); ++i)
            devices.addItem (midiOutDeviceBase + i, names[i], names[i] != sender->getDeviceName());

        addNoDevicesNote (devices, names, false);

        menu.addSubMenu ("Change MIDI Output Device", devices);
    }

    menu.addSeparator();

    // Both switches act on the handle, so they are disabled until the block has one. "Set
    // handle..." is the way to get there and can set all three in one dialog.
    const auto hasHandle = rackSpace->getNodeHandleName (nodeId).isNotEmpty();
    juce::PopupMenu handle;
    handle.addItem (handleItem, "Set handle...", true);
    handle.addItem (oscItem, "OSC Enabled", hasHandle, rackSpace->isNodeOSCEnabled (nodeId));
    handle.addItem (scriptItem, "VXScript Enabled", hasHandle, rackSpace->isNodeScriptEnabled (nodeId));
    menu.addSubMenu ("OSC/VXScript Handle", handle);
    menu.addSeparator();
    menu.addItem (editItem, "Edit plugin", true);
    menu.addItem (closeItem, "Close plugin", true);

    // The replace menu is offered only where the panel sits inside a component that provides
    // MainWindowServices. Its ids come from PluginMenu and are turned back into a plugin by
    // replacePlugin.
    if (findParentComponentOfClass<MainWindowServices>() != nullptr)
    {
        juce::PopupMenu plugins;
        PluginMenu::createPluginMenu (panel.getServices().globals, plugins);
        menu.addSubMenu ("Replace plugin", plugins, ! isIO);
    }

    return menu;
}

// The menu is modal and runs the message loop, so this block can be deleted while it is open. The
// SafePointer is tested before any member is touched, and a result of 0 means the menu was
// dismissed.
void GraphEditorPanel::PluginComponent::showMenu()
{
    const SafePointer<PluginComponent> alive (this);
    const auto result = createMenu().showMenu (juce::PopupMenu::Options().withMousePosition());

    if (alive != nullptr && result > 0)
        performMenuItem (result);
}

// Fixed items are handled in the switch and return from there. What falls through carries a
// computed id, either a MIDI device or a plugin from the replace menu. The node is looked up
// afresh, as it may have left the graph while the menu was open.
void GraphEditorPanel::PluginComponent::performMenuItem (int result)
{
    auto* rackSpace = panel.getRackSpace();
    auto* node = rackSpace != nullptr ? rackSpace->getGraph().getNodeForId (nodeId) : nullptr;

    if (node == nullptr || result <= 0)
        return;

    switch (result)
    {
        case bypassItem:
            rackSpace->setNodeBypassed (nodeId, ! panel.isNodeBypassed (nodeId));
            return;

        case removeItem:
        {
            // This has to be read before removeNode, since the answer depends on a node that is
            // gone afterwards. The windows are closed first as well, while the node pointer is
            // still valid.
            const auto wasScripted = rackSpace->isNodeScriptEnabled (nodeId);
            PluginWindow::closeWindowsFor (node);
            rackSpace->removeNode (nodeId);

            // The rackspace is looked up again when the call runs: it may be gone by then.
            if (wasScripted && ! juce::MessageManager::getInstance()->hasStopMessageBeenSent())
                juce::MessageManager::callAsync ([uid = rackSpace->uid, weakPanel = juce::Component::SafePointer<GraphEditorPanel> (&panel),
                                                  &show = panel.getServices().show]
                {
                    // The show is asked first. A rackspace that is only shown in the panel is not
                    // found there, so the panel is the second place to look, and its uid must
                    // match because it may have moved on to another rackspace.
                    auto* target = show.getRackSpaceByUid (uid);

                    if (target == nullptr && weakPanel != nullptr && weakPanel->getRackSpace() != nullptr
                        && weakPanel->getRackSpace()->uid == uid)
                        target = weakPanel->getRackSpace();

                    if (target != nullptr)
                        target->compileScript (true);
                });

            panel.updateComponents();   // deletes this block
            // Nothing may touch a member after the refresh, so the case leaves at once.
            return;
        }

        case disconnectItem:
        {
            auto& graph = rackSpace->getGraph();

            // Counting down keeps the index right while connections are removed: taking out number
            // 3 of 5 moves number 4 into its place, and that one has been looked at already.
            for (int i = graph.getNumConnections(); --i >= 0;)
                if (const auto* c = graph.getConnection (i); c->sourceNodeId == nodeId || c->destNodeId == nodeId)
                    graph.removeConnection (i);

            // One notification after the loop covers all the removed connections.
            rackSpace->changed();
            return;
        }

        case editItem:
            // A processor without an editor of its own gets the generic window.
            openEditorWindow (node->getProcessor() != nullptr && node->getProcessor()->hasEditor() ? PluginWindow::normal
                                                                                                   : PluginWindow::generic);
            return;

        case closeItem:
            PluginWindow::closeWindowsFor (node);
            return;

        case oscItem:
            rackSpace->setNodeOSCEnabled (nodeId, ! rackSpace->isNodeOSCEnabled (nodeId));
            return;

        case scriptItem:
            rackSpace->setNodeScriptEnabled (nodeId, ! rackSpace->isNodeScriptEnabled (nodeId));
            return;

        case duplicateItem:
        {
            // An id of 0 is treated as "no copy was made", and then there is nothing to place.
            const auto copyId = rackSpace->duplicateNode (node);

            // The y property is a fraction of the panel height, so the pixel offset is divided by
            // it. A block 60 high in a panel 600 high puts its copy 60 * 1.2 / 600 = 0.12 below
            // startY. The jmax avoids a division by zero in a panel without height.
            if (auto* copy = copyId != 0 ? rackSpace->getGraph().getNodeForId (copyId) : nullptr)
                copy->properties.set ("y", getHeight() * 1.2 / juce::jmax (1, panel.getHeight()) + startY);

            return;
        }

        case captionItem:
        {
            // The id is copied because nodeId is a member and cannot be read once the block is
            // deleted. The dialog edits text in place, and the name is set only if the dialog was
            // accepted and the node is still there.
            const SafePointer<PluginComponent> alive (this);
            const auto id = nodeId;
            auto text = rackSpace->getNodeDisplayName (id);

            if (askForText ("Rename", "Please type a new caption for this plugin", text, false))
                if (auto* stillShown = rackSpaceAfterDialog (alive))
                    stillShown->setNodeName (id, text);

            return;
        }

        case handleItem:
        {
            // The dialog works on local copies of the handle and both switches, so cancelling
            // changes nothing. They are written back one by one, and only where they differ.
            const SafePointer<PluginComponent> alive (this);
            const auto id = nodeId;
            const auto oldHandle = rackSpace->getNodeHandleName (id);
            auto text = oldHandle;
            auto osc = rackSpace->isNodeOSCEnabled (id);
            auto script = rackSpace->isNodeScriptEnabled (id);

            if (! askForTextWithOptions ("OSC/VXScript Handle name", "Please enter a new OSC/VXScript Handle name for this block",
                                         text, maxHandleLength, handleCharacters, &osc, "Enable OSC", &script, "Use in VXScript"))
                return;

            // The dialog ran the message loop: the block may have left the graph meanwhile.
            if ((rackSpace = rackSpaceAfterDialog (alive)) == nullptr)
                return;

            if (text != oldHandle)
                rackSpace->setNodeHandleName (id, text);

            // The switches are compared with what the rackspace reports now, after the rename, and
            // not with the values read before the dialog.
            if (rackSpace->isNodeOSCEnabled (id) != osc)
                rackSpace->setNodeOSCEnabled (id, osc);

            if (rackSpace->isNodeScriptEnabled (id) != script)
                rackSpace->setNodeScriptEnabled (id, script);

            return;
        }

        case busLayoutItem:
            editBusLayout();
            return;

        default:
            break;
    }

    // One test covers both device ranges, which relies on midiInDeviceBase lying below
    // midiOutDeviceBase. Ids of the plugin menu must stay outside this range, or picking a plugin
    // would be taken for a device change.
    if (result >= midiInDeviceBase && result < midiOutDeviceBase + 10000)
        changeMidiDevice (result);
    else
        replacePlugin (result);
}

// The window is asked for by node and kind, and nothing happens when none is returned. The kinds
// used here are PluginWindow::normal and PluginWindow::generic.
void GraphEditorPanel::PluginComponent::openEditorWindow (int kind)
{
    auto* rackSpace = panel.getRackSpace();
    auto* node = rackSpace != nullptr ? rackSpace->getGraph().getNodeForId (nodeId) : nullptr;

    if (node == nullptr)
        return;

    if (auto* window = PluginWindow::getWindowFor (node, kind))
        window->toFront (true);
}

// The caller must have checked that the rackspace and the node exist, as performMenuItem does. The
// direction is taken from the type of the processor, not from the range the id lies in.
void GraphEditorPanel::PluginComponent::changeMidiDevice (int result)
{
    auto* rackSpace = panel.getRackSpace();
    auto* node = rackSpace->getGraph().getNodeForId (nodeId);
    const auto isInput = dynamic_cast<MIDIMessageReceiver*> (node->getProcessor()) != nullptr;
    auto* sender = dynamic_cast<MIDIMessageSender*> (node->getProcessor());

    if (! isInput && sender == nullptr)
        return;

    // The block may be gone after the question below: what it needs later is taken now.
    auto& globals = panel.getServices().globals;
    auto& show = panel.getServices().show;
    juce::StringArray devices;

    if (isInput)
    {
        // The order must mirror createMenu: OMNI first, then the inputs as the globals list them.
        devices.add (omni);
        devices.addArray (globals.getMidiInputNames());
    }
    else
    {
        devices = globals.getMidiOutputNames();
    }

    const auto index = result - (isInput ? midiInDeviceBase : midiOutDeviceBase);

    // The device list is fetched again and may have become shorter since the menu was built. An
    // index beyond its end is ignored.
    if (! juce::isPositiveAndBelow (index, devices.size()))
        return;

    // The old device is copied before anything changes. The loop below also changes this block,
    // and comparing with its live value would stop matching the others from then on.
    const auto newDevice = devices[index];
    const auto oldDevice = isInput ? dynamic_cast<MIDIMessageReceiver*> (node->getProcessor())->getDeviceName()
                                   : sender->getDeviceName();
    const auto name = rackSpace->getNodeDisplayName (nodeId);
    const auto kind = juce::String (isInput ? "MidiIn" : "MidiOut");
    const SafePointer<PluginComponent> alive (this);
    const auto id = nodeId;

    if (! askOkCancel ("Do you want to change all similar " + kind + " blocks in every rackspaces?", "Change all blocks?",
                       "Yes", "No", true))
    {
        // Answering "No" limits the change to this one block, provided it survived the question.
        if (auto* stillShown = rackSpaceAfterDialog (alive))
            stillShown->setMidiNodeDevice (id, newDevice);

        return;
    }

    const auto byCaption = askOkCancel ("Do you want to use the caption or the current device to find other matching blocks",
                                        "Choose option", "Use caption", "Use current device", true);

    // The block may be gone by now, in which case the shown rackspace is null and only those of
    // the show are searched. The block that was clicked gets no call of its own; it is changed
    // because it matches itself.
    for (auto* each : rackSpacesToSearch (show, rackSpaceAfterDialog (alive)))
    {
        auto& graph = each->getGraph();

        for (int i = 0; i < graph.getNumNodes(); ++i)
        {
            auto* other = graph.getNode (i);
            auto* otherProcessor = other->getProcessor();
            auto* receiver = dynamic_cast<MIDIMessageReceiver*> (otherProcessor);
            auto* otherSender = dynamic_cast<MIDIMessageSender*> (otherProcessor);

            // Only blocks of the same direction are considered. Past this line the pointer for
            // that direction is not null, which the device comparison below relies on.
            if (isInput ? receiver == nullptr : otherSender == nullptr)
                continue;

            const auto matches = byCaption ? each->getNodeDisplayName (other->nodeId) == name
                                           : (isInput ? receiver->getDeviceName() : otherSender->getDeviceName()) == oldDevice;

            if (matches)
                each->setMidiNodeDevice (other->nodeId, newDevice);
        }
    }
}

// The processor is stopped while its buses are being edited and started again before the new
// layout is applied. As in changeMidiDevice, the caller must have checked the rackspace and the
// node.
void GraphEditorPanel::PluginComponent::editBusLayout()
{
    auto* rackSpace = panel.getRackSpace();
    auto* node = rackSpace->getGraph().getNodeForId (nodeId);
    auto* processor = node->getProcessor();

    if (processor == nullptr)
        return;

    // The node is held while the dialog runs, so that it cannot go from under the editor.
    const AudioProcessorGraph::Node::Ptr held (node);
    const auto wasSuspended = processor->isSuspended();
    // Suspending comes first, so that the processor is not asked for audio after its resources are
    // released.
    processor->suspendProcessing (true);
    processor->releaseResources();

    const SafePointer<PluginComponent> alive (this);
    // The editor is owned here and outlives the modal loop, because the chosen layout is read from
    // it at the end.
    auto editor = std::make_unique<BusArrangementComponent> (*node);
    editor->setSize (400, 400);
    const auto result = BusArrangementComponent::runModal (*editor, &panel);

    // A processor that was suspended before the dialog is not woken up by it. Otherwise it is
    // prepared first and resumed second, so that it does not process unprepared.
    if (! wasSuspended)
    {
        processor->prepareToPlay (processor->getSampleRate(), processor->getBlockSize());
        processor->suspendProcessing (false);
    }

    // The layout is applied only if the dialog returned 1 and the id still leads to this very
    // node. Holding the node keeps it alive but not in the graph, so it may have been removed or
    // replaced meanwhile.
    if (result == 1 && (rackSpace = rackSpaceAfterDialog (alive)) != nullptr && rackSpace->getGraph().getNodeForId (node->nodeId) == node)
        rackSpace->setNodeBusesLayout (node, editor->getPendingLayout());
}

// The script state is read before the node is replaced, as in the remove case, so that it
// describes the old plugin.
void GraphEditorPanel::PluginComponent::replacePlugin (int result)
{
    auto* rackSpace = panel.getRackSpace();
    const auto wasScripted = rackSpace->isNodeScriptEnabled (nodeId);

    if (const auto description = PluginMenu::findPluginDescriptionForMenu (panel.getServices().globals, result))
    {
        rackSpace->replaceNode (nodeId, *description);
        // The component stays and keeps its nodeId, so the flag has to be read again for the new
        // plugin before the block is redrawn.
        isPlaceholder = rackSpace->isPlaceholderNode (nodeId);
        repaint();
    }

    if (wasScripted)
        rackSpace->compileScript (true);
}

} // namespace vux
