#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vux
{

class MainWindow;
struct CommandContext;
struct ProgramServices;

/** The menu bar's five menus. Each is built afresh whenever it opens: commands are shown
    through the command manager (so their texts, keys and enabled states follow the command
    table), and a few items are not commands: the recent Vux files, the other instances and
    the recent script files. */
namespace MainMenus
{
    enum ItemIds
    {
        recentVuxBase = 100,
        openInstanceBase = 201,
        deleteInstanceBase = 301,
        recentScriptBase = 500,
        maxInstanceItems = 99
    };

    juce::StringArray getNames();

    /** The menu of that index (0 File, 1 Edit, 2 Options, 3 Window, 4 Help). */
    juce::PopupMenu build (int menuIndex, juce::ApplicationCommandManager& commands, const CommandContext& context,
                           const ProgramServices& services);

    /** Carries out a chosen item that is not a command. */
    void handleItem (int itemId, MainWindow& window);
}

} // namespace vux
