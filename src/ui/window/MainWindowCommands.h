#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace vux
{

class MainWindow;

/** What the main window hands its commands and its menu bar to. The commands sit above the
    window and act on it, so whoever makes the window hands it the way to make them
    (CommandDispatcher::forWindow). Message thread. */
class MainWindowCommands
{
public:
    virtual ~MainWindowCommands() = default;

    using Factory = std::function<std::unique_ptr<MainWindowCommands> (MainWindow&)>;

    virtual void getAllCommands (juce::Array<juce::CommandID>& commands) = 0;
    virtual void getCommandInfo (juce::CommandID id, juce::ApplicationCommandInfo& result) = 0;

    /** False only for an id outside the command table. */
    virtual bool perform (juce::CommandID id) = 0;

    /** True while a command runs. */
    virtual bool isBusy() const noexcept = 0;

    virtual juce::StringArray getMenuNames() = 0;
    virtual juce::PopupMenu getMenu (int menuIndex) = 0;

    /** Carries out a chosen menu item that is not a command, unless a command is running. */
    virtual void menuItemSelected (int itemId) = 0;
};

} // namespace vux
