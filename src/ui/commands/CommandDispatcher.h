#pragma once

#include "ui/ProgramServices.h"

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
class CommandDispatcher
{
public:
    explicit CommandDispatcher (MainWindow& window);

    /** False only for an id outside the command table. */
    bool perform (juce::CommandID id);

    /** True while a command runs; menu items are ignored then too. */
    bool isBusy() const noexcept { return busy; }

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
