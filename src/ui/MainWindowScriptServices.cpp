#include "ui/MainWindowScriptServices.h"

#include "document/RackSpace.h"
#include "script/editor/ScriptEditorWindow.h"
#include "ui/MainPanel.h"

namespace vux
{

MainWindowScriptServices::MainWindowScriptServices()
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
    if (theMainPanel != nullptr)
        theMainPanel->showMessage (text);
}

void MainWindowScriptServices::setWindowTitle (const juce::String& title)
{
    // Kept until the panel next shows the rackspace's name itself.
    if (theMainPanel != nullptr)
        theMainPanel->getRackspaceNameLabel().setText (title, juce::dontSendNotification);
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
