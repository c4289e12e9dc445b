/*
 * Builds the five menus of the menu bar and carries out the items in them that are not commands.
 * Command items take their text, key and enabled state from the command manager, so only their
 * choice and order is decided here, partly from the context. Recent files and instances are plain
 * items numbered from a base id; handleItem subtracts the base again and the position is looked up
 * in a list read afresh through the settings. Building and handling must therefore number the
 * items in the same way.
 */
#include "ui/commands/MainMenus.h"

#include "app/AppSettings.h"
#include "app/Globals.h"
#include "app/InstanceNames.h"
#include "document/RackSpaceManager.h"
#include "ui/window/MainWindow.h"
#include "ui/commands/CommandContext.h"
#include "ui/common/CommandIDs.h"
#include "ui/commands/ScriptCommands.h"
#include "ui/script/ScriptEditorWindow.h"
#include "ui/script/ScriptFiles.h"

namespace vux
{

namespace
{
// Reads the list stored as text under the key. Both the menu and the handlers come through here,
// so a file has the same position in both as long as the stored text is unchanged. Without user
// settings the list is empty.
juce::RecentlyOpenedFilesList restoreRecent (const AppSettings& programSettings, const char* key)
{
    juce::RecentlyOpenedFilesList recent;
    recent.setMaxNumberOfItems (10);

    if (auto* settings = programSettings.userSettings)
        recent.restoreFromString (settings->getValue (key));

    return recent;
}

// Item i gets baseId + i, its position in names. The cap keeps the ids inside the range that
// handleItem tests; names past maxInstanceItems are left out of the menu.
juce::PopupMenu makeInstanceMenu (const juce::StringArray& names, int baseId)
{
    juce::PopupMenu menu;

    for (int i = 0; i < juce::jmin (names.size(), (int) MainMenus::maxInstanceItems); ++i)
        menu.addItem (baseId + i, names[i]);

    return menu;
}

// The menu differs by instance: a named one shows its name at the top, and the entries for
// creating, opening and deleting instances appear only in the default instance with
// enableMultiInstance set.
juce::PopupMenu makeFileMenu (juce::ApplicationCommandManager& commands, const CommandContext& context,
                             const ProgramServices& services)
{
    auto& globals = services.globals;
    juce::PopupMenu menu;
    const auto add = [&] (int id) { menu.addCommandItem (&commands, id); };

    if (! globals.isDefaultInstance())
    {
        menu.addSectionHeader ("Instance: " + globals.getInstanceName());
        menu.addSeparator();
    }

    add (CommandIDs::newVux);
    add (CommandIDs::openVux);

    juce::PopupMenu recentMenu;
    // The two flags show full paths and leave out files that no longer exist. A file left out
    // still uses up its number: if the second of three is gone, the others keep recentVuxBase + 0
    // and + 2, so handleItem still finds the right one.
    restoreRecent (services.settings, "recentVuxRackFiles").createPopupMenuItems (recentMenu, MainMenus::recentVuxBase, true, true);
    menu.addSubMenu ("Open Recent", recentMenu);

    add (CommandIDs::saveVux);
    add (CommandIDs::saveVuxAs);
    add (CommandIDs::saveVuxAsLegacy);
    menu.addSeparator();
    add (CommandIDs::importRackspace);
    add (CommandIDs::exportCurrentRackspace);
    add (CommandIDs::exportAllRackspaces);

    const auto multiInstance = services.settings.userSettings->getBoolValue ("enableMultiInstance", false);

    if (globals.isDefaultInstance() && multiInstance)
    {
        const auto names = getInstanceNames (services.settings);
        menu.addSeparator();
        add (CommandIDs::createNewInstance);
        // Both submenus use the same names in the same order; only the base id tells opening from
        // deleting.
        menu.addSubMenu ("Open Existing Instance", makeInstanceMenu (names, MainMenus::openInstanceBase));
        menu.addSubMenu ("Delete Existing Instance", makeInstanceMenu (names, MainMenus::deleteInstanceBase));
    }

    menu.addSeparator();
    add (CommandIDs::importSongs);
    add (CommandIDs::exportCurrentSong);
    add (CommandIDs::exportSetlistSongs);
    add (CommandIDs::createVuxFromSetlist);
    menu.addSeparator();
    add (CommandIDs::loadLyrics);
    add (CommandIDs::saveLyrics);
    add (CommandIDs::importChordProFiles);
    menu.addSeparator();
    add (CommandIDs::openScriptFromFile);

    juce::PopupMenu recentScripts;
    restoreRecent (services.settings, "recentScriptFiles").createPopupMenuItems (recentScripts, MainMenus::recentScriptBase, true, true);
    // Greyed out without a script editor, since openRecentScript then has no window to load into.
    menu.addSubMenu ("Open Recent Script File...", recentScripts, context.scriptEditorOpen);

    add (CommandIDs::saveScriptToFile);
    menu.addSeparator();
    // JUCE's own id, not one of CommandTable's; addCommandItem adds an item only for a command
    // registered with the manager.
    add (juce::StandardApplicationCommandIDs::quit);
    return menu;
}

// Offers rackspace and variation commands outside setlist mode, and setlist, song and part
// commands in it. The mode is tested twice because copy and paste, which are in both menus, sit
// between the two parts that depend on it.
juce::PopupMenu makeEditMenu (juce::ApplicationCommandManager& commands, const CommandContext& context)
{
    juce::PopupMenu menu;
    const auto add = [&] (std::initializer_list<int> ids)
    {
        for (auto id : ids)
            menu.addCommandItem (&commands, id);
    };

    if (! context.setlistMode)
    {
        add ({ CommandIDs::newRackspace, CommandIDs::duplicateRackspace, CommandIDs::deleteRackspace,
               CommandIDs::showRackspaceProperties, CommandIDs::quickJump });
        menu.addSeparator();
        add ({ CommandIDs::newVariation, CommandIDs::deleteVariation, CommandIDs::showVariationProperties,
               CommandIDs::resetSongPartsToVariation });

        if (context.lyricsWindowVisible)
        {
            menu.addSeparator();
            add ({ CommandIDs::findSong });
        }
    }
    else
    {
        add ({ CommandIDs::newSetlist, CommandIDs::removeSetlist, CommandIDs::duplicateSetlist, CommandIDs::renameSetlist });
        menu.addSeparator();
        add ({ CommandIDs::newSong, CommandIDs::duplicateSong, CommandIDs::removeSong, CommandIDs::showSongProperties,
               CommandIDs::findSong, CommandIDs::addSongsToSetlist, CommandIDs::lockSong, CommandIDs::quickJump });
        menu.addSeparator();
        add ({ CommandIDs::newSongPart, CommandIDs::removeSongPart, CommandIDs::showSongPartProperties,
               CommandIDs::pushSongPartChanges, CommandIDs::bulkResetSongParts });
    }

    menu.addSeparator();
    add ({ CommandIDs::copy, CommandIDs::paste });
    menu.addSeparator();

    // addSubMenu takes a copy of this menu, so its items must be added before that call.
    juce::PopupMenu reset;
    const auto addReset = [&] (std::initializer_list<int> ids)
    {
        for (auto id : ids)
            reset.addCommandItem (&commands, id);
    };

    if (! context.setlistMode)
    {
        add ({ CommandIDs::sortRackspacesByProgramChange, CommandIDs::sortRackspacesByName });
        addReset ({ CommandIDs::resetProgramsFirstVariation, CommandIDs::resetProgramsAllVariations,
                    CommandIDs::resetProgramsBankPerRackspace, CommandIDs::clearRackspaceProgramChanges });
        menu.addSubMenu ("Reset program change assignments", reset);
        menu.addSeparator();
        add ({ CommandIDs::insertPlugin });
        menu.addSeparator();
        add ({ CommandIDs::showScriptHelper });
    }
    else
    {
        add ({ CommandIDs::sortSongsByProgramChange, CommandIDs::sortSongsByName });
        addReset ({ CommandIDs::resetSongProgramsFirstPart, CommandIDs::resetSongProgramsAllParts,
                    CommandIDs::resetSongProgramsBankPerSong, CommandIDs::clearSongProgramChanges });
        menu.addSubMenu ("Reset program change assignments", reset);
        menu.addSeparator();
    }

    return menu;
}

// In the list, 0 marks a separator; JUCE menus reserve 0 as the result for nothing chosen, so it
// cannot clash with a real item.
juce::PopupMenu makeCommandMenu (juce::ApplicationCommandManager& commands, std::initializer_list<int> ids)
{
    juce::PopupMenu menu;

    for (auto id : ids)
    {
        if (id == 0)
            menu.addSeparator();
        else
            menu.addCommandItem (&commands, id);
    }

    return menu;
}

void openRecentVux (int index, MainWindow& window)
{
    const auto& services = window.getServices();
    // Read before the save question: should saving there change the stored list, index would
    // otherwise point at another file.
    const auto recent = restoreRecent (services.settings, "recentVuxRackFiles");
    auto& show = services.show;

    if (show.saveIfNeededAndUserAgrees() != juce::FileBasedDocument::savedOk)
        return;

    show.loadFrom (recent.getFile (index), true);
    window.menuItemsChanged();
}

void deleteInstance (int index, MainWindow& window)
{
    if (! juce::AlertWindow::showOkCancelBox (juce::MessageBoxIconType::QuestionIcon, "Please confirm.",
                                              "Are you sure you want to delete this instance?\n\n"
                                              "IMPORTANT: Please make sure that the instance is NOT running or delete will fail.",
                                              {}, {}, nullptr, nullptr))
        return;

    const auto names = getInstanceNames (window.getServices().settings);

    // Covers a list that got shorter after the menu was built.
    if (! juce::isPositiveAndBelow (index, names.size()))
        return;

    // The file to delete lies in the folder of the current settings file and has the instance name
    // in place of its extension: beside Vux.settings, the instance Stage would be Vux.Stage.
    const auto settingsFile = window.getServices().settings.userSettings->getFile();
    const auto file = settingsFile.getParentDirectory().getChildFile (settingsFile.getFileNameWithoutExtension()
                                                                      + "." + names[index]);

    // deleteFile also returns true for a file that is not there, so existence is tested first; an
    // instance already removed then gets the message below.
    if (file.existsAsFile() && file.deleteFile())
    {
        window.menuItemsChanged();
        return;
    }

    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Error",
                                            "Instance could not be deleted.\n"
                                            "It is either already removed or there was a problem with file system.");
}

void openRecentScript (int index, MainWindow& window)
{
    const auto recent = restoreRecent (window.getServices().settings, "recentScriptFiles");

    if (auto* editor = findCurrentScriptEditorWindow (window.getServices().show))
    {
        loadScriptFile (editor->getContentComponent(), recent.getFile (index));
        window.menuItemsChanged();
    }
}
} // namespace

// The order must match the cases in build, where File is 0 and Help is 4; a name inserted in the
// middle would open the wrong menu.
juce::StringArray MainMenus::getNames()
{
    return { "File", "Edit", "Options", "Window", "Help" };
}

juce::PopupMenu MainMenus::build (int menuIndex, juce::ApplicationCommandManager& commands, const CommandContext& context,
                                  const ProgramServices& services)
{
    switch (menuIndex)
    {
        case 0: return makeFileMenu (commands, context, services);
        case 1: return makeEditMenu (commands, context);

        case 2:
            return makeCommandMenu (commands, { CommandIDs::preferences, CommandIDs::audioSetup, CommandIDs::oscSetup,
                                                CommandIDs::globalMidiSettings, CommandIDs::recordingSettings,
                                                CommandIDs::setlistSongSettings, CommandIDs::advancedSettings,
                                                CommandIDs::midiPorts, CommandIDs::scriptingSettings });

        case 3:
            return makeCommandMenu (commands, { CommandIDs::rizeridedView, CommandIDs::connectionsView, CommandIDs::setlistView,
                                                CommandIDs::cycleViews, CommandIDs::toggleFullScreen,
                                                CommandIDs::toggleWidgetEditView, 0,
                                                CommandIDs::pluginManager, CommandIDs::rigManager, CommandIDs::midiMonitor,
                                                CommandIDs::songLyrics, CommandIDs::showMidiAssignments,
                                                CommandIDs::measureLatency, 0,
                                                CommandIDs::showScriptLogger, CommandIDs::showScriptEditor });

        case 4: return makeCommandMenu (commands, { CommandIDs::about });
        default: return {};
    }
}

// Sorts the item by id range; an id outside the four ranges does nothing. For recentVuxBase + 2,
// openRecentVux gets index 2, the third file of the list. The ranges are tested in turn, so they
// must not overlap. The width of 100 leaves room beyond the 10 files restoreRecent keeps.
void MainMenus::handleItem (int itemId, MainWindow& window)
{
    if (itemId >= recentVuxBase && itemId < recentVuxBase + 100)
        openRecentVux (itemId - recentVuxBase, window);
    else if (itemId >= openInstanceBase && itemId < openInstanceBase + maxInstanceItems)
    {
        auto& settings = window.getServices().settings;
        const auto names = getInstanceNames (settings);
        const auto index = itemId - openInstanceBase;

        // The names are read again for this call, so an index past their end is ignored.
        if (juce::isPositiveAndBelow (index, names.size()))
            launchInstance (settings, names[index], false);
    }
    else if (itemId >= deleteInstanceBase && itemId < deleteInstanceBase + maxInstanceItems)
        deleteInstance (itemId - deleteInstanceBase, window);
    else if (itemId >= recentScriptBase && itemId < recentScriptBase + 100)
        openRecentScript (itemId - recentScriptBase, window);
}

} // namespace vux
