#pragma once

#include "ui/common/ProgramServices.h"
#include "ui/window/MainWindowCommands.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vux
{

class MainWindow;
struct CommandContext;

/** Carries out the main window's commands, from menus, keys or the command manager.

    The commands act on the services the window was built with. Every command is refused
    (and still reported handled) while a dialog is open, while a show or rackspace file is
    being read, and while another command is still running (a command that runs the message
    loop, as "New Vux" does, would otherwise let a second one start inside it). Message
    thread.
*/
class CommandDispatcher : public MainWindowCommands
{
public:
    explicit CommandDispatcher (MainWindow& window);

    /** The main window's commands, for MainWindow's constructor. */
    static std::unique_ptr<MainWindowCommands> forWindow (MainWindow& window);

    void getAllCommands (juce::Array<juce::CommandID>& commands) override;
    void getCommandInfo (juce::CommandID id, juce::ApplicationCommandInfo& result) override;

    /** False only for an id outside the command table. */
    bool perform (juce::CommandID id) override;

    /** True while a command runs; menu items are ignored then too. */
    bool isBusy() const noexcept override { return busy; }

    juce::StringArray getMenuNames() override;
    juce::PopupMenu getMenu (int menuIndex) override;
    void menuItemSelected (int itemId) override;

    /** True when a command or menu item may run now. */
    bool mayRun() const;

    /** Runs the work (a menu item that is no command) when a command could run now, with
        every command refused meanwhile; false when refused. */
    bool runIfFree (const std::function<void()>& work);

private:
    void run (juce::CommandID id, const CommandContext& context);

    MainWindow& window;
    const ProgramServices services;
    bool busy = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CommandDispatcher)
};

} // namespace vux
