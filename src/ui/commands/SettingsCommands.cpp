/*
 * Opens the options dialog on the page that belongs to a settings command. getPageFor holds the
 * whole mapping, and perform relies on its -1 to turn away ids that belong elsewhere before a
 * dialog opens. A further settings command therefore needs only its own case in getPageFor.
 */
#include "ui/commands/SettingsCommands.h"

#include "ui/window/MainWindow.h"
#include "ui/common/CommandIDs.h"
#include "ui/options/OptionsDialog.h"

namespace vux
{

int SettingsCommands::getPageFor (juce::CommandID id)
{
    switch (id)
    {
        case CommandIDs::preferences:          return OptionsDialog::generalPage;
        case CommandIDs::audioSetup:           return OptionsDialog::audioPage;
        case CommandIDs::oscSetup:             return OptionsDialog::oscPage;
        case CommandIDs::globalMidiSettings:   return OptionsDialog::globalMidiPage;
        case CommandIDs::recordingSettings:    return OptionsDialog::recordingPage;
        case CommandIDs::setlistSongSettings:  return OptionsDialog::setlistPage;
        case CommandIDs::advancedSettings:     return OptionsDialog::advancedPage;
        case CommandIDs::midiPorts:            return OptionsDialog::midiPortsPage;
        default:                               return -1;
    }
}

bool SettingsCommands::perform (juce::CommandID id, MainWindow& window)
{
    const auto page = getPageFor (id);

    // This test needs the page constants to be zero or above, since a negative value stands for a
    // command of another group.
    if (page < 0)
        return false;

    OptionsDialog::showDialog (window.getServices(), &window, page);

    // The preferences may change what the menus list.
    if (id == CommandIDs::preferences)
        window.menuItemsChanged();

    return true;
}

} // namespace vux
