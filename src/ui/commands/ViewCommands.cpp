/*
 * Carries out the view, tool window and widget clipboard commands. perform() picks the case by
 * command id, and most cases go to a helper in the unnamed namespace. The panel cases work on the
 * main panel from the context, while the window cases work on the main window and the services it
 * carries. The rig manager and latency tester windows are kept in pointers on the main window,
 * built on first use and dropped when they close. The about box and the assignment list run as
 * modal dialogs instead.
 */
#include "ui/commands/ViewCommands.h"

#include "app/UserDialogs.h"
#include "app/WindowBackground.h"
#include "midi/MIDIControlListener.h"
#include "document/RackSpace.h"
#include "ui/dialogs/AboutBox.h"
#include "ui/window/MainWindow.h"
#include "ui/dialogs/MidiAssignmentViewer.h"
#include "ui/common/ProgramServices.h"
#include "ui/commands/CommandContext.h"
#include "ui/common/CommandIDs.h"
#include "ui/commands/CommandServices.h"
#include "ui/options/OptionsDialog.h"
#include "ui/panel/RackView.h"
#include "ui/panel/RackViewClipboard.h"
#include "ui/tools/LatencyTesterWindow.h"
#include "ui/tools/MIDIMonitorWindow.h"
#include "ui/tools/RigManagerWindow.h"

namespace vux
{

namespace
{
void bringToFront (juce::Component& window)
{
    window.setVisible (true);
    window.toFront (true);
}

// Does nothing while another modal dialog is open, so the command cannot stack a second box on top
// of it.
void showAboutBox (MainWindow& window)
{
    if (isModalDialogOpen())
        return;

    AboutBox box (window.getServices().settings);   // outlives the dialog, which does not own it
    juce::DialogWindow::LaunchOptions options;
    options.content.setNonOwned (&box);
    options.dialogTitle = "About";
    options.dialogBackgroundColour = getWindowBackgroundColour();
    options.componentToCentreAround = &window;
    options.useNativeTitleBar = true;
    options.escapeKeyTriggersCloseButton = true;
    options.resizable = false;
    // Blocks until the dialog is closed, which is what lets the box live on this function's stack.
    options.runModal();
}

// Tab 0 counts as the front only while the setlist view is not showing. So the command goes from
// the front to the back, and from the back or the setlist view to the front.
void cycleViews (MainPanel& panel)
{
    const auto front = panel.getCurrentTab() == 0 && ! panel.isSetlistViewShowing();
    panel.showFrontOrBackView (front ? 1 : 0);
}

// Full screen is JUCE's kiosk mode, and the desktop itself holds the state: no flag is kept here
// that could disagree with it.
void toggleFullScreen (MainWindow& window)
{
    auto& desktop = juce::Desktop::getInstance();

    if (desktop.getKioskModeComponent() == &window)
        desktop.setKioskModeComponent (nullptr);
    else
        desktop.setKioskModeComponent (&window, true);
}

// Shows the front panel first when another tab is up, then flips the edit mode as it stands after
// that switch.
void toggleWidgetEditView (MainPanel& panel)
{
    if (panel.getCurrentTab() != 0)
        panel.showFrontOrBackView (0);

    panel.setEditMode (! panel.isInEditMode());
}

/** The front panel being edited, or null outside its edit mode. */
RackView* findEditedRackView (const CommandContext& context)
{
    const auto* panel = context.mainPanel;

    // The checks run left to right, so the panel is tested for null before it is asked anything,
    // and the rackspace before it is used below.
    if (context.currentRackSpace == nullptr || panel == nullptr || panel->getCurrentTab() != 0 || ! panel->isInEditMode())
        return nullptr;

    // Gives null as well when the rackspace's panel is not a RackView; copy and paste then do
    // nothing.
    return dynamic_cast<RackView*> (&context.currentRackSpace->getPanel());
}

// The monitor window comes from the globals and is not built here; without one the command has no
// effect.
void showMidiMonitor (Globals& globals)
{
    if (auto* monitor = globals.getMidiMonitorWindow())
        bringToFront (*monitor);
}

// Builds the window the first time and after each close; otherwise the existing one is only
// brought forward.
void showRigManager (MainWindow& window)
{
    if (window.rigManagerWindow == nullptr)
    {
        auto& globals = window.getServices().globals;
        auto rigWindow = std::make_unique<RigManagerWindow> (globals.getRigManager(), globals, window.getServices().settings);
        // Resetting the pointer destroys the window and leaves null behind, which makes the next
        // command build a new one. The main window is captured by reference and has to outlive
        // this window.
        rigWindow->onClose = [&window] { window.rigManagerWindow.reset(); };
        rigWindow->setVisible (true);

        // With the command manager's key mappings as a listener, the program's shortcuts also work
        // while this window has the keyboard focus.
        if (auto* commands = globals.getCommandManager())
            rigWindow->addKeyListener (commands->getKeyMappings());

        window.rigManagerWindow = std::move (rigWindow);
    }

    bringToFront (*window.rigManagerWindow);
}

void showMidiAssignments (MainWindow& window)
{
    const auto rows = ViewCommands::collectAssignmentRows (window.getServices());   // outlives the dialog
    juce::DialogWindow::LaunchOptions options;
    // release() gives up the unique_ptr's ownership because setOwned() takes a raw pointer that
    // the dialog then deletes.
    options.content.setOwned (std::make_unique<MidiAssignmentViewer> (rows).release());
    options.dialogTitle = "MIDI Assignment List";
    options.dialogBackgroundColour = getWindowBackgroundColour();
    options.componentToCentreAround = &window;
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = false;
    options.resizable = true;
    options.useBottomRightCornerResizer = true;
    options.runModal();
}

// Follows the same pattern as the rig manager: one window at most, owned by the main window, with
// onClose clearing the pointer so that it can be built again.
void showLatencyTester (MainWindow& window)
{
    if (window.latencyTesterWindow != nullptr)
    {
        bringToFront (*window.latencyTesterWindow);
        return;
    }

    auto tester = std::make_unique<LatencyTesterWindow> (window.getServices().globals.getAudioDeviceManager());
    tester->onClose = [&window] { window.latencyTesterWindow.reset(); };
    tester->setVisible (true);

    if (auto* commands = window.getServices().globals.getCommandManager())
        tester->addKeyListener (commands->getKeyMappings());

    window.latencyTesterWindow = std::move (tester);
    bringToFront (*window.latencyTesterWindow);
}
} // namespace

// Each call to collectAssignments gets the same array, so the order of the calls is the order of
// the sections. The text passed first tells the sections apart.
juce::Array<MIDIControlListener::AssignmentRow> ViewCommands::collectAssignmentRows (const ProgramServices& services)
{
    juce::Array<MIDIControlListener::AssignmentRow> rows;
    auto& listener = services.globals.getMidiControlListener();
    MIDIControlListener::collectAssignments ("Global", listener.getGlobalCommandAssignments(), rows);

    // A null pointer here, or for the global rackspace below, just leaves that section out.
    if (auto* widgets = listener.getActiveRackSpaceAssignments())
        MIDIControlListener::collectAssignments ("Widget", *widgets, rows);

    if (auto* global = services.show.getGlobalRackSpace())
        MIDIControlListener::collectAssignments ("Global Widget", global->getMidiAssignments(), rows);

    return rows;
}

// True means that the id belongs here, not that something happened: a missing panel or an empty
// selection still gives true.
bool ViewCommands::perform (juce::CommandID id, const CommandContext& context, MainWindow& window)
{
    auto* panel = context.mainPanel;

    switch (id)
    {
        case CommandIDs::scriptingSettings:     OptionsDialog::showDialog (window.getServices(), &window, OptionsDialog::scriptingPage); break;
        case CommandIDs::about:                 showAboutBox (window); break;
        case CommandIDs::toggleFullScreen:      toggleFullScreen (window); break;
        case CommandIDs::midiMonitor:           showMidiMonitor (window.getServices().globals); break;
        case CommandIDs::rigManager:            showRigManager (window); break;
        case CommandIDs::showMidiAssignments:   showMidiAssignments (window); break;
        case CommandIDs::measureLatency:        showLatencyTester (window); break;

        // Tab 0 is the front panel and 1 the back. The context may come without a panel, so these
        // four cases test for it.
        case CommandIDs::rizeridedView:         if (panel != nullptr) panel->showFrontOrBackView (0); break;
        case CommandIDs::connectionsView:       if (panel != nullptr) panel->showFrontOrBackView (1); break;
        case CommandIDs::cycleViews:            if (panel != nullptr) cycleViews (*panel); break;
        case CommandIDs::toggleWidgetEditView:  if (panel != nullptr) toggleWidgetEditView (*panel); break;

        case CommandIDs::copy:
            // The message appears only when something was copied: three widgets give "3 copied to
            // clipboard", none leaves the status as it was.
            if (auto* rackView = findEditedRackView (context))
                if (const auto copied = copySelectionToClipboard (*rackView); copied > 0)
                    window.showStatusMessage (juce::String (copied) + " copied to clipboard");
            break;

        case CommandIDs::paste:
            if (auto* rackView = findEditedRackView (context))
                pasteFromClipboard (*rackView);
            break;

        default:
            return false;
    }

    return true;
}

} // namespace vux
