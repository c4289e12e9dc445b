/*
 * Keeps the list of rackspaces that make up a show, decides which one is active, and saves and
 * restores the show as XML. A switch needs a claim and then the switch lock before performSwitch
 * takes the old rackspace out and brings the new one in; requestSwitch posts that work to the
 * message thread. The active index, the program change map and the setlists refer to rackspaces by
 * list position, so moves and removals must update all of them. Loading empties the list, refills
 * it while switches stay silent, and ends with one announced switch to the target rackspace.
 */
#include "document/RackSpaceManager.h"

#include "app/AppSettings.h"
#include "app/FileChoosers.h"
#include "app/Globals.h"
#include "app/GuardedXmlReader.h"
#include "app/NotificationNames.h"
#include "app/Settling.h"
#include "app/TapTempoDetector.h"
#include "osc/OSCServer.h"
#include "osc/OSCShowMessages.h"
#include "document/BackgroundRackspace.h"
#include "document/RackSpace.h"
#include "document/RackSpacePlayHead.h"
#include "document/ScriptShowBridge.h"
#include "document/ShowSetlists.h"
#include "document/ShowMidiCommands.h"
#include "document/ScriptTransportListener.h"
#include "document/TransportNotificationQueue.h"
#include "plugins/PluginServices.h"
#include "script/runtime/ScriptCallbackScheduler.h"
#include "app/NumberText.h"
#include "app/SafeFileName.h"
#include "app/FileReplacement.h"

#include <algorithm>
#include <limits>

namespace vux
{

namespace
{
// Null until createInstance has stored the manager, so the readers here test it or pass the null
// on. Being atomic, it can be read from another thread without a lock.
std::atomic<RackSpaceManager*> processWideManager { nullptr };

// Audio channels a show may ask for; more than any interface offers, far less than a
// damaged file could claim.
constexpr int maxRequiredChannels = 256;

// Compared with the srcID and dstID of saved connections in applyShow, to find out how many device
// channels a show uses.
constexpr int audioInputNodeId = 1, audioOutputNodeId = 2;

/** The show's current and global rackspaces, as the OSC server asks them before its own table. */
struct ShowOSCDispatchTargets final : OSCDispatchTargets
{
    // Gives null when there is no manager yet or no rackspace is active. The false argument keeps
    // a mere OSC lookup from creating a rackspace.
    const OSCAddressHandler* getCurrentHandler() const override
    {
        auto* manager = processWideManager.load();
        return manager != nullptr ? manager->getCurrentRackSpace (false) : nullptr;
    }

    const OSCAddressHandler* getGlobalHandler() const override
    {
        auto* manager = processWideManager.load();
        return manager != nullptr ? manager->getGlobalRackSpace() : nullptr;
    }
};

} // namespace

/** Sets the loading flag for a scope and clears it on every way out. */
class RackSpaceManager::LoadingScope
{
public:
    // While the flag is set, performSwitch broadcasts nothing and leaves the dynamic loading timer
    // alone, switchToProgramNumber refuses, and loadDocument will not start a second load. The
    // flag is a plain boolean and not a count, so the end of an inner scope would clear it for an
    // outer one as well.
    explicit LoadingScope (RackSpaceManager& m) : manager (m) { manager.loading = true; }
    ~LoadingScope() { manager.loading = false; }

private:
    RackSpaceManager& manager;
    JUCE_DECLARE_NON_COPYABLE (LoadingScope)
};

//==============================================================================
RackSpaceManager::RackSpaceManager (Globals& globalsToUse, AppSettings& settingsToUse, OSCServer& oscToUse)
    : juce::FileBasedDocument (".vux", "*.vux", "Load a Vux", "Save a Vux"),
      globals (globalsToUse), settings (settingsToUse), osc (oscToUse)
{
    playHead = std::make_unique<RackSpacePlayHead> (*this, globals.getAudioDeviceManager(),
                                                    boolSetting ("syncStartStopLink", false));
    // Transport events come back through this queue into handleTransportEvent, with the beat and
    // the rackspace they belong to.
    transportNotifications = std::make_unique<TransportNotificationQueue> ([this] (const auto& event)
    {
        handleTransportEvent ((int) event.kind, event.beat, event.rackSpace);
    });

    // The scripts' callback thread starts with the show, not on the first thread that queues.
    ScriptCallbackScheduler::getInstance();
    scriptTransport = std::make_unique<ScriptTransportListener>();
    // The play head gets a bare pointer while this object keeps the ownership, which is why the
    // destructor detaches the listener before anything else.
    playHead->setListener (scriptTransport.get());
    // A newly built manager has nothing worth saving, so it starts out unchanged.
    setChangedFlag (false);
}

// The return value tells only whether the rackspace exists. When it does not, widget is left
// untouched; when it does, widget holds whatever the lookup gave, so a caller has to look at both.
// The list lock is re-entrant, which lets getRackSpaceByName take it again inside.
bool RackSpaceManager::findWidgetForScripts (const juce::String& rackSpaceName, const juce::String& handle,
                                             ScriptBoundWidget*& widget) const
{
    // The list stays put while the widget is looked up; script objects hold it weakly.
    const juce::ScopedLock sl (listLock);
    auto* rackSpace = getRackSpaceByName (rackSpaceName);

    if (rackSpace == nullptr)
        return false;

    widget = static_cast<ScriptBoundWidget*> (rackSpace->findWidgetForScript (handle));
    return true;
}

RackSpaceManager::~RackSpaceManager()
{
    // The order matters. The play head loses its listener first, the timer and the transport queue
    // stop before the rackspaces they work on are destroyed, and the play head itself goes last
    // because the rackspaces may still refer to it while they are being removed.
    playHead->setListener (nullptr);
    dynamicLoadingTimer.stop();
    transportNotifications.reset();
    removeAllRackSpaces (true);

    // Out of the audio device before its graph goes.
    if (const std::unique_ptr<BackgroundRackspace> background { backgroundRackspace.exchange (nullptr) })
        background->deactivate (true, false);

    playHead.reset();
}

RackSpaceManager* RackSpaceManager::getInstance() noexcept
{
    return processWideManager.load();
}

RackSpaceManager& RackSpaceManager::createInstance()
{
    // Later calls skip the whole block and return the same manager, so the script, MIDI and OSC
    // hooks are installed once.
    if (processWideManager.load() == nullptr)
    {
        // Lives until the process ends.
        auto& programGlobals = Globals::getInstance();
        auto* manager = std::make_unique<RackSpaceManager> (programGlobals, AppSettings::getInstance(), OSCServer::getInstance()).release();
        // Stored before the hooks below are set, because the OSC targets find the manager through
        // this pointer and would answer null until it is there.
        processWideManager = manager;
        MidiBlockShowServices::setCurrent (manager);

        // What the scripts reach of the show; lives as long.
        auto* bridge = std::make_unique<ScriptShowBridge> (*manager, programGlobals).release();
        ScriptShowServices::setCurrent (bridge);

        // What MIDI control asks of the show; lives as long.
        MidiShowCommands::setCurrent (std::make_unique<ShowMidiCommands> (*manager).release());

        // OSC reaches the show's rackspaces before the server's own addresses; lives as long.
        OSCServer::setDispatchTargets (std::make_unique<ShowOSCDispatchTargets>().release());
    }

    return *processWideManager.load();
}

void RackSpaceManager::broadcast (const char* message) const
{
    globals.getActionBroadcaster().sendActionMessage (message);
}

juce::PropertiesFile* RackSpaceManager::userSettings() const noexcept
{
    return settings.userSettings;
}

bool RackSpaceManager::boolSetting (const char* key, bool fallback) const
{
    auto* file = userSettings();
    // The fallback serves two cases: there is no settings file at all, or the file lacks the key.
    return file != nullptr ? file->getBoolValue (key, fallback) : fallback;
}

int RackSpaceManager::intSetting (const char* key, int fallback) const
{
    auto* file = userSettings();
    return file != nullptr ? file->getIntValue (key, fallback) : fallback;
}

//==============================================================================
int RackSpaceManager::getNumRackSpaces() const
{
    const juce::ScopedLock sl (listLock);
    return rackSpaces.size();
}

// An index outside the list gives null, and much of this class leans on that: getRackSpace (-1) is
// how "no active rackspace" turns into a null pointer. The list keeps the ownership, and the lock
// is released on return, so it does not protect the rackspace afterwards.
RackSpace* RackSpaceManager::getRackSpace (int index) const
{
    const juce::ScopedLock sl (listLock);
    return rackSpaces[index];
}

// Gives -1 for a rackspace that is not in the list, which rackSpaceDeleted and moveVariation test
// for.
int RackSpaceManager::indexOfRackSpace (const RackSpace* rackSpace) const
{
    const juce::ScopedLock sl (listLock);
    return rackSpaces.indexOf (const_cast<RackSpace*> (rackSpace));
}

// Creates a rackspace only when the list is empty. A list that has rackspaces but no active one
// still gives null, even with createIfNone set.
RackSpace* RackSpaceManager::getCurrentRackSpace (bool createIfNone) const
{
    if (auto* current = getRackSpace (activeIndex.load()))
        return current;

    if (createIfNone && getNumRackSpaces() == 0)
    {
        // Creating the first rackspace changes the show, hence the cast. Passing false also
        // switches to it, so it normally becomes the active one.
        auto& self = const_cast<RackSpaceManager&> (*this);
        return getRackSpace (self.createNewRackSpace (false));
    }

    return nullptr;
}

// Ignores case and returns the first match. The list lock is taken anew for each access and not
// held over the loop, so the size can change in between and each pointer is tested.
int RackSpaceManager::findRackSpaceIndexByName (const juce::String& name) const
{
    for (int i = 0; i < getNumRackSpaces(); ++i)
        if (auto* r = getRackSpace (i); r != nullptr && r->getName().equalsIgnoreCase (name))
            return i;

    return -1;
}

RackSpace* RackSpaceManager::getRackSpaceByName (const juce::String& name) const
{
    // A name that is not found gives index -1, which getRackSpace turns into null.
    return getRackSpace (findRackSpaceIndexByName (name));
}

RackSpace* RackSpaceManager::getRackSpaceByUid (const juce::String& uid) const
{
    for (int i = 0; i < getNumRackSpaces(); ++i)
        if (auto* r = getRackSpace (i); r != nullptr && r->uid.equalsIgnoreCase (uid))
            return r;

    return nullptr;
}

// A free name comes back unchanged. If "Bass_2" is taken, the number is cut off and the search
// starts from 1, so the result is "Bass_1" if that is free, then "Bass_2", "Bass_3" and so on.
// "Lead_solo" keeps its ending because no positive number follows the underscore, so it would
// become "Lead_solo_1".
juce::String RackSpaceManager::makeUniqueRackSpaceName (const juce::String& name) const
{
    auto candidate = name.isEmpty() ? juce::String ("Rackspace") : name;
    auto base = candidate;

    if (base.containsChar ('_'))
    {
        const auto underscore = base.lastIndexOfChar ('_');

        // Read as the C library reads a number: white space and a sign may come first and
        // anything may follow the digits.
        if (NumberText::readInt (base.substring (underscore + 1)) > 0)
            base = base.substring (0, underscore);
    }

    for (int n = 1; findRackSpaceIndexByName (candidate) >= 0; ++n)
        candidate = base + "_" + juce::String (n);

    return candidate;
}

//==============================================================================
int RackSpaceManager::createNewRackSpace (bool dontSwitch)
{
    // Built before the list lock is taken, so the constructor's work does not hold up threads that
    // read the list.
    auto rackSpace = std::make_unique<RackSpace> (makeUniqueRackSpaceName ({}), globals, *this);
    int index;

    {
        const juce::ScopedLock sl (listLock);
        rackSpaces.add (std::move (rackSpace));
        // Read under the same lock as the add, so that the index surely belongs to the rackspace
        // just added.
        index = rackSpaces.size() - 1;
    }

    changed();
    assignNextFreeProgramChange (index);

    // The result of the switch is not looked at: the rackspace stays in the list, and its index is
    // returned, even if the switch is refused.
    if (! dontSwitch)
        switchToRackSpace (index, -1, true);

    return index;
}

void RackSpaceManager::assignNextFreeProgramChange (int index)
{
    if (programChanges.isEmpty())
    {
        assignProgramChange (index, 0, 0, 0, false);
        return;
    }

    // A key is bank * 256 + program, and programs run from 0 to 127. Highest key 5 gives program 6
    // in bank 0. Highest key 127 would give 128, which is no program, so the next number is
    // program 0 in bank 1, which is key 256. Gaps below the highest key are not filled.
    const auto highest = programChanges.getHighestKey();

    // At the top of the key range the new rackspace simply gets no program number.
    if (highest < ProgramChangeMap::maxKey)
        assignProgramChange (index, 0, (highest + 1) % 256 > 127 ? 0 : (highest + 1) % 256,
                             (highest + 1) % 256 > 127 ? highest / 256 + 1 : highest / 256, false);
}

// On true the switch lock is held and the caller must exit it on every path. On false nothing is
// held. The longest wait is switchLockAttempts times 50 ms.
bool RackSpaceManager::tryLockSwitchWithWait()
{
    for (int attempt = 0; attempt < switchLockAttempts; ++attempt)
    {
        if (switchLock.tryEnter())
            return true;

        // Held elsewhere only by another thread's look at it before it posts a switch (the
        // message thread, which switches, enters it again), so a wait without a message
        // loop is short.
        juce::Thread::sleep (50);
    }

    return false;
}

void RackSpaceManager::removeRackSpace (int index)
{
    // This message and the one at the end go out as a pair, even when the index is out of range or
    // the lock cannot be had and nothing is removed.
    broadcast (MSG_RACK_SPACE_ABOUT_TO_CHANGE);

    if (juce::isPositiveAndBelow (index, getNumRackSpaces()) && tryLockSwitchWithWait())
    {
        const auto wasActive = index == activeIndex.load();

        // Has to happen before the deletion, while the index still leads to the living rackspace.
        if (wasActive)
            getRackSpace (index)->deactivate (false, true);

        deleteRackSpaceAt (index);

        if (wasActive)
        {
            // Without this, removing rackspace 2 of 4 would leave both the active index and the
            // switch target at 2. performSwitch would take that for a change of variation and
            // never activate the rackspace that moved into the slot.
            activeIndex = -1;
            const auto count = getNumRackSpaces();

            // The follower takes over, or the new last one if the end of the list was removed:
            // index 3 of 4 leaves three rackspaces, so jmin (3, 2) picks 2.
            if (count > 0)
                switchToRackSpace (juce::jmin (index, count - 1), -1, true);
        }
        else if (index < activeIndex.load())
        {
            // Rackspaces above the gap move down by one. With 3 active and 1 removed, the same
            // rackspace is now number 2.
            --activeIndex;
        }

        if (auto* setlists = ShowSetlists::getCurrent())
            setlists->rackspaceRemoved (index);

        switchLock.exit();
    }

    broadcast (MSG_RACK_SPACE_CHANGED);
    changed();
}

void RackSpaceManager::deleteRackSpaceAt (int index)
{
    destroyListedRackSpace (index);

    const juce::ScopedLock sl (listLock);
    // The slot still holds the address of the rackspace destroyed above. Passing false drops it
    // without deleting it a second time.
    rackSpaces.remove (index, false);
}

void RackSpaceManager::destroyListedRackSpace (int index)
{
    // The list's own removal would let go of the slot first; the destructor, though, tells
    // rackSpaceDeleted (which renumbers the program changes from the rackspace's index) and
    // the deletion listeners while the rackspace is still listed. The caller drops the slot.
    std::unique_ptr<RackSpace> leaving { getRackSpace (index) };
}

// False means that the switch lock could not be had and the show is untouched. With quiet set, no
// broadcasts go out.
bool RackSpaceManager::removeAllRackSpaces (bool quiet)
{
    if (! tryLockSwitchWithWait())
        return false;

    {
        if (! quiet)
            broadcast (MSG_RACK_SPACE_ABOUT_TO_CHANGE);

        if (auto* setlists = ShowSetlists::getCurrent())
            setlists->clear();

        programChanges.clear();

        // Cleared before any rackspace is destroyed, so that getCurrentRackSpace no longer hands
        // out one that is about to go. The old value is kept to deactivate that rackspace first.
        const auto active = activeIndex.exchange (-1);

        for (int i = 0; i < getNumRackSpaces(); ++i)
        {
            auto* rackSpace = getRackSpace (i);

            if (i == active)
                rackSpace->deactivate (true, false);

            // The slots stay in place during the loop, so the index i and the size remain valid
            // although the rackspaces behind the earlier slots are gone.
            destroyListedRackSpace (i);
        }

        // Emptied after the rackspaces, so that plug-ins which came back through recycleProcessor
        // during their destruction are let go as well.
        instanceFactory.getPool().clear();

        const juce::ScopedLock listSl (listLock);
        rackSpaces.clear (false);
    }

    switchLock.exit();

    if (! quiet)
        broadcast (MSG_RACK_SPACE_CHANGED);

    return true;
}

// Equal or out-of-range positions change nothing and send nothing.
void RackSpaceManager::moveRackSpace (int from, int to, bool quiet)
{
    const auto count = getNumRackSpaces();

    if (from == to || ! juce::isPositiveAndBelow (from, count) || ! juce::isPositiveAndBelow (to, count))
        return;

    if (! quiet)
        broadcast (MSG_RACK_SPACE_ABOUT_TO_CHANGE);

    auto* current = getCurrentRackSpace (false);

    {
        const juce::ScopedLock sl (listLock);
        rackSpaces.move (from, to);
        // Found again by pointer, which covers a move from either side of the active rackspace.
        // With 1 active, moving 0 to 2 makes it number 0. With none active, the search for null
        // gives -1 again.
        activeIndex = rackSpaces.indexOf (current);
    }

    programChanges.rackSpaceMoved (from, to);

    if (auto* setlists = ShowSetlists::getCurrent())
        setlists->rackspaceMoved (from, to);

    if (! quiet)
    {
        broadcast (MSG_RACK_SPACE_CHANGED);
        changed();
    }
}

void RackSpaceManager::importRackSpace (const juce::String& path)
{
    LoadingScope loadingScope (*this);

    const auto index = createNewRackSpace (false);
    // The new rackspace received its program number on creation. It is noted before loading, since
    // reading the file may alter the rackspace's numbers, and put back afterwards.
    const auto key = getProgramChangeForVariation (index, 0);
    auto* rackSpace = getRackSpace (index);

    const auto result = path.isNotEmpty() ? rackSpace->loadFrom (juce::File (path), false)
                                          : rackSpace->loadFromUserSpecifiedFile (false);

    if (result.failed())
    {
        // Takes back the empty rackspace, so a failed or cancelled import leaves no entry behind.
        removeRackSpace (index);
    }
    else
    {
        // Splits the key into its parts: key 261 is program 5 in bank 1.
        if (key >= 0)
            assignProgramChange (index, 0, key % 256, key / 256, false);

        // The switch on creation activated a rackspace that was still empty, so it is activated
        // again now that it has its contents. That switch was also silent because of the loading
        // flag, which is why the change is broadcast here.
        rackSpace->activate();
        broadcast (MSG_RACK_SPACE_CHANGED);
    }
}

void RackSpaceManager::newDocument()
{
    removeAllRackSpaces (false);
    RackSpace::resetWidgetIdCounter();
    broadcast (MSG_RACK_SPACE_CHANGED);

    Settling::settle (settleMillisecondsPerRackSpace);

    // The strips follow the channels there are now, and let go of the rackspaces just gone.
    globals.refreshChannelStrips();
    createNewRackSpace (false);
    setFile ({});
    // Must follow createNewRackSpace, which marks the document as changed; otherwise an untouched
    // new show would ask to be saved.
    setChangedFlag (false);

    broadcast (MSG_RACK_SPACE_ABOUT_TO_CHANGE);
    broadcast (MSG_RACK_SPACE_CHANGED);
    broadcast (MSG_VUX_NAME_CHANGED);
}

void RackSpaceManager::rackSpaceDeleted (RackSpace* rackSpace, bool renumber)
{
    // Comes before the index check, so that even a rackspace that is not in the list is withdrawn
    // from the audio thread before its memory goes.
    releaseAudioThreadRackSpace (rackSpace);

    const auto index = indexOfRackSpace (rackSpace);

    if (index < 0)
        return;

    // Renumbering also moves the numbers of the rackspaces behind it down one place; otherwise
    // just this rackspace's own numbers are dropped and the others keep their index.
    if (renumber)
        programChanges.rackSpaceRemoved (index);
    else
        programChanges.clearRackSpace (index);
}

//==============================================================================
bool RackSpaceManager::claimSwitch() noexcept
{
    // Test and set are one step, so of two threads asking at once only one gets the claim. Unlike
    // the switch lock it is not re-entrant: the thread that holds it is refused too, which keeps
    // one switch from starting inside another.
    bool expected = false;
    return switchClaimed.compare_exchange_strong (expected, true);
}

void RackSpaceManager::releaseSwitch() noexcept
{
    switchClaimed = false;
}

// For the message thread only. False means that no switch took place: another one holds the claim,
// there is no audio device, the lock is busy or no rackspace has that index.
bool RackSpaceManager::switchToRackSpace (int index, int variation, bool captureCurrent, const Preset* snapshot)
{
    jassert (juce::MessageManager::existsAndIsCurrentThread());

    // A switch made by a removal that already holds the (recursive) switch lock is part of
    // that removal, so only the claim of another request can refuse it.
    if (! claimSwitch())
        return false;

    const auto done = performSwitch (index, variation, captureCurrent, snapshot);
    releaseSwitch();
    return done;
}

// Runs the full switch even when the rackspace is already active, where switchToRackSpace would do
// no more than select a variation.
bool RackSpaceManager::switchToRackSpaceAfresh (int index)
{
    jassert (juce::MessageManager::existsAndIsCurrentThread());

    // Without a device no switch happens: nothing may be deactivated then.
    if (getRackSpace (index) == nullptr
         || globals.getAudioDeviceManager().getCurrentAudioDevice() == nullptr
         || ! claimSwitch())
        return false;

    const juce::ScopedTryLock sl (switchLock);
    auto done = false;

    if (sl.isLocked())
    {
        if (auto* active = getRackSpace (activeIndex.load()))
            active->deactivate (true, false);

        // With no active index, performSwitch sees the target as a different rackspace and goes
        // through its complete path. The lock is held from the deactivation up to that switch, and
        // performSwitch can enter it again because it is re-entrant.
        activeIndex = -1;
        done = performSwitch (index, -1, true);
    }

    releaseSwitch();
    return done;
}

// Can be called from any thread. True means that the switch has been posted, not that it has
// happened: performSwitch checks device, lock and index again later, and its result is dropped.
bool RackSpaceManager::requestSwitch (int index, int variation)
{
    if (globals.getAudioDeviceManager().getCurrentAudioDevice() == nullptr)
        return false;

    return requestSwitchWork ([this, index, variation] { performSwitch (index, variation, true); });
}

bool RackSpaceManager::requestSwitchWork (std::function<void()> work)
{
    if (! claimSwitch())
        return false;

    {
        // The lock is only tried and released at the end of this block. From then on the claim
        // alone keeps other requests out until the posted message runs.
        const juce::ScopedTryLock busy (switchLock);

        if (! busy.isLocked())
        {
            releaseSwitch();
            return false;
        }
    }

    const auto posted = juce::MessageManager::callAsync ([this, work = std::move (work)]
    {
        // Given back before the work starts, so that the work can itself call switchToRackSpace,
        // which would be refused if the claim were still held.
        releaseSwitch();
        work();
    });

    // Without a message loop nothing would ever give the claim back.
    if (! posted)
        releaseSwitch();

    return posted;
}

// Does not touch the claim; callers deal with that. The result tells whether a rackspace or a
// variation was selected.
bool RackSpaceManager::performSwitch (int index, int variation, bool captureCurrent, const Preset* snapshot)
{
    if (globals.getAudioDeviceManager().getCurrentAudioDevice() == nullptr)
        return false;

    const juce::ScopedTryLock sl (switchLock);

    if (! sl.isLocked())
        return false;

    // A background load or unload that is still due must not fire for the old neighbourhood. It is
    // scheduled again further down where needed.
    dynamicLoadingTimer.stop();

    const auto current = activeIndex.load();
    auto* incoming = getRackSpace (index);

    if (incoming != nullptr && index != current)
    {
        // Read once, so that the "about to change" and "changed" messages are either both sent or
        // both left out.
        const auto silent = loading.load();

        if (! silent)
            broadcast (MSG_RACK_SPACE_ABOUT_TO_CHANGE);

        if (auto* outgoing = getRackSpace (current))
            outgoing->deactivate (silent, false);

        // The incoming rackspace may still hold placeholders for its plug-ins. They are filled in
        // here, before it becomes the active one.
        if (incoming->getLoadingState() != RackSpace::loaded)
            incoming->loadDelayedPlugins (true);

        // Index and audio-thread pointer are set first, so that code reached from selecting the
        // variation, applying the time settings or activating already finds the new rackspace as
        // the current one.
        activeIndex = index;
        publishAudioThreadRackSpace (incoming);
        incoming->selectVariation (variation, captureCurrent, true, snapshot);
        applyRackSpaceTimeInfo (index);
        incoming->activate();
        globals.getTapTempoDetector().reset();

        if (! silent)
        {
            broadcast (MSG_RACK_SPACE_CHANGED);
            broadcast (MSG_RACK_SPACE_SWITCHED);
            // The active index is saved with the show, so a switch counts as a change to the
            // document.
            markChanged();
            restartDynamicLoading();
            globals.getAudioDeviceManager().forgetReportedTempo();
        }

        return true;
    }

    // The rackspace is active already, so it is neither deactivated nor activated; only the
    // variation is selected.
    if (incoming != nullptr && index == current)
    {
        incoming->selectVariation (variation, captureCurrent, false, snapshot);
        broadcast (MSG_VARIATION_SWITCHED);

        // In setlist mode the rackspaces to keep loaded come from the setlists and not from the
        // active index, so they may differ even though the rackspace stayed the same.
        if (globals.isSetlistMode())
            restartDynamicLoading();

        return true;
    }

    return false;
}

void RackSpaceManager::moveDown()
{
    auto* current = getCurrentRackSpace (false);

    if (current == nullptr)
        return;

    // Variations are used up first. With three variations, 0 goes to 1 and 1 to 2, and only from 2
    // does the move leave the rackspace.
    if (current->getCurrentVariation() < current->getVariations().size() - 1)
    {
        current->selectVariation (current->getCurrentVariation() + 1, true, false);
        return;
    }

    // Enters the next rackspace at its first variation. Past the last rackspace there is nothing
    // at that index, so the switch returns false and everything stays as it is.
    if (! settings.restrictMoveToVariations)
        switchToRackSpace (activeIndex.load() + 1, 0, true);
}

void RackSpaceManager::moveUp()
{
    auto* current = getCurrentRackSpace (false);

    if (current == nullptr)
        return;

    if (current->getCurrentVariation() > 0)
    {
        current->selectVariation (current->getCurrentVariation() - 1, true, false);
        return;
    }

    const auto index = activeIndex.load();

    if (settings.restrictMoveToVariations || index == 0)
        return;

    // Going backwards enters at the last variation, so that moveUp retraces the steps of moveDown:
    // a previous rackspace with three variations is entered at 2.
    if (auto* previous = getRackSpace (index - 1))
        switchToRackSpace (index - 1, previous->getVariations().size() - 1, true);
}

void RackSpaceManager::refreshAllNodeNames()
{
    for (int index = 0; index < getNumRackSpaces(); ++index)
        if (auto* rackSpace = getRackSpace (index))
            rackSpace->followRigSetup();
}

void RackSpaceManager::setGlobalTranspose (int semitones, bool notify)
{
    // Values outside the range are refused and not clamped, so the previous transpose stays in
    // force.
    if (semitones < -127 || semitones > 127)
        return;

    // Stored before the MIDI nodes are reset, so that a node reading it during the reset gets the
    // new value.
    globalTranspose = semitones;
    resetAllMidiNodes();

    if (notify)
        broadcast (MSG_GLOBAL_TRANSPOSE_CHANGED);

    // Sent whether or not notify is set; that flag concerns only the broadcast.
    OSCShowMessages::sendCurrentGlobalTranspose (osc, globalTranspose.load());
}

void RackSpaceManager::panic()
{
    panic (juce::Time::getMillisecondCounterHiRes());
}

void RackSpaceManager::panic (double now)
{
    // The first press resets the MIDI nodes. A second one within the double press time resets the
    // audio device instead, through the callback if one is set.
    if (now - lastPanicTime <= panicDoublePressMilliseconds)
    {
        if (resetAudioDevice != nullptr)
            resetAudioDevice();
        else
            globals.resetAudioDevice();
    }
    else
        resetAllMidiNodes();

    // Updated on both paths, so a third quick press counts as a double press again.
    lastPanicTime = now;
}

void RackSpaceManager::resetAllMidiNodes()
{
    // Read one by one under the list lock, each rackspace called outside it, so that a
    // rackspace added meanwhile is reached too.
    for (int index = 0; index < getNumRackSpaces(); ++index)
        if (auto* rackSpace = getRackSpace (index))
            rackSpace->resetMidiNodes();
}

//==============================================================================
void RackSpaceManager::assignProgramChange (int rackSpace, int variation, int program, int bankNumber, bool quiet)
{
    programChanges.assign (rackSpace, variation, program, bankNumber);

    if (! quiet)
    {
        markChanged();
        broadcast (MSG_PRESET_CHANGED);
    }
}

// A negative result stands for a variation without a program number; importRackSpace relies on
// that.
int RackSpaceManager::getProgramChangeForVariation (int rackSpace, int variation) const
{
    return programChanges.getKey (rackSpace, variation);
}

void RackSpaceManager::clearProgramChanges (int rackSpace)
{
    programChanges.clearRackSpace (rackSpace);
}

// Updates only what refers to variations by position, namely the program numbers and the setlists.
// The rackspace's own list of variations is not touched here.
void RackSpaceManager::moveVariation (RackSpace* rackSpace, int from, int to)
{
    const auto index = indexOfRackSpace (rackSpace);

    if (index < 0 || from == to)
        return;

    programChanges.variationMoved (index, from, to);

    if (auto* setlists = ShowSetlists::getCurrent())
        setlists->variationMoved (index, from, to);

    markChanged();
    broadcast (MSG_PRESET_CHANGED);
}

void RackSpaceManager::variationRemoved (int rackSpace, int variation)
{
    programChanges.variationRemoved (rackSpace, variation);
    markChanged();
    broadcast (MSG_PRESET_CHANGED);
}

// Informs the setlists alone. The program numbers are handled by variationRemoved, so the two
// calls do not replace each other.
void RackSpaceManager::variationDeleted (int rackSpace, int variation)
{
    if (auto* setlists = ShowSetlists::getCurrent())
        setlists->variationRemoved (rackSpace, variation);
}

// The bank is MSB * 128 + LSB. From bank 130, which is MSB 1 and LSB 2, an MSB of 3 gives 2 + 384
// = 386. Values outside 0 to 127 are ignored.
void RackSpaceManager::setBankMSB (int value) noexcept
{
    if (juce::isPositiveAndBelow (value, 128))
        bank = bank.load() % 128 + value * 128;
}

void RackSpaceManager::setBankLSB (int value) noexcept
{
    // The integer division strips the old LSB: 386 / 128 * 128 is 384, and an LSB of 5 then gives
    // 389.
    if (juce::isPositiveAndBelow (value, 128))
        bank = bank.load() / 128 * 128 + value;
}

// Joins the program with the current bank: program 5 in bank 2 is key 517. The program itself is
// not limited to 127, so 261 in bank 0 gives the same key as 5 in bank 1.
std::optional<int> RackSpaceManager::keyOfProgram (int program) const noexcept
{
    // A script may give any integer: a sum past the integers is no key, rather than wrapping.
    const auto key = (juce::int64) program + (juce::int64) bank.load() * 256;

    if (key < std::numeric_limits<int>::min() || key > std::numeric_limits<int>::max())
        return std::nullopt;

    return (int) key;
}

bool RackSpaceManager::switchToProgramNumber (int program)
{
    if (loading.load())
        return false;

    // The whole decision works on this one snapshot, so an assignment made meanwhile cannot alter
    // the map between the lookup and the tests below.
    const auto snapshot = programChanges.getSnapshot();

    const auto key = keyOfProgram (program);

    // An assigned number wins over the list position. True then means that the number is known,
    // even if the request itself is turned down because another switch is pending.
    if (const auto found = key ? snapshot->byKey.find (*key) : snapshot->byKey.end(); found != snapshot->byKey.end())
    {
        requestSwitch (found->second.rackSpace, found->second.variation);
        return true;
    }

    // Without an assignment the program is read as a list position, but only for rackspaces that
    // have no numbers of their own. If rackspace 1 answers to program 40 alone, program 1 does not
    // reach it.
    if (program > 127 || program < 0 || snapshot->rackSpacesWithNumbers.count (program) > 0)
        return false;

    // On this path, unlike the one above, the result does depend on whether the request was
    // accepted. The bank plays no part here.
    return program < getNumRackSpaces() && requestSwitch (program, -1);
}

// Applies the same rules as switchToProgramNumber without switching, so a change to one has to be
// made in the other.
bool RackSpaceManager::isProgramChangeUsed (int program) const
{
    const auto snapshot = programChanges.getSnapshot();

    if (const auto key = keyOfProgram (program); key && snapshot->byKey.count (*key) > 0)
        return true;

    if (program > 127 || program < 0 || snapshot->rackSpacesWithNumbers.count (program) > 0)
        return false;

    return program < getNumRackSpaces();
}

//==============================================================================
void RackSpaceManager::setMidiOutputDeviceEnabled (const juce::String& deviceName, bool isEnabled)
{
    // Device names are compared with case, here and in isMidiOutputDeviceEnabled, whereas
    // rackspace names ignore it.
    if (isEnabled)
        enabledMidiOutputs.addIfNotAlreadyThere (deviceName, false);
    else
        enabledMidiOutputs.removeString (deviceName, false);

    // An output that goes away is taken from every MIDI OUT block before it is closed.
    for (int index = 0; index < getNumRackSpaces(); ++index)
        if (auto* rackSpace = getRackSpace (index))
            rackSpace->setMidiOutNodesAvailable (deviceName, isEnabled);
}

bool RackSpaceManager::isMidiOutputDeviceEnabled (const juce::String& deviceName) const
{
    return enabledMidiOutputs.contains (deviceName, false);
}

std::unique_ptr<juce::AudioPluginInstance> RackSpaceManager::createPluginInstance (PluginDescription& description)
{
    auto& plugins = globals.getPluginServices();
    auto& devices = globals.getAudioDeviceManager();

    PluginInstanceFactory::Environment environment;
    environment.formats = &plugins.getFormatManager();
    environment.knownPlugins = &plugins.getKnownPluginList();
    environment.pluginTree = plugins.getPluginTree();

    if (auto* device = devices.getCurrentAudioDevice())
    {
        environment.deviceOpen = true;
        environment.sampleRate = device->getCurrentSampleRate();
        environment.blockSize = device->getCurrentBufferSizeSamples();
    }
    else
    {
        // With no device open, the stored setup supplies the format, and values that are zero or
        // negative fall back one by one: a rate of 48000 with a buffer of 0 becomes 48000 and 512.
        const auto& setup = globals.getDeviceSetup();
        environment.sampleRate = setup.sampleRate > 0.0 ? setup.sampleRate : 44100.0;
        environment.blockSize = setup.bufferSize > 0 ? setup.bufferSize : 512;
    }

    return instanceFactory.createPluginInstance (description, environment);
}

void RackSpaceManager::recycleProcessor (std::unique_ptr<juce::AudioPluginInstance> instance,
                                         AudioProcessorGraph::Node::Ptr formerNode)
{
    // Both the instance and the node it came from pass to the factory; the caller keeps neither.
    instanceFactory.recycleProcessor (std::move (instance), std::move (formerNode));
}

void RackSpaceManager::changeListenerCallback (juce::ChangeBroadcaster*)
{
    markChanged();
}

void RackSpaceManager::markChanged()
{
    // Calls changed() only on the step from saved to unsaved, so a stream of small edits does not
    // notify the document's listeners each time.
    if (! hasChangedSinceSaved())
        changed();
}

// Widget values waiting to be stored are looked for at this last moment and mark the show as
// changed. Without that the base class would see an unchanged document and return without asking.
// The list lock is released before the base class can open a dialog.
juce::FileBasedDocument::SaveResult RackSpaceManager::saveIfNeededAndUserAgrees()
{
    bool widgetsMoved = false;

    {
        const juce::ScopedLock sl (listLock);
        widgetsMoved = std::any_of (rackSpaces.begin(), rackSpaces.end(), [] (const RackSpace* r) { return r->hasWidgetValuesToStore(); });
    }

    if (widgetsMoved)
        markChanged();

    return juce::FileBasedDocument::saveIfNeededAndUserAgrees();
}

//==============================================================================
juce::String RackSpaceManager::getDocumentTitle()
{
    // A file that has since been deleted or moved counts as untitled too. The save-as suggestion
    // uses this title as well.
    return getFile() == juce::File() || ! getFile().existsAsFile() ? juce::String ("Untitled")
                                                                   : getFile().getFileNameWithoutExtension();
}

juce::String RackSpaceManager::getNewerVersionWarning (float fileVersion)
{
    // Tested first, so a file of version 4.0 or above gets this longer text and not the general
    // one below. An empty result means that there is nothing to warn about.
    if (fileVersion >= 4.0f)
        return "This file was created with a MAJOR new version of Vuxstage.\n"
               "Back view with ZOOMING is not supported in this version. \n"
               "Vuxstage will attempt to adjust your block positions automatically, but they may need manual adjustments.\n\n"
               "Other features and settings that are not available in this version of Vuxstage will not work!\n\n"
               "Please consider updating your Vuxstage to the latest version.";

    if (fileVersion > currentFileVersion)
        return "This file was created with a newer version of Vuxstage.\n"
               "Features and settings that are not available in this version of Vuxstage will not work!\n\n"
               "Please consider updating your Vuxstage to the latest version.";

    return {};
}

std::unique_ptr<juce::XmlElement> RackSpaceManager::createXml (bool legacy)
{
    auto root = std::make_unique<juce::XmlElement> ("VUXRACK");
    // A position in the list. It stays meaningful in the file because the rackspaces are written
    // below in list order and read back in that order.
    root->setAttribute ("activeRackSpace", activeIndex.load());
    // The show's own time, whichever rackspace (with a tempo of its own or not) is active.
    const auto showTime = playHead->getSavedPosition();
    root->setAttribute ("gbpm", showTime.bpm);
    root->setAttribute ("gtimeNum", showTime.timeSigNumerator);
    root->setAttribute ("gtimeDen", showTime.timeSigDenominator);
    root->setAttribute ("version", (double) currentFileVersion);

    for (int i = 0; i < getNumRackSpaces(); ++i)
        if (auto* rackSpace = getRackSpace (i))
            root->addChildElement (rackSpace->createXml (legacy).release());

    if (auto* setlists = ShowSetlists::getCurrent())
        root->addChildElement (setlists->createXml().release());

    return root;
}

/** Nothing leaves over OSC while a show is read or written. */
class RackSpaceManager::OSCMuteScope
{
public:
    explicit OSCMuteScope (OSCServer& serverToMute) : server (serverToMute)  { server.setMuted (true); }
    ~OSCMuteScope()                                                          { server.setMuted (false); }

private:
    OSCServer& server;
    JUCE_DECLARE_NON_COPYABLE (OSCMuteScope)
};

juce::Result RackSpaceManager::saveDocument (const juce::File& file)
{
    const OSCMuteScope mute { osc };
    // Starts out as a failure, so an exception while the XML is built or written still returns an
    // error.
    auto result = juce::Result::fail ("Couldn't write to the file");

    try
    {
        auto root = createXml (saveLegacy);
        root->setAttribute ("version", (double) currentFileVersion);

        juce::XmlElement::TextFormat format;
        format.dtd = {};
        result = FileReplacement::replaceWithXml (file, *root, format);
    }
    catch (...) {}

    // Holds for one save only, and is cleared after a failed one too, so the next save uses the
    // current format unless asked again.
    saveLegacy = false;

    if (result.wasOk())
        broadcast (MSG_VUX_NAME_CHANGED);

    return result;
}

juce::Result RackSpaceManager::loadDocument (const juce::File& file)
{
    const OSCMuteScope mute { osc };

    // A second load begun now would empty the list that the first one is still filling.
    if (loading.load())
        return juce::Result::fail ("Another show is still being loaded.");

    if (auto check = GuardedXmlReader::checkNothingButARegularFile (file); check.failed())
        return check;

    // What a save that was killed left beside the show goes now.
    FileReplacement::removeLeftoverOf (file);

    const auto root = GuardedXmlReader::parseFile (file);

    if (root == nullptr || ! root->getTagName().equalsIgnoreCase ("VUXRACK"))
        return juce::Result::fail ("Not a valid Vux file");

    // A file without the attribute counts as version 0. The value describes the file only while
    // the restore runs and goes back to the current version at the end.
    loadedVersion = (float) NumberText::doubleAttribute (*root, "version", 0.0);

    if (const auto warning = getNewerVersionWarning (loadedVersion); warning.isNotEmpty())
    {
        if (prompts.showWarning != nullptr)
            prompts.showWarning ("Information", warning);
        else
            juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Information", warning);
    }

    // Kept so that a show that fails half-way can be put back as it was.
    const auto previousShow = createXml (false);
    const auto wasChanged = hasChangedSinceSaved();
    const auto previousActive = activeIndex.load();

    // The strips let go of the rackspace they show before the show's rackspaces go.
    globals.refreshChannelStrips();
    auto result = restoreFromXml (*root, false);

    if (result.failed())
    {
        // If the rackspaces could not be removed at all, the old show is still in place and must
        // not be rebuilt.
        if (showWasReplaced)
        {
            // Putting the old show back happens without a progress window; the setting returns by
            // itself at the end of this block.
            const juce::ScopedValueSetter<bool> noProgress (prompts.showProgressWindow, false);
            previousShow->setAttribute ("activeRackSpace", previousActive);
            restoreFromXml (*previousShow, false);
        }

        // A restore sets the flag itself, so the state from before the attempt is put back:
        // unsaved work stays unsaved.
        setChangedFlag (wasChanged);
    }
    else
    {
        broadcast (MSG_VUX_NAME_CHANGED);
    }

    loadedVersion = currentFileVersion;
    return result;
}

juce::Result RackSpaceManager::restoreFromXml (const juce::XmlElement& root, bool applyingChanges)
{
    LoadingScope loadingScope (*this);
    // Reset before the window exists, since the bar would otherwise start where the last load
    // ended.
    loadProgress = 0.0;

    std::unique_ptr<juce::AlertWindow> progressWindow;

    // Without a display there is nothing to show a window on, and the load goes on without one.
    if (prompts.showProgressWindow && juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr)
    {
        progressWindow.reset (juce::LookAndFeel::getDefaultLookAndFeel().createAlertWindow (
            applyingChanges ? "Applying changes..." : "Loading Vux...", {}, {}, {}, {},
            juce::MessageBoxIconType::NoIcon, 0, nullptr));
        // The bar keeps a reference to loadProgress, so the additions in applyShow show up without
        // further calls.
        progressWindow->addProgressBarComponent (loadProgress);
        progressWindow->setAlwaysOnTop (true);
        progressWindow->setEscapeKeyCancels (false);
        progressWindow->setVisible (true);
    }

    // Tells loadDocument how far a failed restore got: false means that the old show is intact,
    // true that it has been cleared and must be put back.
    showWasReplaced = false;

    if (! removeAllRackSpaces (false))
        return juce::Result::fail ("Unknown error.");

    showWasReplaced = true;

    try
    {
        applyShow (root, applyingChanges);
    }
    catch (...)
    {
        return juce::Result::fail ("Unknown error.");
    }

    // Creating rackspaces marks the document as changed, so the flag gets its final value only
    // now: clean after a load, changed after applied edits.
    setChangedFlag (applyingChanges);
    return juce::Result::ok();
}

void RackSpaceManager::applyShow (const juce::XmlElement& root, bool applyingChanges)
{
    juce::ignoreUnused (applyingChanges);
    RackSpace::resetWidgetIdCounter();

    applyShowTime (root);

    // Counted from the parsed connections: the audio input block is node 1, the output node 2.
    int highestInput = -1, highestOutput = -1;

    for (auto* rackSpace : root.getChildWithTagNameIterator ("RACKSPACE"))
        for (auto* connection : rackSpace->getChildWithTagNameIterator ("CONNECTION"))
        {
            const auto srcChannel = NumberText::intAttribute (*connection, "srcChannel");
            const auto dstChannel = NumberText::intAttribute (*connection, "dstChannel");

            // Channels outside 0 to 255 are left out, so a damaged connection cannot ask for a
            // huge number of channels.
            if (NumberText::intAttribute (*connection, "srcID") == audioInputNodeId && juce::isPositiveAndBelow (srcChannel, maxRequiredChannels))
                highestInput = juce::jmax (highestInput, srcChannel);

            if (NumberText::intAttribute (*connection, "dstID") == audioOutputNodeId && juce::isPositiveAndBelow (dstChannel, maxRequiredChannels))
                highestOutput = juce::jmax (highestOutput, dstChannel);
        }

    // Channels count from 0, so the highest one plus one is the number needed: a connection from
    // input channel 3 asks for four inputs. With no connections, -1 + 1 gives 0. This comes before
    // the rackspaces are restored, so that their connections find the channels.
    askForVirtualChannels (highestInput + 1, highestOutput + 1);

    // jmax guards against a division by zero for a show without children.
    const auto step = 1.0 / juce::jmax (1, root.getNumChildElements());
    const auto target = boolSetting ("switchToLastRackspace", true) ? NumberText::intAttribute (root, "activeRackSpace", 0) : 0;
    const auto dynamic = boolSetting ("dynamicLoading", false);
    // The same half width as getNeighbourhood uses: a limit of 7 gives 3 on each side.
    const auto halfWindow = (getMaxLoadedRackSpaces() - 1) / 2;

    for (auto* element : root.getChildWithTagNameIterator ("RACKSPACE"))
    {
        const auto index = createNewRackSpace (false);
        // With target 5 and a half width of 3, rackspaces 2 to 8 load their plug-ins now and the
        // others wait. The target comes from the file and may be any integer, so the subtraction
        // is done in 64 bits to avoid an overflow.
        const auto defer = dynamic && std::abs ((juce::int64) target - index) > halfWindow;
        int requiredInputs = 0, requiredOutputs = 0;

        auto* rackSpace = getRackSpace (index);
        rackSpace->restoreFromXml (*element, requiredInputs, requiredOutputs, false, defer, false);
        loadProgress += step;

        // A plug-in that asks for delayed loading finishes its start on the message thread.
        const auto settle = rackSpace->restoredDelayedLoadingPlugin ? settleMillisecondsWithDelayedLoading
                                                                    : settleMillisecondsPerRackSpace;

        Settling::settle (settle);
    }

    // Creating the rackspaces above also switched to them, so one of them can be active now. It is
    // deactivated, and the index cleared, so that the switch below takes the full path even if the
    // target is that same rackspace.
    if (auto* active = getRackSpace (activeIndex.load()))
        active->deactivate (true, false);

    activeIndex = -1;
    // Cleared before the scope in restoreFromXml ends, because performSwitch would otherwise stay
    // silent: no broadcasts, and no start of dynamic loading for the rackspaces that were
    // deferred.
    loading = false;
    switchToRackSpace (target, -1, true);

    // Comes last, when the rackspaces that the setlists refer to are all in the list.
    if (auto* setlists = ShowSetlists::getCurrent())
        setlists->restoreFromXml (root);
}

void RackSpaceManager::applyShowTime (const juce::XmlElement& root)
{
    // A missing tempo counts as 120. The limits 20 and 999 are themselves allowed, and a value
    // outside is replaced, not moved to the nearest limit.
    auto bpm = NumberText::intAttribute (root, "gbpm", 120);

    if (bpm < 20 || bpm > 999)
    {
        juce::Logger::writeToLog ("The show's tempo " + juce::String (bpm) + " is out of range; 120 is used.");
        bpm = 120;
    }

    setTempo ((double) bpm);

    auto numerator = NumberText::intAttribute (root, "gtimeNum", 4);
    auto denominator = NumberText::intAttribute (root, "gtimeDen", 4);

    if (! isValidTimeSignature (numerator, denominator))
    {
        juce::Logger::writeToLog ("The show's time signature " + juce::String (numerator) + "/" + juce::String (denominator)
                                  + " is not valid; 4/4 is used.");
        // One bad half replaces both, so a valid numerator is not combined with a denominator it
        // was never saved with.
        numerator = denominator = 4;
    }

    setTimeSignatureNumerator (numerator);
    setTimeSignatureDenominator (denominator);
    applyPlayheadState (false);
}

void RackSpaceManager::askForVirtualChannels (int requiredInputs, int requiredOutputs)
{
    const auto deviceInputs = globals.getNumInputChannels();
    const auto deviceOutputs = globals.getNumOutputChannels();

    // Nothing is asked when the device has enough of both kinds.
    if (deviceOutputs >= requiredOutputs && deviceInputs >= requiredInputs)
        return;

    const auto ask = [this] (const juce::String& title, const juce::String& text)
    {
        if (prompts.askYesNo != nullptr)
            return prompts.askYesNo (title, text);

        return juce::AlertWindow::showOkCancelBox (juce::MessageBoxIconType::QuestionIcon, title, text, "Yes", "No");
    };

    const auto question = "Your current audio device does not have enough I/O channels.\nThis vux was created using an audio interface with "
                        + juce::String (requiredInputs) + " input and " + juce::String (requiredOutputs)
                        + " output channel(s) while your current audio interface has " + juce::String (deviceInputs) + " input and "
                        + juce::String (deviceOutputs) + " output channel(s).\n\n"
                          "Vuxstage can create additional virtual audio channels so that you don't lose any connections to audio channels that are not available.\n\n"
                          "This will allow you to edit and save your vux and reload it later when your original audio interface is available.\n\n"
                          "If you do not enable virtual audio channels and you save your changes, you will lose your connections to audio channels that do not currently exist.\n\n"
                          "Do you want to enable virtual audio channels?";

    // After a "no" the channel setup stays as it is, and the question about routing does not come
    // up.
    if (! ask ("Enable virtual audio channels?", question))
        return;

    const auto route = ask ("Route virtual outputs to physical?",
                            "Vuxstage can internally route the virtual outputs to your first real outputs. This will allow you to hear sound routed to virtual output channels.\n\n"
                            "Do you want to route virtual outputs to physical ones?");

    // Only the shortfall is added. A show with 8 inputs and 6 outputs on a device with 2 and 8
    // gets six virtual inputs and, since 6 - 8 is negative, no virtual outputs.
    globals.setVirtualChannels (juce::jmax (0, requiredInputs - deviceInputs), juce::jmax (0, requiredOutputs - deviceOutputs), route);
    globals.refreshChannelStrips();
}

juce::File RackSpaceManager::getLastDocumentOpened()
{
    juce::RecentlyOpenedFilesList recent;
    recent.setMaxNumberOfItems (10);

    if (auto* file = userSettings())
        recent.restoreFromString (file->getValue ("recentVuxRackFiles"));

    // The class library's choosers start here: the folder is made or found first.
    return FileChoosers::prepareOpenChooser (recent.getNumFiles() > 0 ? recent.getFile (0)
                                                                      : FileChoosers::getDocumentsFolder().getChildFile ("New Vux.vux"));
}

void RackSpaceManager::setLastDocumentOpened (const juce::File& file)
{
    auto* store = userSettings();

    if (store == nullptr)
        return;

    juce::RecentlyOpenedFilesList recent;
    recent.setMaxNumberOfItems (10);
    recent.restoreFromString (store->getValue ("recentVuxRackFiles"));
    // Puts the file at the front, which is where getLastDocumentOpened looks; a file already in
    // the list moves up instead of appearing twice, and beyond ten the oldest drops out.
    recent.addFile (file);
    store->setValue ("recentVuxRackFiles", recent.getAllFilenames().joinIntoString ("\n"));
}

juce::File RackSpaceManager::getSuggestedSaveAsFile (const juce::File& defaultFile)
{
    // The class library's suggestion keeps a title of dots (a show saved as "...vux"),
    // which climbs out of the folder.
    juce::ignoreUnused (defaultFile);
    // A show that is not on disk yet is suggested beside the show opened last.
    const auto previous = getFile().existsAsFile() ? getFile() : getLastDocumentOpened();
    return FileChoosers::prepareSaveChooser (SafeFileName::saveAsSuggestion (previous, getDocumentTitle(), ".vux"));
}

//==============================================================================
bool RackSpaceManager::isDynamicLoadingOn() const
{
    return boolSetting ("dynamicLoading", false);
}

int RackSpaceManager::getMaxLoadedRackSpaces() const
{
    // A setting of zero or below still leaves room for one rackspace, the active one.
    return juce::jmax (1, intSetting ("dynamicMaxRackspaces", 7));
}

juce::Array<int> RackSpaceManager::getNeighbourhood (int centre, int count, int maxRackSpaces)
{
    juce::Array<int> wanted;
    // Rounded down, so a limit of 6 gives 2 on each side and five rackspaces in all. Positions
    // outside the list are dropped, not made up for on the other side: centre 1 with a limit of 7
    // covers -2 to 4, which leaves 0 to 4.
    const auto half = (maxRackSpaces - 1) / 2;

    for (int i = centre - half; i <= centre + half; ++i)
        if (juce::isPositiveAndBelow (i, count))
            wanted.add (i);

    return wanted;
}

void RackSpaceManager::restartDynamicLoading()
{
    if (! isDynamicLoadingOn())
        return;

    // Each new call starts the delay over, so quick steps through the show load nothing until the
    // last one has rested for restartDelay.
    dynamicLoadingTimer.stop();
    dynamicLoadingTimer.start (this, &RackSpaceManager::dynamicLoadingTimerFired, restartDelay);
}

void RackSpaceManager::dynamicLoadingTimerFired (double)
{
    // Makes the repeating timer fire once; updateDynamicLoading starts it again if work remains.
    dynamicLoadingTimer.stop();
    updateDynamicLoading();
}

void RackSpaceManager::updateDynamicLoading()
{
    if (! isDynamicLoadingOn())
    {
        // With dynamic loading off, rackspaces deferred earlier are all brought in, one per timer
        // tick, until none has placeholders waiting. The limit on loaded rackspaces plays no part
        // here.
        RackSpace* toLoad = nullptr;

        for (int i = 0; i < getNumRackSpaces() && toLoad == nullptr; ++i)
            if (auto* r = getRackSpace (i); r != nullptr && r->getLoadingState() == RackSpace::placeholdersWaiting)
                toLoad = r;

        if (toLoad != nullptr)
            toLoad->loadDelayedPlugins (false);

        dynamicLoadingProgress = 1.0;

        if (dynamicLoadingProgressCallback != nullptr)
            dynamicLoadingProgressCallback (false, 1.0);

        if (toLoad != nullptr)
            dynamicLoadingTimer.start (this, &RackSpaceManager::dynamicLoadingTimerFired, afterLoadDelay);
        else
            dynamicLoadingTimer.stop();

        return;
    }

    const auto maxLoaded = getMaxLoadedRackSpaces();
    auto* setlists = ShowSetlists::getCurrent();
    // Setlist mode without setlists gives an empty list, which the loop below takes as a reason to
    // leave everything alone and not to unload every rackspace.
    const auto wanted = globals.isSetlistMode()
                            ? (setlists != nullptr ? setlists->getWantedRackSpaces (maxLoaded) : juce::Array<int>())
                            : getNeighbourhood (activeIndex.load(), getNumRackSpaces(), maxLoaded);

    int pending = 0;
    enum class Action { none, loaded, unloaded } action = Action::none;

    for (int i = 0; ! wanted.isEmpty() && i < getNumRackSpaces(); ++i)
    {
        auto* rackSpace = getRackSpace (i);

        if (rackSpace == nullptr)
            continue;

        const auto state = rackSpace->getLoadingState();
        const auto isWanted = wanted.contains (i);

        if (isWanted && state == RackSpace::placeholdersWaiting)
        {
            // Counts everything still to be done, including what is done in this pass, but only
            // the first item found is acted on. That keeps the work on the message thread to one
            // rackspace per tick.
            ++pending;

            if (action == Action::none)
            {
                rackSpace->loadDelayedPlugins (false);
                action = Action::loaded;
            }
        }
        else if (! isWanted && state == RackSpace::loaded)
        {
            ++pending;

            if (action == Action::none)
            {
                rackSpace->unloadPlugins();
                action = Action::unloaded;
            }
        }
    }

    // With a limit of 7 the scale is 14, so three pending items show 11/14, or about 0.79. The
    // last action still reports 13/14, and the tick after it, finding nothing to do, reports 1.
    auto scale = 2 * maxLoaded;

    // No more items can be pending than there are rackspaces, so the larger scale keeps the
    // progress from falling below zero.
    if (pending > scale)
        scale = getNumRackSpaces();

    dynamicLoadingProgress = (double) (scale - pending) / (double) scale;

    if (dynamicLoadingProgressCallback != nullptr)
        dynamicLoadingProgressCallback (true, dynamicLoadingProgress);

    // Runs again as long as a pass did something. A pass without an action leaves the timer
    // stopped until the next switch restarts it.
    if (action != Action::none)
        dynamicLoadingTimer.start (this, &RackSpaceManager::dynamicLoadingTimerFired,
                                   action == Action::unloaded ? afterUnloadDelay : afterLoadDelay);
}

} // namespace vux
