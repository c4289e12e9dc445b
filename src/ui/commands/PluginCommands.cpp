/*
 * Opens the plug-in manager and runs the quick finder, from the list of offered plug-ins to the
 * nodes and connections in the current rackspace. The finder path builds its entries once, shows
 * the selector modally and inserts through the selector's callback. An entry carries only a label
 * and an index, and insertEntry() resolves that index again: zero or more is a position in the
 * known plug-in list, below zero a built-in block shifted down by builtInIndexOffset.
 */
#include "ui/commands/PluginCommands.h"

#include "app/Globals.h"
#include "app/WindowBackground.h"
#include "app/WindowPlacement.h"
#include "document/RackSpaceManager.h"
#include "document/RackSpace.h"
#include "document/RackSpaceGraph.h"
#include "internal/audio/GainControlAudioProcessor.h"
#include "plugins/PluginListWindow.h"
#include "plugins/PluginServices.h"
#include "ui/window/MainPanel.h"
#include "ui/window/MainWindow.h"
#include "ui/plugin/PluginWindow.h"
#include "ui/common/ProgramServices.h"
#include "ui/commands/CommandContext.h"
#include "ui/common/CommandIDs.h"

namespace vux
{

namespace
{
void showPluginManager (MainWindow& window)
{
    // The main window keeps the manager window, so a second call only brings the existing one to
    // the front.
    if (window.pluginListWindow == nullptr)
    {
        auto& services = window.getServices().globals.getPluginServices();

        // Its close button deletes it through the main window, which forgets it then.
        window.pluginListWindow = std::make_unique<PluginListWindow> (services.getPluginManager(), services.getFormatManager(), window.getServices().settings, [&window]
        {
            // Posted rather than done at once: the callback belongs to the window being closed,
            // and resetting the pointer here would destroy both while they still run. The safe
            // pointer covers a main window that is gone before the message arrives.
            juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<MainWindow> (&window)]
            {
                if (safe != nullptr)
                    safe->pluginListWindow.reset();
            });
        });

        // Lets the program's keyboard shortcuts work while this window has the focus.
        window.pluginListWindow->addKeyListener (window.getCommandManager().getKeyMappings());
    }

    window.pluginListWindow->toFront (true);
}

/** The finder's window: the selector is shown in it but stays the command's; closing the
    window (or Escape) ends the selector's modal loop. */
class QuickPluginFinderWindow final : public juce::DialogWindow
{
public:
    explicit QuickPluginFinderWindow (QuickPluginSelector& s)
        : juce::DialogWindow ("Quick plugin finder",
                              getWindowBackgroundColour(),
                              true, false),
          selector (s)
    {
        // Non-owned because the selector lives on insertPlugin()'s stack. The window takes its
        // size from the content here, so the centring below can use the window's own size.
        setContentNonOwned (&selector, true);
        setResizable (true, false);
        addToDesktopWithNativeTitleBar (*this);
        centreWithSize (getWidth(), getHeight());
        setVisible (true);
    }

    // Ends only the modal loop; the window itself goes when insertPlugin() returns.
    void closeButtonPressed() override { selector.exitModalState (0); }

    // What the user types goes to the filter (see ModalContentFocus).
    void focusGained (FocusChangeType) override { selector.getFilterField().grabKeyboardFocus(); }

    void visibilityChanged() override
    {
        // Before the class library shows the native window.
        placeWindowAboutToShow (*this);
        juce::DialogWindow::visibilityChanged();
    }

private:
    // Must outlive the window.
    QuickPluginSelector& selector;
};

void insertPlugin (MainWindow& window)
{
    if (auto* panel = window.getMainPanel())
        panel->showFrontOrBackView (1);

    const auto& services = window.getServices();
    QuickPluginSelector selector (services.settings);
    selector.setEntries (PluginCommands::makeQuickPluginEntries (services));
    selector.updateFilter ({});
    selector.insertEntry = [&services] (const QuickPluginSelector::Entry& entry, bool addGain)
    {
        PluginCommands::insertEntry (services, entry, addGain);
    };

    // Declared after the selector, so it is destroyed first and never holds a reference to a dead
    // selector.
    QuickPluginFinderWindow finder (selector);
    selector.getFilterField().grabKeyboardFocus();
    // Blocks until the selector's modal state ends; insertions happen from inside this call.
    selector.runModalLoop();
}
} // namespace

juce::Array<QuickPluginSelector::Entry> PluginCommands::makeQuickPluginEntries (const ProgramServices& program)
{
    auto& globals = program.globals;
    auto& services = globals.getPluginServices();
    juce::Array<QuickPluginSelector::Entry> entries;

    // A copy, so the references taken in the loop stay valid whatever happens to the list itself.
    const auto types = services.getKnownPluginList().getTypes();

    for (int i = 0; i < types.size(); ++i)
    {
        const auto& type = types.getReference (i);

        if (! type.isEnabled)
            continue;

        // A file whose first plug-in is switched off offers none of its plug-ins.
        const auto first = services.findKnownType (type.fileOrIdentifier);

        if (first == nullptr || ! first->isEnabled)
            continue;

        // The index is the position in the full list, not among the offered entries: if type 0 is
        // disabled, the first entry carries 1.
        entries.add ({ type.name + " (" + type.pluginFormatName + " " + type.category + ")", i });
    }

    const auto& builtIns = globals.getBuiltInPluginDescriptions();

    // Built-in 0 gets -100000 and built-in 3 gets -99997, so the sign alone tells the two kinds
    // apart.
    for (int i = 0; i < builtIns.size(); ++i)
        entries.add ({ builtIns[i]->name + " - " + builtIns[i]->pluginFormatName, i - builtInIndexOffset });

    return entries;
}

void PluginCommands::insertEntry (const ProgramServices& services, const QuickPluginSelector::Entry& entry, bool addGainControl)
{
    auto* rackSpace = services.show.getCurrentRackSpace (true);

    if (rackSpace == nullptr)
        return;

    auto& globals = services.globals;
    std::unique_ptr<PluginDescription> description;

    if (entry.index < 0)
    {
        // Undoes the shift: -99997 + 100000 gives position 3 again.
        if (auto* builtIn = globals.getBuiltInPluginDescriptions()[entry.index + builtInIndexOffset])
            description = std::make_unique<PluginDescription> (*builtIn);
    }
    else
    {
        const auto types = globals.getPluginServices().getKnownPluginList().getTypes();

        // The position dates from when the entries were made, so it is checked against the list's
        // present size.
        if (juce::isPositiveAndBelow (entry.index, types.size()))
            description = std::make_unique<PluginDescription> (types.getReference (entry.index));
    }

    if (description == nullptr)
        return;

    const auto nodeId = rackSpace->addPluginFromDescription (description.get(), 0);
    auto& graph = rackSpace->getGraph();
    PluginWindow::autoOpenWindowFor (graph.getNodeForId (nodeId));

    // The built-in MIDI processors and gain blocks need no gain control after them.
    const auto internal = description->pluginFormatName.equalsIgnoreCase ("Internal");

    // Being internal is not enough to skip the gain control: a built-in block of any other
    // category still gets one.
    if (! addGainControl || (internal && (description->category.equalsIgnoreCase ("MIDI Processor")
                                          || description->category.equalsIgnoreCase ("Gain"))))
        return;

    auto gain = std::make_unique<GainControlAudioProcessor> (GainControlAudioProcessor::stereo, globals.getActionBroadcaster());
    // Prepared with the graph's rate and block size before ownership passes to the rackspace.
    gain->prepareToPlay (graph.getSampleRate(), graph.getBlockSize());
    auto* gainNode = rackSpace->addNode (std::move (gain));

    if (gainNode == nullptr)
        return;

    rackSpace->changed();

    // Connects channel 0 to 0 and 1 to 1. A connection that is refused is skipped and reports no
    // change.
    for (int channel = 0; channel < 2; ++channel)
        if (rackSpace->addConnection (nodeId, channel, gainNode->nodeId, channel))
            rackSpace->changed();
}

bool PluginCommands::perform (juce::CommandID id, const CommandContext&, MainWindow& window)
{
    switch (id)
    {
        case CommandIDs::pluginManager:  showPluginManager (window); return true;
        case CommandIDs::insertPlugin:   insertPlugin (window); return true;
        default:                         return false;
    }
}

} // namespace vux
