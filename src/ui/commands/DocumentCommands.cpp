/*
 * Carries out the commands that deal with whole files: the show, its rackspaces and further
 * program instances. perform picks the command by id and calls the show directly or through a
 * helper. Opening a show and starting a new one go on only when saveIfNeededAndUserAgrees reports
 * savedOk, so cancelling that question leaves the loaded show in place.
 */
#include "ui/commands/DocumentCommands.h"

#include "app/FileChoosers.h"
#include "app/InstanceNames.h"
#include "app/UserDialogs.h"
#include "document/RackSpaceManager.h"
#include "document/RackSpace.h"
#include "ui/window/MainWindow.h"
#include "ui/plugin/PluginWindow.h"
#include "ui/commands/CommandContext.h"
#include "ui/common/CommandIDs.h"
#include "ui/common/ModalLoops.h"
#include "app/SafeFileName.h"

namespace vux
{

namespace
{
using SaveResult = juce::FileBasedDocument::SaveResult;

// The flag has to be up before saveAs runs. The empty file makes saveAs ask for a name, so the
// legacy copy does not replace the current file unasked.
void saveLegacy (RackSpaceManager& show)
{
    show.setSaveLegacy (true);
    show.saveAs ({}, true, true, true);

    // A save clears the flag itself; a cancelled one must not leave it for the next save.
    show.setSaveLegacy (false);
}

void newVux (RackSpaceManager& show)
{
    // This only posts the closing of the windows; the posted call runs when the message loop does,
    // so the loop has to run before the document is replaced.
    juce::MessageManager::callAsync ([] { PluginWindow::closeAllWindows(); });

    // Lets the editors close before the show they belong to goes.
    commands::runMessageLoop (500);

    if (show.saveIfNeededAndUserAgrees() == SaveResult::savedOk)
        show.newDocument();
}

void createNewInstance (MainWindow& window)
{
    juce::String name;

    if (! askForTextWithOptions ("Create new Instance",
                                 "Please type in a name for the new instance.\n"
                                 "Only alphanumeric characters, underscore and dash are allowed.",
                                 name, InstanceNames::maxLength, InstanceNames::allowedCharacters,
                                 nullptr, {}, nullptr, {}))
        return;

    if (! launchInstance (window.getServices().settings, name, true))
    {
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Error",
                                                "Could not create instance with that name!");
        return;
    }

    // The File menu lists the instances, so it has to be rebuilt to show the new one.
    window.menuItemsChanged();
}

void chooseFolderAndExportAll (RackSpaceManager& show)
{
    const auto folder = FileChoosers::chooseFolder ("Please select a folder to save all rackspaces...",
                                                    FileChoosers::getDocumentsFolder());

    if (folder != juce::File())
        DocumentCommands::exportAllRackSpaces (show, folder);
}
} // namespace

void DocumentCommands::exportAllRackSpaces (RackSpaceManager& show, const juce::File& folder)
{
    for (int index = 0; index < show.getNumRackSpaces(); ++index)
    {
        auto* rackSpace = show.getRackSpace (index);

        if (rackSpace == nullptr)
            continue;

        const auto name = rackSpace->getName();
        const auto file = folder.getChildFile (SafeFileName::make (name) + ".rackspace");

        // The flags ask before overwriting but switch off saveAs's own failure message, as the box
        // below reports it. When two rackspaces yield the same file name, the second finds the
        // first one's file and the overwrite question comes up.
        if (rackSpace->saveAs (file, true, false, false) != SaveResult::savedOk)
            juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Rackspace not saved",
                                                    "The rackspace " + name + " was not saved");
    }
}

bool DocumentCommands::perform (juce::CommandID id, const CommandContext& context, MainWindow& window)
{
    auto& show = window.getServices().show;

    switch (id)
    {
        case CommandIDs::openVux:
            // savedOk also comes back when nothing had changed or the user chose to discard the
            // changes.
            if (show.saveIfNeededAndUserAgrees() == SaveResult::savedOk)
                show.loadFromUserSpecifiedFile (true);
            break;

        // No overwrite warning, since the file is the show's own; a show without a file yet asks
        // for one.
        case CommandIDs::saveVux:                show.saveAs (show.getFile(), false, true, true); break;
        case CommandIDs::saveVuxAs:              show.saveAs ({}, true, true, true); break;
        case CommandIDs::saveVuxAsLegacy:        saveLegacy (show); break;
        case CommandIDs::importRackspace:        show.importRackSpace ({}); break;
        case CommandIDs::newVux:                 newVux (show); break;
        case CommandIDs::createNewInstance:      createNewInstance (window); break;
        case CommandIDs::exportAllRackspaces:    chooseFolderAndExportAll (show); break;

        case CommandIDs::exportCurrentRackspace:
            if (context.currentRackSpace != nullptr)
                context.currentRackSpace->saveAs ({}, true, true, true);
            break;

        default:
            return false;
    }

    // True also after a cancelled or failed command: it says only that the id belonged here.
    return true;
}

} // namespace vux
