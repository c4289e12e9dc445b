/*
 * Carries out the rackspace and variation commands: creating, duplicating, deleting, jumping,
 * showing properties and resetting song parts. Several handlers need the navigator and quietly do
 * nothing without it. Dialogs and the switch to a copy can run the message loop, so objects needed
 * afterwards are looked up again by index or uid. Duplicating is the longest path: it copies
 * through XML, assigns the next free program change and then switches to the copy, with a guard
 * against a second call meanwhile.
 */
#include "ui/commands/RackSpaceCommands.h"

#include "app/FadingMessage.h"
#include "app/UserDialogs.h"
#include "document/Preset.h"
#include "document/RackSpace.h"
#include "ui/window/LeftPane.h"
#include "ui/window/MainPanel.h"
#include "ui/browser/QuickRackspaceSelector.h"
#include "ui/browser/RacksAndVariations.h"
#include "ui/commands/CommandContext.h"
#include "ui/common/CommandIDs.h"
#include "ui/commands/CommandServices.h"
#include "ui/common/ProgramNumbering.h"
#include "ui/setlist/SetlistPanel.h"

namespace vux
{

using namespace commands;

namespace
{
void newRackSpace (const ProgramServices& services, const CommandContext& context)
{
    if (! hasNavigator (context))
        return;

    services.show.createNewRackSpace (false);
    // Shows the properties of whichever rackspace is current once the new one has been created.
    RacksAndVariations::showRackspaceProperties (services, services.show.getCurrentRackSpace (false));
}

/** The setlist panel's rackspace list, which the lock keeps from choosing; the left pane
    while the list is folded away. */
juce::Component& lockedMessageArea (MainPanel& panel)
{
    auto& list = *panel.getLeftPane().getSetlistPanel().pnlRackSpaces;
    // Showing alone is not enough: a folded list can still count as showing while its area is
    // empty, and a message placed there would not be seen.
    return list.isShowing() && ! list.getLocalBounds().isEmpty() ? list : panel.getLeftPaneComponent();
}

void quickJump (const ProgramServices& services, const CommandContext& context)
{
    const auto setlistMode = services.globals.isSetlistMode();

    // The lock counts only in setlist mode; outside it a locked active song does not stop the
    // jump.
    if (setlistMode && context.activeSong != nullptr && context.activeSong->locked)
    {
        if (context.mainPanel != nullptr)
            showFadingMessage ("RACKSPACE SELECTION\nLOCKED", lockedMessageArea (*context.mainPanel),
                               juce::Colour (0xffff0000).withAlpha ((juce::uint8) 0x7f), juce::Colours::white, 1500);
        return;
    }

    // Filled in by the selector and used only when it returns true, so a cancelled choice switches
    // nothing.
    int rackSpace = -1, variation = -1;

    if (QuickRackspaceSelector::selectRackspace (services, rackSpace, variation))
        services.show.switchToRackSpace (rackSpace, variation, ! setlistMode, nullptr);
}

void newVariation (const ProgramServices& services, const CommandContext& context)
{
    auto& show = services.show;

    if (! hasNavigator (context) || show.getActiveIndex() < 0)
        return;

    auto* rackSpace = show.getCurrentRackSpace (false);

    if (rackSpace == nullptr)
        return;

    // The variation is added before its name is asked for, so cancelling the dialog keeps it under
    // the name it already has.
    const auto index = rackSpace->addVariation ("Variation");
    juce::String name;

    // The dialog starts from the name read back from the variation itself.
    if (auto* active = show.getRackSpace (show.getActiveIndex()))
        if (auto* variation = active->getVariations()[index])
            name = variation->name;

    // The rackspace is fetched again because the dialog can run the message loop, after which the
    // earlier pointer may be stale.
    if (askForText ("Variation name", "Please enter a new name for this variation", name, false))
        if (auto* current = show.getCurrentRackSpace (false))
            current->renameVariation (index, name);

    // Sent after a cancel too, since the variation exists either way.
    broadcast (services, MSG_RACK_SPACE_CHANGED);
    broadcast (services, MSG_VARIATION_SWITCHED);
}

void showVariationProperties (const ProgramServices& services, const CommandContext& context)
{
    auto& show = services.show;
    auto* rackSpace = show.getCurrentRackSpace (false);

    if (show.getActiveIndex() >= 0 && hasNavigator (context) && rackSpace != nullptr)
        RacksAndVariations::showVariationProperties (services, context.mainPanel, show.getActiveIndex(),
                                                     rackSpace->getCurrentVariation());
}

void resetSongPartsToVariation (const ProgramServices& services)
{
    auto& show = services.show;
    const auto active = show.getActiveIndex();
    auto* rackSpace = show.getCurrentRackSpace (false);

    if (active < 0 || rackSpace == nullptr)
        return;

    // Noted before the question, like the active index, so the parts compared below are those of
    // the rackspace and variation that were current when the command was given.
    const auto variation = rackSpace->getCurrentVariation();

    if (! askOkCancel ("Reset all songs that use the current rackspace/variation to these values?", "Are you sure?",
                       "OK", "Cancel", false))
        return;

    // Applying a part may run the message loop: the songs are taken by uid.
    juce::StringArray uids;

    for (auto* song : services.setlists.getMasterList().songs)
        uids.add (song->uid);

    // The song is looked up again on each pass: one that disappears meanwhile ends its own loop,
    // and a changed number of parts is respected. Only parts that match both the rackspace and the
    // variation are cleared.
    for (const auto& uid : uids)
        for (int p = 0; findSongByUid (services, uid) != nullptr && p < findSongByUid (services, uid)->parts.size(); ++p)
            if (auto* part = findSongByUid (services, uid)->parts[p]; part->rackspace == active && part->variation == variation)
                part->clearSnapshot (false);
}

/** Clears the flag on every way out. */
struct DuplicateGuard
{
    DuplicateGuard()  { busy = true; }
    ~DuplicateGuard() { busy = false; }

    // One flag for the whole program rather than one per show.
    static inline bool busy = false;
};

/** Starts the copy afresh. A switch the MIDI input thread has running or pending drops the
    request; then it is tried again once that switch is through, so the copy never stays
    silent and nothing else is deactivated meanwhile. */
void switchToCopy (RackSpaceManager& show, int index)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) RackSpaceCommands::switchRetryMilliseconds;

    while (! show.switchToRackSpaceAfresh (index))
    {
        // Gives up when the copy has been removed while messages ran, or when the time is over; in
        // the second case the copy exists but has not been switched to.
        if (show.getRackSpace (index) == nullptr || juce::Time::getMillisecondCounter() > deadline)
            return;

        // Lets waiting messages through between two attempts instead of spinning on the message
        // thread.
        runMessageLoop (10);
    }
}
} // namespace

// Gives the copy's index, or -1 when another duplication is running, no rackspace is active or the
// new one could not be created.
int RackSpaceCommands::duplicateRackSpace (RackSpaceManager& show)
{
    // switchToCopy() runs the message loop, so the command can arrive again before the first call
    // has finished.
    if (DuplicateGuard::busy)
        return -1;

    const DuplicateGuard guard;
    auto* source = show.getRackSpace (show.getActiveIndex());

    if (source == nullptr)
        return -1;

    // The source is captured in full before the new rackspace is created, and its pointer is not
    // used after this line.
    const auto element = source->createXml (false);
    const auto index = show.createNewRackSpace (false);
    auto* copy = show.getRackSpace (index);

    // With a source already in the show, the copy is expected at 1 or later, so 0 counts as a
    // failure too.
    if (index <= 0 || copy == nullptr)
        return -1;

    // Must come before the highest key is read below, or an assignment made on creation would push
    // the copy's key up.
    show.clearProgramChanges (index);

    int requiredInputs = 0, requiredOutputs = 0;
    copy->restoreFromXml (*element, requiredInputs, requiredOutputs, true, false, false);

    // -1 stands for a show without assignments, so the highest key is only asked for when there is
    // one.
    const auto highest = show.getProgramChanges().isEmpty() ? -1 : show.getProgramChanges().getHighestKey();

    // A negative key means none is free, and the copy then stays without an assignment. Otherwise
    // only its first variation gets one.
    if (const auto key = ProgramNumbering::nextFreeKey (highest); key >= 0)
        show.assignProgramChange (index, 0, ProgramNumbering::programOf (key), ProgramNumbering::bankOf (key), false);

    // Comes last, so the copy has its content and its program change before it starts.
    switchToCopy (show, index);
    return index;
}

bool RackSpaceCommands::perform (juce::CommandID id, const CommandContext& context, const ProgramServices& services)
{
    auto& show = services.show;

    switch (id)
    {
        case CommandIDs::newRackspace:              newRackSpace (services, context); break;
        case CommandIDs::quickJump:                 quickJump (services, context); break;
        case CommandIDs::newVariation:              newVariation (services, context); break;
        case CommandIDs::showVariationProperties:   showVariationProperties (services, context); break;
        case CommandIDs::resetSongPartsToVariation: resetSongPartsToVariation (services); break;
        // The returned index is dropped: the command counts as handled even when no copy was made.
        case CommandIDs::duplicateRackspace:        duplicateRackSpace (show); break;

        case CommandIDs::deleteRackspace:
            if (hasNavigator (context))
                RacksAndVariations::removeCurrentRackspace (services);
            break;

        case CommandIDs::deleteVariation:
            if (hasNavigator (context))
                RacksAndVariations::removeCurrentVariation (services);
            break;

        case CommandIDs::showRackspaceProperties:
            if (auto* current = show.getCurrentRackSpace (false); current != nullptr && hasNavigator (context))
                RacksAndVariations::showRackspaceProperties (services, current);
            break;

        default:
            return false;
    }

    return true;
}

} // namespace vux
