/*
 * Builds the three pages and the strip above them, and runs front-panel edit mode. Every switch
 * goes through toggleEditMode, which flips the flag and then passes it on to the front view, the
 * shown rack view, the inspector and the left pane. Widgets don't hold a pane: they ask through a
 * query that reads the file-wide editModeSource, while PluginParamListener is told of each change
 * by the pane that is the source. The deletion of a rackspace ends edit mode along the same path,
 * so the pane stays registered as a deletion listener for its whole life.
 */
#include "ui/RightPane.h"

#include "app/Globals.h"
#include "app/NotificationNames.h"
#include "control/MIDIControlListener.h"
#include "control/PluginParamListener.h"
#include "document/RackSpaceManager.h"
#include "ui/DiagramView.h"
#include "ui/FrontView.h"
#include "ui/LeftPane.h"
#include "ui/LogView.h"
#include "ui/panel/RackView.h"
#include "ui/panel/WidgetInspectorPanel.h"
#include "widgets/VuxRackLookAndFeel.h"
#include "widgets/VuxRackWidget.h"

namespace vux
{

namespace
{
// The pane whose flag the widgets read: the one most recently built that still lives.
RightPane* editModeSource = nullptr;

// Null both when there is no manager and when the manager has no current rackspace, so callers
// need just one test.
RackSpace* currentRackSpace()
{
    auto* manager = RackSpaceManager::getInstance();
    return manager != nullptr ? manager->getCurrentRackSpace (false) : nullptr;
}
} // namespace

//==============================================================================
RightPane::RightPane()
{
    // Added before the buttons, so it lies behind them. It draws nothing itself: its bounds tell
    // paint where the texture goes.
    pnlTop.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (pnlTop);

    btnModify.setButtonText ("Edit");
    btnModify.setTooltip ("Layout designer");
    // The button must not flip itself, because toggleEditMode may refuse. The lit state is set
    // there, after the flag has really changed.
    btnModify.setClickingTogglesState (false);
    btnModify.onClick = [this] { toggleEditMode(); };
    addAndMakeVisible (btnModify);

    lblEditMode.setFont (juce::Font (14.0f, juce::Font::plain));
    lblEditMode.setColour (juce::Label::backgroundColourId, juce::Colour (0x8bff3e3e));
    lblEditMode.setColour (juce::Label::textColourId, juce::Colour (0xceffffff));
    addChildComponent (lblEditMode);

    btnAddPlugin.setButtonText ("+");
    btnAddPlugin.setTooltip ("Adda new plugin");
    addChildComponent (btnAddPlugin);
    addChildComponent (lblAddPlugin);

    btnOverriden.setTooltip ("When lit, variation values are being overridden by the part. Click and hold to compare with original");
    btnOverriden.setInterceptsMouseClicks (false, false);
    btnCaptureNow.setTooltip ("Capture variation into this part");
    btnClearOverride.setTooltip ("Revert to original variation");
    lblCompare.setTooltip ("Click and hold to display original");

    for (auto* control : std::initializer_list<juce::Component*> { &btnOverriden, &btnCaptureNow, &btnClearOverride, &lblCompare })
        addChildComponent (control);

    // The edit and add-plugin controls share one place, as do their labels, so their visibility
    // decides which pair is seen. The add-plugin pair starts hidden.
    btnModify.setBounds (8, 0, 32, 32);
    btnAddPlugin.setBounds (8, 0, 32, 32);
    lblEditMode.setBounds (40, 8, 80, 16);
    lblAddPlugin.setBounds (40, 8, 103, 16);
    btnOverriden.setBounds (0, 0, 32, 32);
    btnCaptureNow.setBounds (31, 2, 28, 28);
    btnClearOverride.setBounds (56, 2, 28, 28);
    lblCompare.setBounds (88, 8, 72, 16);

    tabs = std::make_unique<juce::TabbedComponent> (juce::TabbedButtonBar::TabsAtTop);
    auto front = std::make_unique<FrontView>();
    auto diagram = std::make_unique<DiagramView>();
    auto log = std::make_unique<LogView>();
    // Plain pointers are taken before release() gives the pages away; they stay valid as long as
    // the tabs exist.
    frontView = front.get();
    diagramView = diagram.get();
    logView = log.get();

    // The tabbed component deletes its pages.
    const auto background = juce::Colours::black;
    // The order of these calls must match the Page enum, since pages are chosen by index.
    tabs->addTab ("Layout", background, front.release(), true);
    tabs->addTab ("Diagram", background, diagram.release(), true);
    tabs->addTab ("Log", background, log.release(), true);
    tabs->setCurrentTabIndex (layoutPage, false);
    tabs->setTabBarDepth (0);
    tabs->setOutline (0);
    addAndMakeVisible (*tabs);

    if (auto* lookAndFeel = Globals::getLookAndFeel())
        panelTexture = lookAndFeel->getPanelBackgroundImage();

    editModeSource = this;
    // The query captures nothing and goes through editModeSource, so it can still be called after
    // this pane is gone and then answers false.
    VuxRackWidget::setFrontPanelEditModeQuery ([] { return editModeSource != nullptr && editModeSource->editMode; });
    RackSpace::addDeletionListener (this);
    Globals::getInstance().getActionBroadcaster().addActionListener (this);

    frontView->showCurrentRackSpace();
    // Comes after the tabs are built because it triggers resized, which uses them without a null
    // check.
    setSize (600, 400);
}

RightPane::~RightPane()
{
    Globals::getInstance().getActionBroadcaster().removeActionListener (this);
    RackSpace::removeDeletionListener (this);

    // If a newer pane has become the source, its flag is left alone.
    if (editModeSource == this)
    {
        editModeSource = nullptr;
        PluginParamListener::setFrontPanelEditMode (false);
    }

    // Deletes the pages while the other members still exist; the page pointers must not be used
    // after this.
    tabs.reset();
}

juce::Component& RightPane::getDiagramView() noexcept
{
    return *diagramView;
}

void RightPane::setLeftPane (LeftPane* pane)
{
    leftPane = pane;
}

//==============================================================================
void RightPane::toggleEditMode()
{
    if (currentRackSpace() == nullptr)
        return;

    // The flag changes before anything is told about it, so whatever reads it during the calls
    // below gets the new mode.
    editMode = ! editMode;

    if (editModeSource == this)
        PluginParamListener::setFrontPanelEditMode (editMode);

    frontView->editMode = editMode;
    frontView->resized();
    frontView->repaint();

    btnModify.setToggleState (editMode, juce::dontSendNotification);
    lblEditMode.setVisible (editMode);

    if (auto* view = frontView->getShownRackView())
        view->setEditMode (editMode);

    auto& inspector = frontView->getWidgetInspector();

    if (editMode)
    {
        inspector.updatePluginList();
    }
    else
    {
        // A learn left running would outlast the inspector's use. MIDI learn is switched by a
        // toggle, so it is called only while learning; otherwise it would start one.
        inspector.stopParameterLearn();

        if (Globals::getInstance().getMidiControlListener().isLearning())
            inspector.toggleMIDILearn();
    }

    // The safe pointer turns null when the left pane is deleted first.
    if (leftPane != nullptr)
        leftPane->showPage (editMode ? LeftPane::widgetPalettePage : LeftPane::navigatorPage);

    resized();
}

// Ends edit mode whichever rackspace goes, not just the one being edited.
void RightPane::rackSpaceAboutToBeDeleted (const juce::String& rackSpaceUid)
{
    juce::ignoreUnused (rackSpaceUid);

    if (editMode)
        toggleEditMode();
}

void RightPane::actionListenerCallback (const juce::String& message)
{
    juce::ignoreUnused (message);
}

//==============================================================================
void RightPane::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black);

    // Without a look-and-feel image the strip stays black.
    if (panelTexture.isValid())
    {
        g.setTiledImageFill (panelTexture, 0, 0, 1.0f);
        g.fillRect (pnlTop.getBounds());
    }
}

void RightPane::resized()
{
    tabs->setBounds (0, 32, getWidth(), getHeight() - 32);
    pnlTop.setBounds (0, 0, getWidth(), 32);
}

} // namespace vux
