/*
 * Opens, finds and deletes the floating windows of plug-in blocks, and runs the touch display and
 * random generator inside them. getWindowFor is the way in: it settles the kind, searches the
 * registry and, if nothing is found, builds an editor, wraps it in a window, registers that under
 * its rackspace's uid and shows it. Parameter callbacks push into a touch queue, which a timer
 * drains on the message thread; from there a touch reaches the random list, the show's changed
 * state and the header label. The registry owns the windows, so closing one means removing it
 * there.
 */
#include "ui/plugin/PluginWindow.h"

#include "app/AppSettings.h"
#include "app/ProgramParts.h"
#include "app/FadingMessage.h"
#include "app/Globals.h"
#include "app/UserDialogs.h"
#include "app/WindowBackground.h"
#include "app/WindowPlacement.h"
#include "document/RackSpaceManager.h"
#include "internal/audio/InternalPlugin.h"
#include "document/RackSpace.h"
#include "document/RackSpaceGraph.h"
#include "plugins/PluginDescription.h"
#include "plugins/LV2EditorHosting.h"
#include "plugins/PluginPrograms.h"
#include "plugins/PluginServices.h"
#include "plugins/ProgramAudioProcessorEditor.h"
#include "ui/plugin/PluginWindowComponent.h"
#include "ui/common/ModalLoops.h"

namespace vux
{

namespace
{
/** How often the message thread looks for touched parameters. */
constexpr int touchPollMs = 20;

/** The open windows, oldest first; they go when the class library shuts down, while windows
    can still be deleted. A rackspace that goes, or a block removed from one, takes its
    windows with it. */
struct OpenWindows : private juce::DeletedAtShutdown,
                     private RackSpace::DeletionListener
{
    OpenWindows()  { RackSpace::addDeletionListener (this); }
    ~OpenWindows() override { RackSpace::removeDeletionListener (this); }

    void rackSpaceAboutToBeDeleted (const juce::String& uid) override
    {
        // Runs backwards because a removal shifts the later entries down. The index is tested
        // again in case deleting one window has shortened the list by more than that one entry.
        for (int i = windows.size(); --i >= 0;)
            if (i < windows.size() && owners[i] == uid)
                remove (i);
    }

    void nodeAboutToBeRemoved (RackSpace& rackSpace, juce::uint32 nodeId) override
    {
        // The node is still in the graph at this point, so its id can be looked up. Its windows go
        // first, so that no program list is still showing the processor when PluginPrograms
        // forgets it.
        if (auto* node = rackSpace.getGraph().getNodeForId (nodeId))
        {
            PluginWindow::closeWindowsFor (node);
            PluginPrograms::forget (node->getProcessor());
        }
    }

    void add (std::unique_ptr<PluginWindow> window, const juce::String& ownerUid)
    {
        // The two arrays run in parallel: owners[i] is the uid for windows[i]. Entries must be
        // added and removed in both together.
        owners.add (ownerUid);
        windows.add (std::move (window));
    }

    void remove (int index)
    {
        // The uid goes before the window, and the window array drops its entry before it deletes
        // the object. Code that runs during the deletion therefore finds both arrays the same
        // length.
        owners.remove (index);
        windows.remove (index, true);
    }

    juce::OwnedArray<PluginWindow> windows;
    juce::StringArray owners;
};

OpenWindows& getOpenWindows()
{
    // Made with new on first use, because DeletedAtShutdown deletes the object itself; a plain
    // static object would be destroyed a second time.
    static OpenWindows* openWindows = new OpenWindows();
    return *openWindows;
}

/** Plug-in windows are opened by static calls from wherever a block is shown (the graph, the
    inspector, a widget, a script, the block-editor seam), which hold only the node: every
    window answers to the program's services, found here. The show is looked for at each
    call: it is made after the first blocks. */
struct ProgramLookups
{
    Globals& globals;
    AppSettings& settings;
    RackSpaceManager* show;
};

ProgramLookups findProgramServices()
{
    return { Globals::getInstance(),
             AppSettings::getInstance(),
             RackSpaceManager::getInstance() };
}

/** The uid of the show's rackspace whose graph holds the node. */
juce::String findOwnerUid (const AudioProcessorGraph::Node& node, const RackSpaceManager* manager, const RackSpace* current)
{
    // The pointer is compared as well as the id, since the id alone could also match a different
    // node in another rackspace's graph. A node found in no graph is put down to the current
    // rackspace, or to an empty uid without one.
    if (manager != nullptr)
        for (int i = 0; i < manager->getNumRackSpaces(); ++i)
            if (auto* rackSpace = manager->getRackSpace (i); rackSpace != nullptr && rackSpace->getGraph().getNodeForId (node.nodeId) == &node)
                return rackSpace->uid;

    return current != nullptr ? current->uid : juce::String();
}
} // namespace

//==============================================================================
PluginWindow::PluginWindow (Node& nodeToShow, int windowKind, RackSpace* current, std::unique_ptr<juce::AudioProcessorEditor> editor,
                            Globals& globals, const juce::PropertiesFile* settings)
    : juce::DocumentWindow (editor->getName(),
                            getWindowBackgroundColour(),
                            juce::DocumentWindow::closeButton, false),
      node (&nodeToShow),
      kind (windowKind),
      rackspace (current),
      touches (nodeToShow.getProcessor()->getParameters().size()),
      builtIn (dynamic_cast<const InternalPlugin*> (nodeToShow.getProcessor()))
{
    // Before the content: the window's size around it depends on the title bar.
    setUsingNativeTitleBar (true);

    // Without a rackspace the window keeps the editor's name as its title, has an empty plain name
    // and does not listen to the processor, so no touches reach it.
    if (rackspace != nullptr)
    {
        setName (rackspace->getName() + " : " + editor->getName());
        // For an editor named "Lead (Synth)" in the rackspace "Main", the title is "Main : Lead
        // (Synth)" and the plain name is "Lead ", with the space before the bracket kept. A name
        // without a bracket is taken whole.
        plainName = editor->getName().upToFirstOccurrenceOf ("(", false, false);
        node->getProcessor()->addListener (this);
        listening = true;
    }

    setSize (400, 300);

    if (settings != nullptr && settings->getBoolValue ("keepPluginWinOnTop", false))
        setAlwaysOnTop (true);

    auto content = std::make_unique<PluginWindowComponent> (rackspace, globals.getActionBroadcaster());
    // A borrowed pointer: setContentOwned below hands the component to the window, which deletes
    // it. The last argument there also fits the window to the content, in place of the 400 by 300
    // set above.
    header = content.get();
    content->setContent (std::move (editor), node.get());
    content->setLabelText (plainName);
    setContentOwned (content.release(), true);
    startTimer (touchPollMs);
}

PluginWindow::~PluginWindow()
{
    // Both timers stop first, so that no callback can reach the header or the node while they are
    // being taken down.
    stopTimer();
    displayTimer.stop();

    if (listening && node != nullptr && node->getProcessor() != nullptr)
        node->getProcessor()->removeListener (this);

    // The header deletes the editor, which tells its processor that it is gone, while the
    // node keeps the processor alive.
    clearContentComponent();
}

//==============================================================================
std::unique_ptr<juce::AudioProcessorEditor> PluginWindow::createEditorFor (juce::AudioProcessor& processor, int& windowKind)
{
    // Tries the plug-in's own editor first: one already active, then the LV2 UI host if the usual
    // way is ruled out, else the editor the processor creates. Each failure falls through to the
    // generic editor instead of returning null.
    if (windowKind == normal)
    {
        // A processor has one active editor at a time, so an existing one is taken over instead of
        // asking for another. The returned pointer owns it from then on.
        if (auto* active = processor.getActiveEditor())
            return std::unique_ptr<juce::AudioProcessorEditor> (active);

        if (LV2EditorHosting::whyOwnEditorCannotBeShown (processor).isNotEmpty())
        {
            juce::String whyNot;

            if (auto editor = LV2EditorHosting::createThroughUIHost (processor, getPluginFormats(), whyNot))
                return editor;

            juce::Logger::writeToLog ("Vuxstage: the editor of " + processor.getName() + " cannot be shown safely (" + whyNot
                                      + "); its generic editor opens instead");
        }
        else if (processor.hasEditor())
        {
            std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());

            // An editor that came without a view is deleted at the end of this branch, before the
            // generic one is built.
            if (editor != nullptr && ! LV2EditorHosting::cameWithoutView (processor, *editor))
                return editor;

            if (editor != nullptr)
                juce::Logger::writeToLog ("Vuxstage: the editor of " + processor.getName()
                                          + " did not start (the plug-in's own editor gave no view); its generic editor opens instead");
        }

        // Written back through the reference, so the caller registers the window as generic (1)
        // and not as normal (0).
        windowKind = generic;
    }

    if (windowKind == generic || windowKind == parameters)
        return std::make_unique<juce::GenericAudioProcessorEditor> (processor);

    if (windowKind == programs)
        return std::make_unique<ProgramAudioProcessorEditor> (processor);

    return nullptr;
}

bool PluginWindow::canShowOwnEditor (const juce::AudioProcessor& processor)
{
    // Answers without calling createEditorIfNeeded, so an editor approved here may still fail to
    // start; createEditorFor catches that and falls back to the generic one.
    if (! processor.hasEditor())
        return false;

    const auto reason = LV2EditorHosting::whyOwnEditorCannotBeShown (processor);

    if (reason.isEmpty())
        return true;

    // The class library's host would start it wrongly; the LV2 project's UI host may not.
    juce::String whyNotHosted;

    if (LV2EditorHosting::canShowThroughUIHost (processor, getPluginFormats(), whyNotHosted))
        return true;

    juce::Logger::writeToLog ("Vuxstage: the editor of " + processor.getName() + " cannot be shown safely (its editor: "
                              + reason + "; through the LV2 UI host: " + whyNotHosted + "); its generic editor opens instead");
    return false;
}

juce::AudioPluginFormatManager* PluginWindow::getPluginFormats()
{
    auto* parts = findProgramServices().globals.getProgramParts();
    return parts != nullptr ? &parts->getPluginServices().getFormatManager() : nullptr;
}

juce::String PluginWindow::makeEditorName (const Node& blockNode)
{
    // The processor must not be null here; getWindowFor has checked it. A block named "Lead"
    // holding "Synth" gives "Lead (Synth)", while one named "synth" gives just "Synth", since case
    // is ignored. A processor that is not a plug-in instance goes by its processor name.
    auto* instance = dynamic_cast<juce::AudioPluginInstance*> (blockNode.getProcessor());
    const auto pluginName = getProcessorName (*blockNode.getProcessor());
    const auto nodeName = blockNode.properties["nodeName"].toString();

    if (instance == nullptr || nodeName.equalsIgnoreCase (pluginName))
        return pluginName;

    return nodeName + " (" + pluginName + ")";
}

PluginWindow* PluginWindow::getWindowFor (Node* nodeToShow, int windowKind)
{
    jassert (juce::MessageManager::existsAndIsCurrentThread());

    // Zero passes this range test too, so the kinds 0 to 3 are accepted.
    if (nodeToShow == nullptr || nodeToShow->getProcessor() == nullptr || ! juce::isPositiveAndNotGreaterThan (windowKind, 3))
        return nullptr;

    // A plug-in without an editor of its own shows its generic one: asking again for its
    // own editor finds that window.
    auto* processor = nodeToShow->getProcessor();

    // An active editor shows that the plug-in's own one works, so canShowOwnEditor, which may
    // write to the log, is not asked. The kind has to be settled before the search below, which
    // compares it.
    if (windowKind == normal && processor->getActiveEditor() == nullptr && ! canShowOwnEditor (*processor))
        windowKind = generic;

    const auto program = findProgramServices();
    auto* show = program.show;
    auto* current = show != nullptr ? show->getCurrentRackSpace (false) : nullptr;
    auto& open = getOpenWindows();

    for (int i = open.windows.size(); --i >= 0;)
        if (auto* window = open.windows[i]; window->getNode() == nodeToShow && window->getKind() == windowKind)
            return window;

    auto editor = createEditorFor (*nodeToShow->getProcessor(), windowKind);

    if (editor == nullptr)
        return nullptr;

    // The window's constructor reads its title and plain name from the editor, so the name must be
    // set before it runs.
    editor->setName (makeEditorName (*nodeToShow));
    auto* window = new PluginWindow (*nodeToShow, windowKind, current, std::move (editor), program.globals, program.settings.userSettings);
    // From here the registry owns the window. The pointer handed to callers is borrowed and must
    // not be used after the window has closed.
    open.add (std::unique_ptr<PluginWindow> (window), findOwnerUid (*nodeToShow, show, current));
    addToDesktopWithNativeTitleBar (*window);
    // Placed while still hidden, so that the window first appears at its remembered position.
    window->placeOnScreen();
    window->setVisible (true);

    // Lets the program's keyboard shortcuts work while a plug-in window has the focus.
    if (auto* commands = program.globals.getCommandManager())
        window->addKeyListener (commands->getKeyMappings());

    return window;
}

void PluginWindow::autoOpenWindowFor (Node* nodeToShow)
{
    auto* settings = findProgramServices().settings.userSettings;

    // Missing settings, or settings without this key, count as on.
    if (nodeToShow == nullptr || (settings != nullptr && ! settings->getBoolValue ("autoOpenPluginUI", true)))
        return;

    if (auto* window = getWindowFor (nodeToShow, normal))
        window->toFront (true);
}

void PluginWindow::closeAllWindows()
{
    auto& open = getOpenWindows();

    // With nothing open there are no messages to wait for, so the message loop below is not run.
    if (open.windows.isEmpty())
        return;

    while (! open.windows.isEmpty())
        open.remove (open.windows.size() - 1);

    // Editors that go post messages of their own; let them through before going on.
    juce::Component modalBarrier;
    // While messages run, the modal component keeps user input away from the program's other
    // components. The modal state must end before the component goes out of scope.
    modalBarrier.enterModalState (false);
    commands::runMessageLoop (50);
    modalBarrier.exitModalState (0);
}

void PluginWindow::closeWindowsFor (const Node* nodeToClose)
{
    auto& open = getOpenWindows();

    for (int i = open.windows.size(); --i >= 0;)
        if (i < open.windows.size() && open.windows[i]->getNode() == nodeToClose)
            open.remove (i);
}

bool PluginWindow::closeLatestWindowFor (const Node* nodeToClose)
{
    auto& open = getOpenWindows();

    for (int i = open.windows.size(); --i >= 0;)
    {
        if (open.windows[i]->getNode() == nodeToClose)
        {
            open.remove (i);
            return true;
        }
    }

    return false;
}

int PluginWindow::getNumWindows()
{
    return getOpenWindows().windows.size();
}

PluginWindow* PluginWindow::getWindow (int index)
{
    // An index outside the range gives null, not an error.
    return getOpenWindows().windows[index];
}

void PluginWindow::deleteWindow (PluginWindow* window)
{
    auto& open = getOpenWindows();

    // The pointer is merely compared with the registered ones, so a window that is not in the
    // registry is left alone.
    if (const auto index = open.windows.indexOf (window); index >= 0)
        open.remove (index);
}

//==============================================================================
void PluginWindow::placeOnScreen()
{
    auto& random = juce::Random::getSystemRandom();
    const auto& properties = node->properties;
    // Each coordinate falls back by itself to a random one from 0 to 499, which spreads out
    // windows that have no stored place.
    const auto x = properties.contains ("uiLastX") ? (int) properties["uiLastX"] : random.nextInt (500);
    const auto y = properties.contains ("uiLastY") ? (int) properties["uiLastY"] : random.nextInt (500);
    setTopLeftPosition (x, y);
    // The move above came while this flag was false, so moved() did not store it. If the next call
    // has to bring the window back onto the screen, that corrected place is stored.
    placed = true;
    constrainWindowToScreen (this, true);
}

void PluginWindow::visibilityChanged()
{
    // Before the class library shows the native window.
    placeWindowAboutToShow (*this);
    juce::DocumentWindow::visibilityChanged();
}

void PluginWindow::moved()
{
    juce::DocumentWindow::moved();

    // The place is kept in the node, not in the window, so it outlasts this window and is found
    // when the block is opened again.
    if (placed && node != nullptr)
    {
        node->properties.set ("uiLastX", getX());
        node->properties.set ("uiLastY", getY());
    }
}

void PluginWindow::childBoundsChanged (juce::Component* child)
{
    juce::DocumentWindow::childBoundsChanged (child);

    // The base class fits the window to a content that changed size, as when a plug-in resizes its
    // editor, and the larger window may then reach past the screen's edge.
    if (isVisible())
        constrainWindowToScreen (this, true);
}

void PluginWindow::closeButtonPressed()
{
    // An open menu, dialog or chooser is closed first.
    if (isModalDialogOpen())
        return;

    // Deletes this object, so nothing may follow that uses a member.
    deleteWindow (this);
}

//==============================================================================
void PluginWindow::audioProcessorParameterChanged (juce::AudioProcessor*, int parameterIndex, float)
{
    // A block's own readouts (a player's position while it plays) are nobody's touch: they
    // would keep the header on their number and mark the show changed.
    if (builtIn != nullptr && builtIn->movesParameterItself (parameterIndex))
        return;

    // This may be the audio thread, so the touch is queued and the label and lists are left to the
    // timer. True says that a value changed, which later marks the show as changed.
    touches.push (parameterIndex, true);
}

void PluginWindow::audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int parameterIndex)
{
    // Taking hold of a control without moving it shows its number but does not mark the show
    // changed.
    touches.push (parameterIndex, false);
}

void PluginWindow::timerCallback()
{
    handlePendingParameterTouches();
}

void PluginWindow::handlePendingParameterTouches()
{
    touches.drain ([this] (int index, bool marksChanged) { parameterTouched (index, marksChanged); });
}

void PluginWindow::parameterTouched (int index, bool marksChanged)
{
    // Repeated changes of one parameter count as a single touch until showParameterNumber sets the
    // index back to -1.
    if (index == lastParameterIndex)
        return;

    if (marksChanged && rackspace != nullptr && ! rackspace->hasChangedSinceSaved())
        rackspace->changed();

    // Cancels a number still waiting to be shown, or a label about to be restored, and starts the
    // short delay again. If parameter 7 follows parameter 5 within 100 ms, just "Param# 7"
    // appears.
    displayTimer.stop();
    updateRandomParameters (index);
    lastParameterIndex = index;
    displayTimer.start (this, &PluginWindow::showParameterNumber, parameterShowDelayMs);
}

void PluginWindow::showParameterNumber (double)
{
    displayTimer.stop();

    if (header == nullptr)
        return;

    // The same callback serves both steps, told apart by the index. A touch at 0 ms shows its
    // number at about 100 ms with the index still set; the second call, about 3000 ms later, finds
    // -1 and restores the plain name.
    if (lastParameterIndex < 0)
    {
        header->setLabelText (plainName);
        return;
    }

    header->setLabelText ("Param# " + juce::String (lastParameterIndex));
    displayTimer.start (this, &PluginWindow::showParameterNumber, labelRestoreDelayMs);
    // Makes the next call restore the name, and lets a new touch of the same parameter through
    // parameterTouched again.
    lastParameterIndex = -1;
}

//==============================================================================
void PluginWindow::setRandomMode (RandomMode mode)
{
    // Both flags come from one value, so they cannot be on together.
    addMode = mode == RandomMode::add;
    removeMode = mode == RandomMode::remove;

    if (header != nullptr)
        header->setRandomButtonLook (addMode ? 1 : (removeMode ? 2 : 0));
}

void PluginWindow::showRandomMessage (const juce::String& text, juce::Colour background)
{
    if (onRandomMessage)
        onRandomMessage (text, background);

    if (header != nullptr)
        showFadingMessage (text, header->getTopPanel(), background, juce::Colours::white, 1500);
}

void PluginWindow::updateRandomParameters (int index)
{
    auto* processor = node != nullptr ? node->getProcessor() : nullptr;

    // Each new touch passes through here; outside the add and remove modes it leaves the list
    // alone.
    if (processor == nullptr || ! (addMode || removeMode))
        return;

    // The parameter array gives null for an index outside it, in which case the message has no
    // name.
    const auto* parameter = processor->getParameters()[index];
    const auto name = parameter != nullptr ? parameter->getName (256) : juce::String();

    if (addMode)
    {
        if (randomParameters.contains (index))
            return showRandomMessage ("Already added", juce::Colours::black);

        randomParameters.add (index);
        showRandomMessage ("Added " + name, juce::Colour (0xff006400));
    }
    else
    {
        if (! randomParameters.contains (index))
            return showRandomMessage ("Was not on the list", juce::Colours::black);

        randomParameters.removeFirstMatchingValue (index);
        showRandomMessage ("Removed " + name, juce::Colour (0xff8b0000));
    }
}

void PluginWindow::randomizeParameters()
{
    // The modes end before any value is set, because the changes made below come back to this
    // window as touches. In remove mode they would take the parameters off the list again.
    setRandomMode (RandomMode::none);
    auto* processor = node != nullptr ? node->getProcessor() : nullptr;

    if (processor == nullptr)
        return;

    if (randomParameters.isEmpty())
    {
        showInfoBox ("Random Sound/FX Generator",
                     "This tool randomizes selected parameters of your plugin.\nInstructions:\n"
                     "1. Right-click on the random button and select 'Add parameters to randomize'.\n"
                     "2. Move each parameter that you want to include.\n"
                     "3. Click the tool button to randomly modify those parameter.\n"
                     "Play your keyboard as you do this to hear the changed sounds.",
                     true);
        return;
    }

    auto& random = juce::Random::getSystemRandom();

    // nextInt (101) gives 0 to 100, so 37 becomes 0.37 and both ends can occur. An index the
    // processor no longer has gives null and is skipped.
    for (auto index : randomParameters)
        if (auto* parameter = processor->getParameters()[index])
            parameter->setValueNotifyingHost ((float) random.nextInt (101) / 100.0f);
}

void PluginWindow::randomButtonPressed (bool rightButton)
{
    if (node == nullptr || node->getProcessor() == nullptr)
        return;

    if (! rightButton)
        return randomizeParameters();

    juce::PopupMenu menu;
    menu.addSectionHeader ("Random Sound/FX Generator");
    menu.addItem (11000002, "Add parameters to randomize");
    menu.addItem (11000003, "Remove parameters from randomize");
    menu.addSeparator();
    menu.addItem (11000004, "Randomize selected Parameters");
    menu.addSeparator();
    menu.addItem (-1, "Cancel");

    // A dismissed menu returns 0 and Cancel returns -1; both reach the default case and leave the
    // mode as it was.
    switch (menu.show())
    {
        case 11000002: setRandomMode (RandomMode::add); break;
        case 11000003: setRandomMode (RandomMode::remove); break;
        case 11000004: randomizeParameters(); break;
        default: break;
    }
}

} // namespace vux
