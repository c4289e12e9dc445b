#include "ui/window/MainWindowScriptServices.h"

#include "document/RackSpace.h"
#include "ui/script/ScriptEditorWindow.h"
#include "ui/window/MainPanel.h"
#include "ui/script/ScriptEditorWindow.h"

namespace vux
{

MainWindowScriptServices::MainWindowScriptServices (std::function<MainPanel*()> findMainPanel)
    : findPanel (std::move (findMainPanel))
{
    ScriptWindowServices::setCurrent (this);
}

MainWindowScriptServices::~MainWindowScriptServices()
{
    if (ScriptWindowServices::getCurrent() == this)
        ScriptWindowServices::setCurrent (nullptr);
}

void MainWindowScriptServices::notify (const juce::String& text)
{
    // Queued also when the same text waits already: a script that says it twice means it.
    if (auto* panel = findPanel())
        panel->showMessage (text);
}

void MainWindowScriptServices::setWindowTitle (const juce::String& title)
{
    // Kept until the panel next shows the rackspace's name itself.
    if (auto* panel = findPanel())
        panel->getRackspaceNameLabel().setText (title, juce::dontSendNotification);
}

void MainWindowScriptServices::showScriptEditor (ScriptEngineOwner& owner)
{
    if (auto* rackSpace = dynamic_cast<RackSpace*> (&owner))
        ScriptEditorWindow::showFor (*rackSpace);
}

void MainWindowScriptServices::hideScriptEditor (ScriptEngineOwner& owner)
{
    if (auto* rackSpace = dynamic_cast<const RackSpace*> (&owner))
        ScriptEditorWindow::hideFor (*rackSpace);
}

} // namespace vux
