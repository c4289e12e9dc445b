// The rackspace half of the OSC command table: switching rackspaces and variations, tempo,
// transpose, master level, transport, recorder, tuner, snapshots of song parts, and the lists
// a control surface asks for.
#include "control/RackSpaceOSCCommands.h"

#include "app/Globals.h"
#include "app/NotificationNames.h"
#include "app/TapTempoDetector.h"
#include "osc/OSCArguments.h"
#include "osc/OSCServer.h"
#include "document/RackSpaceManager.h"
#include "document/RackSpace.h"
#include "document/RackSpaceCommandTable.h"
#include "document/RackSpaceGraph.h"
#include "document/RackSpacePanel.h"
#include "script/library/ScriptShowServices.h"
#include "setlist/SetlistManager.h"
#include "widgets/VuxRackWidget.h"

#include <cmath>

namespace vux
{

using namespace OSCArguments;

namespace RackSpaceOSCCommands
{

Targets& getTargets()
{
    static Targets targets;
    return targets;
}

namespace
{
using Message = juce::OSCMessage;
using Handler = std::function<void (const Message&)>;

constexpr float masterFaderUnity = 0.706f;
constexpr float minimumTempo = 20.0f, maximumTempo = 999.0f;

RackSpaceManager& manager() { return *RackSpaceManager::getInstance(); }
bool inSetlistMode()        { return Globals::getInstance().isSetlistMode(); }

void onReceiveThread (RackSpace& rackSpace, const char* address, Handler handler)
{
    rackSpace.getOSCAddresses().addRealtimeHandler (address, guarded (std::move (handler)), -1);
}

void onMessageThread (RackSpace& rackSpace, const char* address, Handler handler)
{
    rackSpace.getOSCAddresses().addHandler (address, guarded (std::move (handler)));
}

/** Work that switches, run on the message thread unless a switch is running or pending. */
void postSwitch (std::function<void()> work)
{
    if (auto* m = RackSpaceManager::getInstance())
        m->requestSwitchWork (std::move (work));
}

/** The same, for work on this rackspace, which may be gone by the time it runs. */
void postSwitchOn (RackSpace& rackSpace, std::function<void (RackSpace&)> work)
{
    postSwitch ([r = &rackSpace, work = std::move (work)]
    {
        if (manager().indexOfRackSpace (r) >= 0)
            work (*r);
    });
}

bool isUsableTempo (float bpm) { return std::isfinite (bpm) && bpm >= minimumTempo && bpm <= maximumTempo; }

void sendBundle (std::initializer_list<Message> head, const juce::Array<Message>& body, const Message& tail)
{
    juce::OSCBundle bundle (juce::OSCTimeTag::immediately);

    for (const auto& m : head)
        bundle.addElement (m);

    for (const auto& m : body)
        bundle.addElement (m);

    bundle.addElement (tail);
    OSCServer::getInstance().sendBundle (bundle);
}

Message messageTo (const juce::String& address) { return Message (juce::OSCAddressPattern (address)); }

//==============================================================================
void registerSwitching (RackSpace& rackSpace)
{
    onReceiveThread (rackSpace, "/RackSpace/SetVariation", [&rackSpace] (const Message& m)
    {
        if (inSetlistMode() || m.size() != 1)
            return;

        if (const auto index = readIndex (m[0]))
            postSwitchOn (rackSpace, [variation = *index] (RackSpace& r) { r.selectVariation (variation, true, false); });
    });

    onReceiveThread (rackSpace, "/Vuxstage/SwitchToRack", [] (const Message& m)
    {
        if (inSetlistMode() || m.isEmpty())
            return;

        juce::String name;
        std::optional<int> index;

        if (m[0].isString())
            name = m[0].getString();
        else if (index = readIndex (m[0]); ! index)
            return;

        auto variation = std::optional<int> (-1);

        if (m.size() >= 2)
            variation = readIndex (m[1]);

        if (! variation)
            return;

        postSwitch ([name, index, variation = juce::jmax (-1, *variation)]
        {
            const auto target = index ? *index : manager().findRackSpaceIndexByName (name);

            if (target >= 0)
                manager().switchToRackSpace (target, variation, true);
        });
    });

    onMessageThread (rackSpace, "/Vuxstage/SwitchToProgramNumber", [] (const Message& m)
    {
        if (inSetlistMode() || m.isEmpty() || m.size() > 3)
            return;

        for (const auto& argument : m)
            if (! argument.isInt32())
                return;

        auto& show = manager();

        if (m.size() == 3)
        {
            show.setBankMSB (m[0].getInt32());
            show.setBankLSB (m[1].getInt32());
        }
        else if (m.size() == 2)
        {
            const auto bank = m[0].getInt32();
            show.setBankMSB (bank / 128);
            show.setBankLSB (bank - 128 * (bank / 128));
        }

        show.switchToProgramNumber (m[m.size() - 1].getInt32());
    });

    onReceiveThread (rackSpace, "/Vuxstage/MoveDown", [] (const Message&)
    {
        if (! inSetlistMode())
            postSwitch ([] { manager().moveDown(); });
    });

    onReceiveThread (rackSpace, "/Vuxstage/MoveUp", [] (const Message&)
    {
        if (! inSetlistMode())
            postSwitch ([] { manager().moveUp(); });
    });

    for (auto [address, step] : { std::pair<const char*, int> { "/Vuxstage/NextRackSpace", 1 }, { "/Vuxstage/PrevRackSpace", -1 } })
    {
        onReceiveThread (rackSpace, address, [step = step] (const Message&)
        {
            if (! inSetlistMode())
                postSwitch ([step]
                {
                    if (const auto target = manager().getActiveIndex() + step; target >= 0)
                        manager().switchToRackSpace (target, 0, true);
                });
        });
    }

    for (auto [address, step] : { std::pair<const char*, int> { "/RackSpace/NextVariation", 1 }, { "/RackSpace/PrevVariation", -1 } })
    {
        onReceiveThread (rackSpace, address, [&rackSpace, step = step] (const Message&)
        {
            if (! inSetlistMode())
                postSwitchOn (rackSpace, [step] (RackSpace& r) { r.selectVariation (r.getCurrentVariation() + step, true, false); });
        });
    }
}

//==============================================================================
void registerShowControls (RackSpace& rackSpace)
{
    onMessageThread (rackSpace, "/Tap", [] (const Message&) { TapTempoDetector::tap(); });

    onMessageThread (rackSpace, "/SetMasterFader", [] (const Message& m)
    {
        if (m.size() != 1)
            return;

        const auto position = readFloat (m[0]);

        if (std::isfinite (position))
            Globals::getInstance().setMasterVolume ((float) ((double) juce::jlimit (0.0f, 1.0f, position) * (double) masterFaderUnity));
    });

    onMessageThread (rackSpace, "/SetGlobalTranspose", [] (const Message& m)
    {
        if (m.size() == 1)
            manager().setGlobalTranspose (readInt (m[0]), true);
    });

    onMessageThread (rackSpace, "/GetGlobalTranspose", [] (const Message& m)
    {
        if (m.isEmpty())
            OSCServer::getInstance().sendMessage (Message (juce::OSCAddressPattern ("/GlobalTranspose"), (juce::int32) manager().getGlobalTranspose()));
    });

    onMessageThread (rackSpace, "/RecordInputs", [] (const Message& m)
    {
        if (m.size() != 1)
            return;

        const auto record = readInt (m[0]) > 0;

        if (auto* show = ScriptShowServices::getCurrent())
            show->setRecording (record);
    });

    onMessageThread (rackSpace, "/GetRecordStatus", [] (const Message&)
    {
        const auto* show = ScriptShowServices::getCurrent();
        const auto recording = show != nullptr && show->isRecording();
        OSCServer::getInstance().sendMessage (Message (juce::OSCAddressPattern ("/RecordStatus"), (juce::int32) (recording ? 1 : 0)));
    });

    onMessageThread (rackSpace, "/SetBPM", [] (const Message& m)
    {
        if (m.size() != 1)
            return;

        if (const auto bpm = readNumber (m[0]); isUsableTempo (bpm))
            manager().setTempo (bpm);
    });

    onMessageThread (rackSpace, "/AdjustBPM", [] (const Message& m)
    {
        if (m.size() != 1)
            return;

        if (const auto bpm = (float) manager().getTempo() + readNumber (m[0]); isUsableTempo (bpm))
            manager().setTempo (bpm);
    });

    onMessageThread (rackSpace, "/GetCurrentBPM", [] (const Message& m)
    {
        if (m.isEmpty())
            OSCServer::getInstance().sendMessage (Message (juce::OSCAddressPattern ("/CurrentBPM"), (juce::int32) (float) manager().getTempo()));
    });

    onMessageThread (rackSpace, "/Play", [] (const Message& m)
    {
        if (m.size() != 1)
            return;

        if (const auto value = readNumber (m[0]); std::isfinite (value))
            manager().enablePlayhead (value >= 0.5f, false);
    });

    // Pressed twice within the manager's interval, it resets the audio device, as the button does.
    onMessageThread (rackSpace, "/Panic", [] (const Message&) { manager().panic(); });

    onMessageThread (rackSpace, "/TunerView/SetValue", [] (const Message& m)
    {
        if (m.size() != 1)
            return;

        const auto value = readNumber (m[0]);
        const auto& targets = getTargets();
        const auto active = targets.isTunerActive != nullptr && targets.isTunerActive();

        if (std::isfinite (value) && (value >= 0.5f) != active)
            Globals::getInstance().getActionBroadcaster().sendActionMessage (MSG_TOGGLE_TUNER_VIEW);
    });

    for (auto [address, take] : { std::pair<const char*, bool> { "/SongPart/TakeSnapshot", true }, { "/SongPart/ClearSnapshot", false } })
    {
        onMessageThread (rackSpace, address, [take = take] (const Message&)
        {
            auto* setlists = SetlistManager::getInstance();
            auto* setlist = setlists != nullptr && inSetlistMode() ? setlists->getActiveSetlist() : nullptr;
            auto* song = setlist != nullptr ? setlist->getActiveSong() : nullptr;
            auto* part = song != nullptr ? song->parts[song->currentPart] : nullptr;

            if (part != nullptr && take)
                part->takeSnapshot();
            else if (part != nullptr)
                part->clearSnapshot (false);
        });
    }
}

//==============================================================================
void registerLists (RackSpace& rackSpace)
{
    onMessageThread (rackSpace, "/RackSpace/ListOSCPlugins", [&rackSpace] (const Message&)
    {
        juce::Array<Message> names;
        auto& graph = rackSpace.getGraph();

        for (int i = 0; i < graph.getNumNodes(); ++i)
        {
            auto* node = graph.getNode (i);
            const auto handle = rackSpace.getNodeHandleName (node->nodeId);

            if (handle.trim().isNotEmpty() && (bool) node->properties["nodeOSCEnabled"])
                names.add (Message (juce::OSCAddressPattern ("/PluginName"), handle));
        }

        sendBundle ({ messageTo ("/PluginListStart") }, names, messageTo ("/PluginListEnd"));
    });

    onMessageThread (rackSpace, "/RackSpace/ListOSCWidgets", [&rackSpace] (const Message&)
    {
        juce::Array<Message> widgets;

        // A handle no OSC address can hold ends the listing as a parse error: nothing is sent.
        for (auto* widget : rackSpace.getPanelWidgets())
            if (const auto handle = widget->getWidgetHandle(); handle.trim().isNotEmpty())
                widgets.add (Message (juce::OSCAddressPattern ("/Widget/" + handle), widget->getWidgetTypeName()));

        sendBundle ({ messageTo ("/WidgetListStart") }, widgets, messageTo ("/WidgetListEnd"));
    });

    onMessageThread (rackSpace, "/Vuxstage/ListAllRackspaces", [] (const Message&)
    {
        auto& show = manager();
        const auto count = show.getNumRackSpaces();
        juce::Array<Message> entries;

        for (int j = 0; j < count; ++j)
            if (auto* r = show.getRackSpace (j))
                entries.add (Message (juce::OSCAddressPattern ("/Rackspace"), (juce::int32) j, r->getName()));

        sendBundle ({ messageTo ("/RackspaceListStart"), Message (juce::OSCAddressPattern ("/RackspaceCount"), (juce::int32) count) },
                    entries, messageTo ("/RackspaceListEnd"));
    });

    onMessageThread (rackSpace, "/Vuxstage/ListAllVariations", [] (const Message& m)
    {
        auto* target = m.size() == 1 ? manager().getRackSpaceByName (readString (m[0]))
                                     : manager().getCurrentRackSpace (false);

        if (target == nullptr)
            return;

        juce::Array<Message> names;

        for (auto* variation : target->getVariations())
            names.add (Message (juce::OSCAddressPattern ("/Variation"), variation->name));

        sendBundle ({ messageTo ("/VariationListStart") }, names, messageTo ("/VariationListEnd"));
    });

    onMessageThread (rackSpace, "/Refresh", [&rackSpace] (const Message&)
    {
        rackSpace.getPanel().sendOSCSnapshot (false);
    });
}
} // namespace

void registerRackspaceCommands (RackSpace& rackSpace)
{
    registerSwitching (rackSpace);
    registerShowControls (rackSpace);
    registerLists (rackSpace);
}

namespace
{
struct ShowCommandTable final : RackSpaceCommandTable
{
    void addSongCommands (RackSpace& rackSpace) const override       { registerSongCommands (rackSpace); }
    void addRackSpaceCommands (RackSpace& rackSpace) const override  { registerRackspaceCommands (rackSpace); }
};
} // namespace

void install()
{
    static const ShowCommandTable table;
    RackSpaceCommandTable::setCurrent (&table);
}

} // namespace RackSpaceOSCCommands
} // namespace vux
