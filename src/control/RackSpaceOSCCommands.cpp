// The rackspace half of the OSC command table: switching rackspaces and variations, tempo,
// transpose, master level, transport, recorder, tuner, snapshots of song parts, and the lists
// a control surface asks for.
#include "control/RackSpaceOSCCommands.h"

#include "app/Globals.h"
#include "control/ShowCommandServices.h"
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

// One set of hooks shared by the whole program. It is returned by reference so that it can be
// filled in from outside, and the tuner command reads it on each call.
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
// Both ends count as usable. Tempos outside the range are ignored by the commands, not clamped to
// it.
constexpr float minimumTempo = 20.0f, maximumTempo = 999.0f;


// The handler runs where the message arrives, so the commands registered this way only check their
// arguments there and leave the switching itself to postSwitch().
void onReceiveThread (RackSpace& rackSpace, const char* address, Handler handler)
{
    rackSpace.addRealtimeHandler (address, guarded (std::move (handler)), -1);
}

void onMessageThread (RackSpace& rackSpace, const char* address, Handler handler)
{
    rackSpace.addHandler (address, guarded (std::move (handler)));
}

/** Work that switches, run on the message thread unless a switch is running or pending. */
void postSwitch (const ShowCommandServices& s, std::function<void()> work)
{
    // Without a show the work is dropped.
    if (auto* m = s.findShow())
        m->requestSwitchWork (std::move (work));
}

/** The same, for work on this rackspace, which may be gone by the time it runs. */
void postSwitchOn (const ShowCommandServices& s, RackSpace& rackSpace, std::function<void (RackSpace&)> work)
{
    // The raw pointer is only compared until indexOfRackSpace() has found it among the show's
    // rackspaces; it is not dereferenced before that. The services are captured by reference, so
    // they must outlive every handler and every piece of queued work.
    postSwitch (s, [&s, r = &rackSpace, work = std::move (work)]
    {
        if (s.show().indexOfRackSpace (r) >= 0)
            work (*r);
    });
}

bool isUsableTempo (float bpm) { return std::isfinite (bpm) && bpm >= minimumTempo && bpm <= maximumTempo; }

// Adds head, body and tail in that order to one bundle, so the client gets a whole list in one
// packet. An empty body still sends the start and end markers, which tells the client that the
// list is empty.
void sendBundle (OSCServer& osc, std::initializer_list<Message> head, const juce::Array<Message>& body, const Message& tail)
{
    juce::OSCBundle bundle (juce::OSCTimeTag::immediately);

    for (const auto& m : head)
        bundle.addElement (m);

    for (const auto& m : body)
        bundle.addElement (m);

    bundle.addElement (tail);
    osc.sendBundle (bundle);
}

Message messageTo (const juce::String& address) { return Message (juce::OSCAddressPattern (address)); }

//==============================================================================
void registerSwitching (const ShowCommandServices& s, RackSpace& rackSpace)
{
    onReceiveThread (rackSpace, "/RackSpace/SetVariation", [&rackSpace, &s] (const Message& m)
    {
        // Setlist mode is tested when the message arrives, not again when the queued work runs.
        if (s.inSetlistMode() || m.size() != 1)
            return;

        // An argument that readIndex() does not accept leaves the optional empty, and the message
        // is ignored.
        if (const auto index = readIndex (m[0]))
            postSwitchOn (s, rackSpace, [variation = *index] (RackSpace& r) { r.selectVariation (variation, true, false); });
    });

    onReceiveThread (rackSpace, "/Vuxstage/SwitchToRack", [&s] (const Message& m)
    {
        if (s.inSetlistMode() || m.isEmpty())
            return;

        juce::String name;
        std::optional<int> index;

        // The first argument's type decides: a string is looked up as a name, anything else must
        // be a usable index. A string "3" therefore means a rackspace called 3, not the one at
        // index 3.
        if (m[0].isString())
            name = m[0].getString();
        else if (index = readIndex (m[0]); ! index)
            return;

        // Starts at -1 for a message without a second argument. A second argument that cannot be
        // read empties the optional, and the whole message is then ignored instead of switching
        // with a default.
        auto variation = std::optional<int> (-1);

        if (m.size() >= 2)
            variation = readIndex (m[1]);

        if (! variation)
            return;

        // Copies of the name and index go into the work because the message is gone by the time it
        // runs. Variations below -1 are raised to -1.
        postSwitch (s, [&s, name, index, variation = juce::jmax (-1, *variation)]
        {
            // The name is resolved here, on the message thread, against the rackspaces that exist
            // at the moment of the switch. A negative result means there is no target, and nothing
            // happens.
            const auto target = index ? *index : s.show().findRackSpaceIndexByName (name);

            if (target >= 0)
                s.show().switchToRackSpace (target, variation, true);
        });
    });

    onMessageThread (rackSpace, "/Vuxstage/SwitchToProgramNumber", [&s] (const Message& m)
    {
        if (s.inSetlistMode() || m.isEmpty() || m.size() > 3)
            return;

        // All arguments are checked before the first bank call, so a malformed message cannot
        // leave the bank changed without a program switch.
        for (const auto& argument : m)
            if (! argument.isInt32())
                return;

        auto& show = s.show();

        // Three arguments are bank MSB, bank LSB and program; two are a combined bank number and
        // program; one is the program alone, which leaves the bank as it is.
        if (m.size() == 3)
        {
            show.setBankMSB (m[0].getInt32());
            show.setBankLSB (m[1].getInt32());
        }
        else if (m.size() == 2)
        {
            const auto bank = m[0].getInt32();
            // Splits the bank number into two 7-bit halves: bank 300 gives MSB 2 and LSB 300 - 256
            // = 44.
            show.setBankMSB (bank / 128);
            show.setBankLSB (bank - 128 * (bank / 128));
        }

        // The program number is the last argument in all three forms, and the bank has to be set
        // before it is used.
        show.switchToProgramNumber (m[m.size() - 1].getInt32());
    });

    onReceiveThread (rackSpace, "/Vuxstage/MoveDown", [&s] (const Message&)
    {
        if (! s.inSetlistMode())
            postSwitch (s, [&s] { s.show().moveDown(); });
    });

    onReceiveThread (rackSpace, "/Vuxstage/MoveUp", [&s] (const Message&)
    {
        if (! s.inSetlistMode())
            postSwitch (s, [&s] { s.show().moveUp(); });
    });

    for (auto [address, step] : { std::pair<const char*, int> { "/Vuxstage/NextRackSpace", 1 }, { "/Vuxstage/PrevRackSpace", -1 } })
    {
        // The init capture copies the step into the handler, which outlives the loop; a structured
        // binding cannot be captured by name in C++17.
        onReceiveThread (rackSpace, address, [&s, step = step] (const Message&)
        {
            if (! s.inSetlistMode())
                postSwitch (s, [&s, step]
                {
                    // Counted from the rackspace active when the work runs, not when the message
                    // came. There is no wrap-around at the lower end: stepping back from index 0
                    // gives -1 and is ignored. The upper end is left to switchToRackSpace().
                    if (const auto target = s.show().getActiveIndex() + step; target >= 0)
                        s.show().switchToRackSpace (target, 0, true);
                });
        });
    }

    for (auto [address, step] : { std::pair<const char*, int> { "/RackSpace/NextVariation", 1 }, { "/RackSpace/PrevVariation", -1 } })
    {
        onReceiveThread (rackSpace, address, [&rackSpace, &s, step = step] (const Message&)
        {
            // The step is added to the variation current when the work runs. No range is checked
            // here, so selectVariation() receives -1 when stepping back from 0.
            if (! s.inSetlistMode())
                postSwitchOn (s, rackSpace, [step] (RackSpace& r) { r.selectVariation (r.getCurrentVariation() + step, true, false); });
        });
    }
}

//==============================================================================
void registerShowControls (const ShowCommandServices& s, RackSpace& rackSpace)
{
    onMessageThread (rackSpace, "/Tap", [&s] (const Message&) { s.globals.getTapTempoDetector().tap(); });

    onMessageThread (rackSpace, "/SetMasterFader", [&s] (const Message& m)
    {
        if (m.size() != 1)
            return;

        const auto position = readFloat (m[0]);

        // Tested before clamping because jlimit() lets NaN through. The fader's 0..1 is then
        // scaled so that its top gives 0.706: 0.5 becomes 0.353, and 2.0 is clamped to 1 and gives
        // 0.706.
        if (std::isfinite (position))
            s.globals.setMasterVolume ((float) ((double) juce::jlimit (0.0f, 1.0f, position) * (double) masterFaderUnity));
    });

    onMessageThread (rackSpace, "/SetGlobalTranspose", [&s] (const Message& m)
    {
        if (m.size() == 1)
            s.show().setGlobalTranspose (readInt (m[0]), true);
    });

    onMessageThread (rackSpace, "/GetGlobalTranspose", [&s] (const Message& m)
    {
        if (m.isEmpty())
            s.osc.sendMessage (Message (juce::OSCAddressPattern ("/GlobalTranspose"), (juce::int32) s.show().getGlobalTranspose()));
    });

    onMessageThread (rackSpace, "/RecordInputs", [&s] (const Message& m)
    {
        if (m.size() != 1)
            return;

        // Any value above 0 starts recording; 0 and negative values stop it.
        const auto record = readInt (m[0]) > 0;

        if (auto* show = ScriptShowServices::getCurrent())
            show->setRecording (record);
    });

    onMessageThread (rackSpace, "/GetRecordStatus", [&s] (const Message&)
    {
        const auto* show = ScriptShowServices::getCurrent();
        // Without show services the answer is still sent, as 0, so a client that asks is not left
        // waiting.
        const auto recording = show != nullptr && show->isRecording();
        s.osc.sendMessage (Message (juce::OSCAddressPattern ("/RecordStatus"), (juce::int32) (recording ? 1 : 0)));
    });

    onMessageThread (rackSpace, "/SetBPM", [&s] (const Message& m)
    {
        if (m.size() != 1)
            return;

        // The finite test inside isUsableTempo() also turns away NaN and infinity.
        if (const auto bpm = readNumber (m[0]); isUsableTempo (bpm))
            s.show().setTempo (bpm);
    });

    onMessageThread (rackSpace, "/AdjustBPM", [&s] (const Message& m)
    {
        if (m.size() != 1)
            return;

        // The sum is tested, not the step: at 120 a step of -5 gives 115, while at 25 a step of
        // -10 would give 15, below the minimum, and leaves the tempo unchanged.
        if (const auto bpm = (float) s.show().getTempo() + readNumber (m[0]); isUsableTempo (bpm))
            s.show().setTempo (bpm);
    });

    onMessageThread (rackSpace, "/GetCurrentBPM", [&s] (const Message& m)
    {
        if (m.isEmpty())
            s.osc.sendMessage (Message (juce::OSCAddressPattern ("/CurrentBPM"), (juce::int32) (float) s.show().getTempo()));
    });

    onMessageThread (rackSpace, "/Play", [&s] (const Message& m)
    {
        if (m.size() != 1)
            return;

        // Values from 0.5 up start the playhead and lower ones stop it, so a button sending 0 or 1
        // works as well as a continuous control.
        if (const auto value = readNumber (m[0]); std::isfinite (value))
            s.show().enablePlayhead (value >= 0.5f, false);
    });

    // Pressed twice within the manager's interval, it resets the audio device, as the button does.
    onMessageThread (rackSpace, "/Panic", [&s] (const Message&) { s.show().panic(); });

    onMessageThread (rackSpace, "/TunerView/SetValue", [&s] (const Message& m)
    {
        if (m.size() != 1)
            return;

        const auto value = readNumber (m[0]);
        const auto& targets = getTargets();
        // With no hook installed the tuner counts as inactive.
        const auto active = targets.isTunerActive != nullptr && targets.isTunerActive();

        // The notification only toggles the view, so it is sent just when the wanted state differs
        // from the present one. A repeated 1 therefore does not close a tuner that is already
        // open.
        if (std::isfinite (value) && (value >= 0.5f) != active)
            s.globals.getActionBroadcaster().sendActionMessage (MSG_TOGGLE_TUNER_VIEW);
    });

    for (auto [address, take] : { std::pair<const char*, bool> { "/SongPart/TakeSnapshot", true }, { "/SongPart/ClearSnapshot", false } })
    {
        onMessageThread (rackSpace, address, [&s, take = take] (const Message&)
        {
            auto* setlists = s.setlists();
            // Outside setlist mode the setlist counts as null, and that null passes down through
            // song and part, so the command ends without touching anything.
            auto* setlist = setlists != nullptr && s.inSetlistMode() ? setlists->getActiveSetlist() : nullptr;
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
void registerLists (const ShowCommandServices& s, RackSpace& rackSpace)
{
    onMessageThread (rackSpace, "/RackSpace/ListOSCPlugins", [&rackSpace, &s] (const Message&)
    {
        juce::Array<Message> names;
        auto& graph = rackSpace.getGraph();

        for (int i = 0; i < graph.getNumNodes(); ++i)
        {
            auto* node = graph.getNode (i);
            const auto handle = rackSpace.getNodeHandleName (node->nodeId);

            // Blocks with a blank handle, or without OSC enabled in their properties, are left out
            // of the list.
            if (handle.trim().isNotEmpty() && (bool) node->properties["nodeOSCEnabled"])
                names.add (Message (juce::OSCAddressPattern ("/PluginName"), handle));
        }

        sendBundle (s.osc, { messageTo ("/PluginListStart") }, names, messageTo ("/PluginListEnd"));
    });

    onMessageThread (rackSpace, "/RackSpace/ListOSCWidgets", [&rackSpace, &s] (const Message&)
    {
        juce::Array<Message> widgets;

        // A handle no OSC address can hold ends the listing as a parse error: nothing is sent.
        for (auto* widget : rackSpace.getPanelWidgets())
            if (const auto handle = widget->getWidgetHandle(); handle.trim().isNotEmpty())
                widgets.add (Message (juce::OSCAddressPattern ("/Widget/" + handle), widget->getWidgetTypeName()));

        sendBundle (s.osc, { messageTo ("/WidgetListStart") }, widgets, messageTo ("/WidgetListEnd"));
    });

    onMessageThread (rackSpace, "/Vuxstage/ListAllRackspaces", [&s] (const Message&)
    {
        auto& show = s.show();
        const auto count = show.getNumRackSpaces();
        juce::Array<Message> entries;

        // The index sent is the position in the show, so a skipped null entry leaves a gap and the
        // remaining indices still fit "/Vuxstage/SwitchToRack".
        for (int j = 0; j < count; ++j)
            if (auto* r = show.getRackSpace (j))
                entries.add (Message (juce::OSCAddressPattern ("/Rackspace"), (juce::int32) j, r->getName()));

        sendBundle (s.osc, { messageTo ("/RackspaceListStart"), Message (juce::OSCAddressPattern ("/RackspaceCount"), (juce::int32) count) },
                    entries, messageTo ("/RackspaceListEnd"));
    });

    onMessageThread (rackSpace, "/Vuxstage/ListAllVariations", [&s] (const Message& m)
    {
        // Exactly one argument names the rackspace; with any other number the current one is
        // listed. If no rackspace is found, no reply is sent, not even the list markers.
        auto* target = m.size() == 1 ? s.show().getRackSpaceByName (readString (m[0]))
                                     : s.show().getCurrentRackSpace (false);

        if (target == nullptr)
            return;

        juce::Array<Message> names;

        for (auto* variation : target->getVariations())
            names.add (Message (juce::OSCAddressPattern ("/Variation"), variation->name));

        sendBundle (s.osc, { messageTo ("/VariationListStart") }, names, messageTo ("/VariationListEnd"));
    });

    onMessageThread (rackSpace, "/Refresh", [&rackSpace, &s] (const Message&)
    {
        rackSpace.getPanel().sendOSCSnapshot (false);
    });
}
} // namespace

// Runs once for each rackspace that gets the commands, since every rackspace holds handlers of its
// own. The services must stay alive as long as those handlers, which keep a reference to them.
void registerRackspaceCommands (const ShowCommandServices& s, RackSpace& rackSpace)
{
    registerSwitching (s, rackSpace);
    registerShowControls (s, rackSpace);
    registerLists (s, rackSpace);
}

namespace
{
// Holds its own copy of the services, and the registered handlers refer to that copy rather than
// to the object given to install().
struct ShowCommandTable final : RackSpaceCommandTable
{
    explicit ShowCommandTable (ShowCommandServices servicesToUse) : services (servicesToUse) {}

    void addSongCommands (RackSpace& rackSpace) const override       { registerSongCommands (services, rackSpace); }
    void addRackSpaceCommands (RackSpace& rackSpace) const override  { registerRackspaceCommands (services, rackSpace); }

    const ShowCommandServices services;
};
} // namespace

void install (const ShowCommandServices& services)
{
    // Static, so that the pointer handed out below and the handlers' references stay valid after
    // this returns. It is built on the first call only: a later call sets the same table again and
    // ignores its argument.
    static const ShowCommandTable table { services };
    RackSpaceCommandTable::setCurrent (&table);
}

} // namespace RackSpaceOSCCommands
} // namespace vux
