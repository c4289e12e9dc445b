// The right pane's "Layout" page on the real show: edit mode with its inspector band and the
// palette, the inspector page that fits the selection with the learns carried over, editing
// widgets with the mouse on a real X display (Xvfb under scripts/test), and the bar that adds
// panels, from a real template file or none.
#include "app/Globals.h"
#include "widgets/WidgetTestFixture.h"
#include "support/ProgramServicesForTests.h"

#include "midi/MIDIControlListener.h"
#include "document/PluginParamListener.h"
#include "document/RackSpaceOSCManager.h"
#include "setlist/SetlistManager.h"
#include "support/ModalAnswers.h"
#include "ui/panel/AddRackUnitPanel.h"
#include "ui/panel/FrontView.h"
#include "ui/window/LeftPane.h"
#include "ui/plugin/PluginWindow.h"
#include "ui/common/ProgramServices.h"
#include "ui/window/RightPane.h"
#include "ui/panel/MultiWidgetPropertiesPanel.h"
#include "ui/panel/RackUnit.h"
#include "ui/panel/RackUnitInspectorPanel.h"
#include "ui/panel/RackView.h"
#include "ui/panel/WidgetInspectorPanel.h"
#include "ui/panel/WidgetPanel.h"
#include "widgets/WidgetStyleInfo.h"

namespace vux
{
namespace
{
using test::runPendingMessages;

/** A main window's two panes side by side on the display, over the show's first rackspace. */
struct FrontEditing : test::WidgetTest
{
    FrontEditing()
    {
        // The manager is a singleton that an earlier test in the same process may have created
        // already, so it is made only when absent.
        if (SetlistManager::getInstance() == nullptr)
            SetlistManager::createInstance();

        // The front view shows the current rackspace's panel, so one has to be current before the
        // tests look at it.
        if (manager.getCurrentRackSpace (false) == nullptr)
            manager.switchToRackSpace (0, -1, true);

        window.setSize (1280, 800);
        window.addAndMakeVisible (left);
        window.addAndMakeVisible (right);
        left.setBounds (0, 0, 300, 800);
        right.setBounds (300, 0, 980, 800);
        // The link lets the right pane's edit mode turn the left pane to the widget palette and
        // back to the navigator.
        right.setLeftPane (&left);

        // The panes are laid out with or without a display, so tests that call the components
        // directly still run. Being on the desktop gives the window the peer that mouse() needs;
        // tests that use the mouse check onScreen() and skip otherwise.
        if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty())
        {
            window.addToDesktop (juce::ComponentPeer::windowIsTemporary);
            window.setVisible (true);
        }

        runPendingMessages();
    }

    // Edit mode is left first, while both panes and their widgets still exist, and that ends a
    // widget's or a parameter's learn. What can remain is a learn for a global command, which is
    // finished next. Plugin windows opened by a learn are closed before the window leaves the
    // desktop.
    ~FrontEditing() override
    {
        if (right.editMode)
            right.toggleEditMode();

        auto& listener = Globals::getInstance().getMidiControlListener();

        if (listener.isLearning())
            listener.finishLearning();

        PluginWindow::closeAllWindows();
        window.removeFromDesktop();
        // The modifiers are static in JUCE, so a key or button from the last event would otherwise
        // still count as held in the next test.
        juce::ModifierKeys::currentModifiers = {};
    }

    bool onScreen() const { return window.isOnDesktop(); }

    FrontView& front() { return right.getFrontView(); }
    // Looks at the fixture's own rackspace and not at the current one, so after a switch it still
    // names the first rackspace's panel. The cast to a reference throws if the panel is of another
    // type.
    RackView& view() { return dynamic_cast<RackView&> (rackSpace.getPanel()); }
    RackUnit& unit (int index = 0) { return *view().getRackUnit (index); }

    /** A widget of that type on a panel, at a place inside the margins. */
    VuxRackWidget& widgetAt (int x, int y, int type = VuxRackWidget::knobType, int unitIndex = 0)
    {
        // The widget is created in the mode the right pane has at this moment. Tests that want
        // widgets in edit mode therefore call enterEditMode() before this method.
        auto& w = unit (unitIndex).addWidget (test::makeWidget (rackSpace, type, 0, right.editMode));
        w.setBounds (x, y, 60, 60);
        // Records the place just set, so it has to follow setBounds.
        w.recordRelativeGeometry();
        return w;
    }

    void enterEditMode()
    {
        // toggleEditMode() flips the state, so without this check a second call would leave edit
        // mode.
        if (! right.editMode)
            right.toggleEditMode();

        runPendingMessages();
    }

    /** Mouse events entering through the window's peer, as the X server's would. */
    void mouse (juce::Component& target, juce::Point<int> local, juce::ModifierKeys mods)
    {
        // The peer expects positions within the window, while callers think in the coordinates of
        // the widget they aim at.
        const auto position = window.getLocalPoint (&target, local).toFloat();

        // The keys held, as the platform layer records them before it hands on the event.
        juce::ModifierKeys::currentModifiers = mods;
        // Events 10 ms apart on their own clock, as a quick hand makes them: on a loaded
        // machine the real clock can put the two clicks of a double click too far apart.
        eventTime += 10;
        // From here the event takes JUCE's usual way: the peer finds the component under the
        // position, so a component lying above the target gets the event instead of it.
        window.getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position, mods,
                                            juce::MouseInputSource::defaultPressure,
                                            juce::MouseInputSource::defaultOrientation, eventTime);
        runPendingMessages();
    }

    // Three events: a move without a button, the press and the release. The extra keys stay held
    // through all of them, as in a real shift-click.
    void click (juce::Component& target, juce::ModifierKeys extra = {})
    {
        const auto centre = target.getLocalBounds().getCentre();
        mouse (target, centre, extra);
        mouse (target, centre, extra.withFlags (juce::ModifierKeys::leftButtonModifier));
        mouse (target, centre, extra);
    }

    void drag (juce::Component& target, juce::Point<int> from, juce::Point<int> by)
    {
        const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier);
        // Converted to window coordinates once, before the press. The target moves under the mouse
        // during the drag, so positions taken from it later would add its own movement to the
        // path.
        const auto start = window.getLocalPoint (&target, from);
        const auto at = [&] (juce::Point<int> p, juce::ModifierKeys m) { mouse (window, p, m); };
        at (start, {});
        at (start, left);

        // The way is cut into ten moves with the button down, multiplied before dividing to keep
        // whole pixels exact: for a drag by (30, 20), step 3 lies at (9, 6). The last step is the
        // full distance, and the release follows at the same point.
        for (int step = 1; step <= 10; ++step)
            at (start + by * step / 10, left);

        at (start + by, {});
    }

    // Members are destroyed in reverse order: the right pane, which was given a pointer to the
    // left one, goes first, then the left pane, then the window that holds them both as children.
    juce::Component window;
    LeftPane left { test::programServices() };
    RightPane right { test::programServices() };
    juce::int64 eventTime = juce::Time::currentTimeMillis();
};

//==============================================================================
TEST_F (FrontEditing, EditModeShowsTheInspectorBandThePaletteAndTheAddPanelBar)
{
    auto& frontView = front();
    // Measured before edit mode starts, so that the bounds expected later, with the band and after
    // it, all refer to the same full size.
    const auto w = frontView.getWidth(), h = frontView.getHeight();
    ASSERT_EQ (frontView.getShownRackView(), &view()) << "the current rackspace's panel is shown";
    EXPECT_EQ (frontView.getViewport().getBounds(), juce::Rectangle<int> (0, 0, w, h));
    EXPECT_FALSE (frontView.getInspector().isVisible());
    EXPECT_EQ (right.getTabs().getTabBarDepth(), 0);
    EXPECT_EQ (left.getTabs().getTabBarDepth(), 0);
    EXPECT_TRUE (frontView.hasWatermark());

    enterEditMode();
    EXPECT_TRUE (VuxRackWidget::isFrontPanelInEditMode()) << "the widgets read the right pane's flag";
    EXPECT_TRUE (PluginParamListener::isFrontPanelInEditMode());
    EXPECT_TRUE (frontView.getInspector().isVisible());
    // The band takes 250 pixels at the bottom and the viewport gives up the same amount, so
    // together they fill the height without overlapping.
    EXPECT_EQ (frontView.getInspector().getBounds(), juce::Rectangle<int> (0, h - 250, w, 250));
    EXPECT_EQ (frontView.getViewport().getBounds(), juce::Rectangle<int> (0, 0, w, h - 250));
    EXPECT_EQ (frontView.getInspector().getCurrentTabIndex(), FrontView::rackspacePage);
    EXPECT_EQ (left.getCurrentPage(), LeftPane::widgetPalettePage);
    EXPECT_TRUE (right.lblEditMode.isVisible());
    EXPECT_TRUE (view().isInEditMode());

    auto& bar = view().getAddRackUnitPanel();
    EXPECT_TRUE (bar.isVisible());
    // Centred: the button is 150 wide, so it starts 75 left of the bar's middle.
    EXPECT_EQ (bar.getButton().getBounds(), juce::Rectangle<int> (bar.getWidth() / 2 - 75, 7, 150, 24));
    EXPECT_EQ (bar.getButton().getButtonText(), "New panel");
    EXPECT_EQ (view().getWidth(), frontView.getViewport().getMaximumVisibleWidth());
    // The content is the one panel plus the trailing margin.
    EXPECT_EQ (view().getContentHeight(), unit().getHeight() + RackView::trailingMargin);

    auto& knob = widgetAt (100, 40);
    // Something must be selected when edit mode ends, or the empty selection checked below would
    // show nothing.
    view().selectWidget (&knob, true);
    right.toggleEditMode();
    EXPECT_FALSE (VuxRackWidget::isFrontPanelInEditMode());
    EXPECT_FALSE (frontView.getInspector().isVisible());
    EXPECT_EQ (frontView.getViewport().getBounds(), juce::Rectangle<int> (0, 0, w, h)) << "the whole height is back";
    EXPECT_EQ (left.getCurrentPage(), LeftPane::navigatorPage);
    EXPECT_FALSE (bar.isVisible());
    EXPECT_TRUE (view().getSelectedWidgets().isEmpty()) << "leaving edit mode empties the selection";
    EXPECT_FALSE (knob.isSelected());
}

TEST_F (FrontEditing, ASwitchShowsTheNewRackspacesPanelAndHidesTheOldOne)
{
    // The second rackspace is created outside edit mode and edit mode starts while the first one
    // is shown, so the second panel can have the mode only from the switch.
    const auto second = manager.createNewRackSpace (true);
    auto& secondView = dynamic_cast<RackView&> (manager.getRackSpace (second)->getPanel());
    enterEditMode();

    manager.switchToRackSpace (second, -1, true);
    runPendingMessages();
    EXPECT_EQ (front().getShownRackView(), &secondView);
    EXPECT_FALSE (view().isVisible()) << "the previous panel is hidden";
    EXPECT_TRUE (secondView.isInEditMode()) << "the new panel takes the edit mode";

    // Switching back checks that hiding a panel is undone, and that the same view is shown again
    // rather than a new one.
    manager.switchToRackSpace (0, -1, true);
    runPendingMessages();
    EXPECT_EQ (front().getShownRackView(), &view());
    EXPECT_TRUE (view().isVisible());
}

TEST_F (FrontEditing, TheInspectorPageFitsTheSelection)
{
    enterEditMode();
    auto& knobA = widgetAt (60, 20);
    auto& knobB = widgetAt (140, 20);
    auto& knobC = widgetAt (220, 20);
    auto& button = widgetAt (300, 20, VuxRackWidget::buttonType);
    auto& page = front().getMultiWidgetInspector();

    struct Case
    {
        std::vector<VuxRackWidget*> selection;
        int page;
        bool align, sameSize, distribute;
    };

    // Aligning needs two widgets of any type. Same size needs two or more that are all of one
    // type, so a knob with a button does not offer it. Distributing needs three, whatever their
    // types: the last row has two knobs and a button, which can be aligned and distributed but not
    // made the same size.
    const Case cases[] = {
        { {}, FrontView::rackspacePage, false, false, false },
        { { &knobA }, FrontView::widgetPage, false, false, false },
        { { &knobA, &button }, FrontView::multiWidgetPage, true, false, false },
        { { &knobA, &knobB }, FrontView::multiWidgetPage, true, true, false },
        { { &knobA, &knobB, &knobC }, FrontView::multiWidgetPage, true, true, true },
        { { &knobA, &knobB, &button }, FrontView::multiWidgetPage, true, false, true },
    };

    for (const auto& c : cases)
    {
        // In selectWidget the second argument says whether the widget replaces the selection
        // (true) or joins it (false). A null widget with true therefore empties it, and the loop
        // below builds the case up one by one.
        view().selectWidget (nullptr, true);

        for (auto* w : c.selection)
            view().selectWidget (w, false);

        SCOPED_TRACE (c.selection.size());
        EXPECT_EQ (front().getInspector().getCurrentTabIndex(), c.page);
        EXPECT_EQ (front().getWidgetInspector().getSelection().size(), (int) c.selection.size());

        for (auto* b : { &page.btnAlignTop, &page.btnAlignBottom, &page.btnAlignLeft, &page.btnAlignRight })
            EXPECT_EQ (b->isVisible(), c.align);

        EXPECT_EQ (page.btnSamesize.isVisible(), c.sameSize);
        EXPECT_EQ (page.btnDistributeHorizontal.isVisible(), c.distribute);
        EXPECT_EQ (page.btnDistributeVertical.isVisible(), c.distribute);
    }

    // With no widget selected, a selected panel shows its page with its style framed.
    auto& styled = view().addRackUnit (12, 5);
    auto& last = view().addRackUnit (10, 11);
    auto& beyond = view().addRackUnit (10, 12);
    // The second number is the index of the style button to be framed. Style 11 is the last one
    // with a button; style 12 lies beyond it, so the frame goes to button 0, as for style 0.
    const std::pair<RackUnit*, int> panels[] = { { &unit(), 0 }, { &styled, 5 }, { &last, 11 }, { &beyond, 0 } };

    for (const auto& [panel, framed] : panels)
    {
        view().selectRackUnit (panel);
        EXPECT_EQ (front().getInspector().getCurrentTabIndex(), FrontView::rackUnitPage);
        EXPECT_EQ (front().getRackUnitInspector().getRackUnit(), panel);
        EXPECT_EQ (front().getRackUnitInspector().getFramedButtonIndex(), framed);
        // The frame must enclose the button and need not match it exactly, so its margin can
        // change without breaking this check.
        EXPECT_TRUE (front().getRackUnitInspector().getSelectionFrame().getBounds().contains (
            front().getRackUnitInspector().getStyleButton (framed).getBounds()));
    }

    // Deselecting the panel brings the rackspace page back, and the panel page lets go of its
    // panel and returns its frame to the first button.
    view().selectRackUnit (nullptr);
    EXPECT_EQ (front().getInspector().getCurrentTabIndex(), FrontView::rackspacePage);
    EXPECT_EQ (front().getRackUnitInspector().getRackUnit(), nullptr);
    EXPECT_EQ (front().getRackUnitInspector().getFramedButtonIndex(), 0);
}

TEST_F (FrontEditing, AMIDILearnMovesToASingleSelectedWidgetAndEndsWithSeveral)
{
    enterEditMode();
    auto& listener = Globals::getInstance().getMidiControlListener();
    auto& first = widgetAt (60, 20);
    auto& second = widgetAt (140, 20);

    view().selectWidget (&first, true);
    // The learn is started through the inspector, which makes it the panel's own; that is the kind
    // which follows or ends with the selection.
    front().getWidgetInspector().toggleMIDILearn();
    ASSERT_TRUE (listener.isLearning());
    EXPECT_EQ (listener.getLearnTarget(), &first);

    // Replacing the selection leaves exactly one widget, so the learn has a clear new target.
    // Adding one below leaves two, and the learn ends rather than choosing between them.
    view().selectWidget (&second, true);
    EXPECT_TRUE (listener.isLearning());
    EXPECT_EQ (listener.getLearnTarget(), &second) << "the learn moved to the newly selected widget";

    view().selectWidget (&first, false);
    EXPECT_FALSE (listener.isLearning()) << "two selected widgets end it";
    EXPECT_FALSE (front().getWidgetInspector().btnLearnMIDI.getToggleState());

    // A learn for a global command is not the panel's: it survives any selection.
    view().selectWidget (nullptr, true);
    listener.startLearningGlobalMapping (0);
    ASSERT_TRUE (listener.isLearning());

    // Passes through one, two and again one selected widget, the same steps that moved and ended
    // the widget's learn above.
    for (auto* w : { &first, &second })
        view().selectWidget (w, false);

    view().selectWidget (&first, true);
    EXPECT_TRUE (listener.isLearning());
    // If the learn had been moved, the target would be the first widget. A global target is no
    // widget at all, so the cast gives null and the two differ.
    EXPECT_NE (dynamic_cast<VuxRackWidget*> (listener.getLearnTarget()), &first);
    // Ended by hand, because the last part needs the inspector's toggle to start a learn of its
    // own.
    listener.finishLearning();

    // Leaving edit mode ends a widget's learn.
    view().selectWidget (&first, true);
    front().getWidgetInspector().toggleMIDILearn();
    right.toggleEditMode();
    EXPECT_FALSE (listener.isLearning());
}

TEST_F (FrontEditing, AParameterLearnBindsTheNextSelectedWidgetAndEndsWithoutOne)
{
    enterEditMode();
    // A real gain block supplies the parameter. Its node id is what ties widgets to it, together
    // with the parameter index.
    const auto gain = rackSpace.addNode (std::make_unique<GainControlAudioProcessor> (GainControlAudioProcessor::stereo, Globals::getInstance().getActionBroadcaster()))->nodeId;
    auto& bound = widgetAt (60, 20);
    bound.setNodeId ((int) gain);
    bound.setParamIndex (0);
    auto& unbound = widgetAt (140, 20);
    auto& inspector = front().getWidgetInspector();

    view().selectWidget (&bound, true);
    // triggerClick() posts the click to the message queue, so the learn has not begun until the
    // pending messages have run.
    inspector.btnLearnParam.triggerClick();
    runPendingMessages();
    ASSERT_NE (inspector.getParameterListener(), nullptr);
    EXPECT_EQ (inspector.getLearningWidget(), &bound);
    EXPECT_TRUE (inspector.hasOpenedEditor()) << "the block's editor was opened for the learn";
    EXPECT_GE (PluginWindow::getNumWindows(), 1);

    // Selecting an unbound widget during the learn binds it to the block being learned, and the
    // learn stays open with that widget as its new owner.
    view().selectWidget (&unbound, true);
    EXPECT_EQ (unbound.getNodeId(), (int) gain) << "the newly selected widget is bound to the learning block";
    EXPECT_EQ (inspector.getLearningWidget(), &unbound);
    EXPECT_NE (inspector.getParameterListener(), nullptr) << "the learn goes on";
    EXPECT_TRUE (inspector.btnLearnParam.getToggleState());

    // Cancelling has to undo everything the learn set up: the parameter listener, the learning
    // widget, the editor it opened and the lit button.
    view().selectWidget (nullptr, true);
    EXPECT_EQ (inspector.getParameterListener(), nullptr) << "nothing selected cancels it";
    EXPECT_EQ (inspector.getLearningWidget(), nullptr);
    EXPECT_FALSE (inspector.hasOpenedEditor());
    EXPECT_FALSE (inspector.btnLearnParam.getToggleState());

    // Several selected widgets cancel it too, and so does leaving edit mode.
    view().selectWidget (nullptr, true);
    view().selectWidget (&bound, true);
    inspector.btnLearnParam.triggerClick();
    runPendingMessages();
    // Joining a second widget to the selection, not replacing it, is what cancels here; the same
    // widget chosen alone would take the learn over.
    view().selectWidget (&unbound, false);
    EXPECT_EQ (inspector.getParameterListener(), nullptr);

    view().selectWidget (nullptr, true);
    view().selectWidget (&bound, true);
    inspector.btnLearnParam.triggerClick();
    runPendingMessages();
    ASSERT_NE (inspector.getParameterListener(), nullptr);
    // The learn is running with its widget still selected, so it can only be the end of edit mode
    // that stops it.
    right.toggleEditMode();
    EXPECT_EQ (inspector.getParameterListener(), nullptr);
    EXPECT_FALSE (inspector.btnLearnParam.getToggleState());
}

TEST_F (FrontEditing, WhatTheInspectorShowsGoesWithItsWidgetsAndItsPanel)
{
    enterEditMode();
    auto& listener = Globals::getInstance().getMidiControlListener();
    auto& inspector = front().getWidgetInspector();
    const auto gain = rackSpace.addNode (std::make_unique<GainControlAudioProcessor> (GainControlAudioProcessor::stereo, Globals::getInstance().getActionBroadcaster()))->nodeId;

    // A widget on a panel of its own below the first, bound, with a handle, selected and
    // learning both ways.
    auto& doomed = view().addRackUnit (11, 0);
    auto& learning = widgetAt (60, 20, VuxRackWidget::knobType, 1);
    learning.setNodeId ((int) gain);
    learning.setParamIndex (0);
    ASSERT_TRUE (learning.setWidgetHandle ("Learning"));
    // Kept as a bare address because the widget is destroyed below. Its reference may not be used
    // after that, but the number can still be compared with the learn's target.
    const void* const learningAddress = &learning;

    view().selectWidget (&learning, true);
    inspector.btnLearnParam.triggerClick();
    runPendingMessages();
    inspector.toggleMIDILearn();
    // All three must hold before the removal, or the checks after it would pass without anything
    // having been let go.
    ASSERT_EQ (inspector.getLearningWidget(), &learning);
    ASSERT_EQ (listener.getLearnTarget(), &learning);
    ASSERT_EQ (front().getInspector().getCurrentTabIndex(), FrontView::widgetPage);

    // The panel goes with the learning widget still selected.
    view().removeRackUnit (&doomed);
    runPendingMessages();

    // Everything that referred to the widget is looked at in turn: the view's selection, the
    // inspector's page and selection, both learns, the general tab and the rackspace's handles.
    EXPECT_EQ (view().getNumRackUnits(), 1);
    EXPECT_TRUE (view().getSelectedWidgets().isEmpty());
    EXPECT_EQ (front().getInspector().getCurrentTabIndex(), FrontView::rackspacePage);
    EXPECT_TRUE (inspector.getSelection().isEmpty());
    EXPECT_EQ (inspector.getLearningWidget(), nullptr);
    EXPECT_EQ (inspector.getParameterListener(), nullptr);
    EXPECT_EQ (inspector.getGeneralTab().getWidget(), nullptr);
    EXPECT_NE (static_cast<const void*> (listener.getLearnTarget()), learningAddress);
    EXPECT_FALSE (listener.isLearning()) << "the learn went with its widget";
    EXPECT_FALSE (inspector.btnLearnMIDI.getToggleState());
    EXPECT_EQ (rackSpace.getWidgetByHandle ("Learning"), nullptr);

    // A selected panel goes with the Delete key, and its page with it.
    auto& spare = view().addRackUnit (10, 3);
    // The panel is not empty, so the Delete key has to take a widget along with it.
    widgetAt (60, 10, VuxRackWidget::knobType, 1);
    view().selectRackUnit (&spare);
    ASSERT_EQ (front().getRackUnitInspector().getRackUnit(), &spare);
    // With a panel selected and no widget, Delete removes the panel. The key is passed straight to
    // the view, so neither focus nor a display is needed.
    ASSERT_TRUE (view().keyPressed (juce::KeyPress (juce::KeyPress::deleteKey)));
    runPendingMessages();
    EXPECT_EQ (view().getNumRackUnits(), 1);
    EXPECT_EQ (front().getRackUnitInspector().getRackUnit(), nullptr);
    EXPECT_EQ (front().getInspector().getCurrentTabIndex(), FrontView::rackspacePage);

    // Two selected widgets go with the Delete key; the inspector's pages are filled again
    // from what is left, which a dangling pointer would not survive (AddressSanitizer).
    auto& a = widgetAt (60, 20);
    auto& b = widgetAt (140, 20);
    auto& kept = widgetAt (220, 20);
    view().selectWidget (&a, true);
    view().selectWidget (&b, false);
    // The multi-widget page must hold both widgets before they are deleted; its own selection has
    // to be emptied along with the view's.
    ASSERT_EQ (front().getMultiWidgetInspector().getSelection().size(), 2);
    ASSERT_TRUE (view().keyPressed (juce::KeyPress (juce::KeyPress::deleteKey)));
    runPendingMessages();

    EXPECT_EQ (view().getWidgets(), juce::Array<VuxRackWidget*> ({ &kept }));
    EXPECT_TRUE (front().getMultiWidgetInspector().getSelection().isEmpty());
    EXPECT_TRUE (inspector.getSelection().isEmpty());
    // Both calls read the selection again after the deletion, and both have to cope with an empty
    // one.
    inspector.updateControls();
    inspector.toggleMIDILearn();
    EXPECT_FALSE (listener.isLearning()) << "with nothing selected there is nothing to learn for";

    // The widget that was spared can still be selected and shown, so the inspector works on after
    // the deletion.
    view().selectWidget (&kept, true);
    EXPECT_EQ (inspector.getGeneralTab().getWidget(), &kept);
}

//==============================================================================
TEST_F (FrontEditing, ADragMovesTheWholeSelectionOnTheGridInsideTheMargins)
{
    if (! onScreen())
        GTEST_SKIP() << "needs an X display (scripts/test starts Xvfb)";

    enterEditMode();
    auto& a = widgetAt (100, 40);
    auto& b = widgetAt (200, 60);
    auto& c = widgetAt (300, 60);

    // A plain click replaces the selection and the shift-click adds to it, so a comes before b.
    click (a);
    click (b, juce::ModifierKeys::shiftModifier);
    EXPECT_EQ (view().getSelectedWidgets(), juce::Array<VuxRackWidget*> ({ &a, &b })) << "in selection order";
    EXPECT_EQ (front().getInspector().getCurrentTabIndex(), FrontView::multiWidgetPage);

    // A plain click on a selected widget keeps the selection, so the drag moves both.
    drag (a, { 30, 30 }, { 30, 20 });
    // Both moved by the dragged distance: a from (100, 40) and b from (200, 60), each by (30, 20).
    EXPECT_EQ (a.getPosition(), juce::Point<int> (130, 60));
    EXPECT_EQ (b.getPosition(), juce::Point<int> (230, 80));
    EXPECT_EQ (c.getPosition(), juce::Point<int> (300, 60)) << "an unselected widget stays";

    // Far to the left and up: the leftmost and topmost widget stop at the margins, and the
    // other keeps its distance.
    drag (b, { 30, 30 }, { -400, -300 });
    // From (130, 60), a could go 85 left and 50 up before reaching the margins at 45 and 10. The
    // whole selection is held to that shift, so b goes from (230, 80) to (145, 30) even though b
    // is the one being dragged.
    EXPECT_EQ (a.getPosition(), juce::Point<int> (45, 10));
    EXPECT_EQ (b.getPosition(), juce::Point<int> (145, 30));

    // On a grid of 20 the places snap.
    RackView::setGridSize (20.0f);
    drag (a, { 30, 30 }, { 37, 13 });
    // The grid size is shared by all rack views, so it is put back at once, before the checks and
    // for the tests that follow.
    RackView::resetGridSize();
    EXPECT_EQ (a.getX() % 20, 0);
    EXPECT_EQ (a.getY() % 20, 0);
    // The selection snaps as one: the distance of 100 between the two stays instead of each
    // finding its own grid place.
    EXPECT_EQ (b.getX() - a.getX(), 100);

    // Shift-click takes a selected widget out; the menu's "Remove widget" then removes the
    // rest of the selection and leaves that one.
    click (b, juce::ModifierKeys::shiftModifier);
    EXPECT_FALSE (b.isSelected());
    EXPECT_EQ (view().getSelectedWidgets(), juce::Array<VuxRackWidget*> ({ &a }));
    // The safe pointer turns null when the component is deleted, which shows that the widget was
    // destroyed and not just taken off the panel.
    const juce::Component::SafePointer<VuxRackWidget> gone (&a);
    // The menu is opened on b, which is not selected any more. Its item still acts on the
    // selection, so a goes and b stays.
    b.performMenuItem (VuxRackWidget::removeWidgetItem);
    EXPECT_EQ (gone, nullptr);
    EXPECT_EQ (view().getWidgets(), juce::Array<VuxRackWidget*> ({ &b, &c }));
    EXPECT_TRUE (view().getSelectedWidgets().isEmpty());
    EXPECT_EQ (front().getInspector().getCurrentTabIndex(), FrontView::rackspacePage);
}

TEST_F (FrontEditing, ResizingStopsAtSixteenPixelsAndTheCaptionAtHalfTheHeight)
{
    if (! onScreen())
        GTEST_SKIP() << "needs an X display (scripts/test starts Xvfb)";

    enterEditMode();
    auto& knob = widgetAt (100, 40);
    // Taller than what widgetAt gives, so that half the height, 50, leaves the caption room to
    // grow.
    knob.setBounds (100, 40, 80, 100);
    click (knob);
    ASSERT_TRUE (knob.isSelected());

    // The bottom-right corner of the resize frame, dragged far up and left.
    drag (knob, { 77, 97 }, { -200, -200 });
    // The drag asks for far less than nothing, 80 - 200 and 100 - 200, so the size has to stop at
    // its minimum; the place must not move to make up for the rest.
    EXPECT_GE (knob.getWidth(), 16);
    EXPECT_GE (knob.getHeight(), 16);
    EXPECT_EQ (knob.getPosition(), juce::Point<int> (100, 40)) << "a resize from the corner keeps the top left";

    // The caption's top edge dragged to the widget's top stops at half its height.
    knob.setBounds (100, 40, 80, 100);
    // Read after the bounds are set again, because the caption's place depends on the widget's
    // height.
    const auto captionTop = knob.getCaptionLabel().getY();
    // Takes hold two pixels below the caption's top edge, in the middle of the width. Going up by
    // the whole of captionTop would make the caption nearly as high as the widget, so the limit of
    // 50 is what stops it.
    drag (knob, { 40, captionTop + 2 }, { 0, -captionTop });
    EXPECT_LE (knob.getCaptionLabel().getHeight(), 50);
    EXPECT_GT (knob.getCaptionLabel().getHeight(), 20) << "the caption did grow";
}

TEST_F (FrontEditing, MenuItemsActOnTheWholeSelectionAndNeighboursMoveTogether)
{
    enterEditMode();
    VuxRackWidget* w[] = { &widgetAt (60, 20), &widgetAt (140, 20), &widgetAt (220, 20), &widgetAt (300, 20) };
    using List = std::vector<int>;

    // Turns the panel's stacking into indexes of w, bottom first, so that a case can be written
    // and compared as plain numbers.
    const auto stacking = [&]
    {
        List result;

        for (auto* child : unit().getWidgets())
            result.push_back ((int) (std::find (std::begin (w), std::end (w), child) - std::begin (w)));

        return result;
    };

    struct Case
    {
        List start, selected;
        int item;
        List expected;
    };

    // Selected widgets keep their order among themselves. Raising 0 and 1 by one step takes the
    // pair over 2, giving 2, 0, 1, 3; raising 2 and 3, already on top, changes nothing. To the
    // front, 0 and 2 land above 1 and 3 with 0 still below 2. The two backward items mirror this.
    const Case cases[] = {
        { { 0, 1, 2, 3 }, { 0, 1 }, VuxRackWidget::bringForwardItem, { 2, 0, 1, 3 } },
        { { 0, 1, 2, 3 }, { 2, 3 }, VuxRackWidget::bringForwardItem, { 0, 1, 2, 3 } },
        { { 0, 1, 2, 3 }, { 0, 2 }, VuxRackWidget::bringToFrontItem, { 1, 3, 0, 2 } },
        { { 0, 1, 2, 3 }, { 2, 3 }, VuxRackWidget::sendBackwardItem, { 0, 2, 3, 1 } },
        { { 0, 1, 2, 3 }, { 0, 1 }, VuxRackWidget::sendBackwardItem, { 0, 1, 2, 3 } },
        { { 0, 1, 2, 3 }, { 1, 3 }, VuxRackWidget::sendToBackItem, { 1, 3, 0, 2 } },
    };

    for (const auto& c : cases)
    {
        // Each call puts its widget on top, so going through the list from its start leaves the
        // stacking in exactly that order, whatever the previous case did. The argument false
        // leaves the keyboard focus alone.
        for (auto index : c.start)
            w[index]->toFront (false);

        view().selectWidget (nullptr, true);

        for (auto index : c.selected)
            view().selectWidget (w[index], false);

        // Any widget of the selection carries the menu out for all of it.
        w[c.selected.back()]->performMenuItem (c.item);
        EXPECT_EQ (stacking(), c.expected) << "item " << c.item;
    }

    // A widget off a front panel offers the menu but acts on nothing.
    auto loose = test::makeWidget (rackSpace, VuxRackWidget::knobType, 0, true);
    // This widget was never added to a panel, so it has no selection to act on; the four on the
    // panel must all remain.
    loose->performMenuItem (VuxRackWidget::removeWidgetItem);
    EXPECT_EQ (view().getWidgets().size(), 4);

    // "Remove widget" deletes the whole selection, and the rackspace counts as changed.
    view().selectWidget (w[0], true);
    view().selectWidget (w[3], false);
    w[3]->performMenuItem (VuxRackWidget::removeWidgetItem);
    EXPECT_EQ (view().getWidgets(), juce::Array<VuxRackWidget*> ({ w[1], w[2] }));
    EXPECT_TRUE (view().getSelectedWidgets().isEmpty());
}

TEST_F (FrontEditing, ADoubleClickOnAnUnboundWidgetSaysAPluginIsNeeded)
{
    if (! onScreen())
        GTEST_SKIP() << "needs an X display (scripts/test starts Xvfb)";

    enterEditMode();
    auto& knob = widgetAt (100, 40);
    test::ModalAnswers answers;
    bool isAlert = false;
    // Queued before the clicks, as the box opens in response to them. The type is noted in here
    // because the box is gone once its button has been clicked.
    answers.then ([&isAlert] (juce::Component& modal)
    {
        isAlert = dynamic_cast<juce::AlertWindow*> (&modal) != nullptr;
        test::ModalAnswers::clickButton (modal, "OK");
    });

    const auto centre = knob.getLocalBounds().getCentre();
    const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier);

    // Two presses and releases at the same spot, 10 ms apart on the fixture's own clock, which
    // JUCE counts as a double click.
    for (int i = 0; i < 2; ++i)
    {
        mouse (knob, centre, left);
        mouse (knob, centre, {});
    }

    ASSERT_TRUE (test::dispatchUntil ([&] { return answers.allAnswered(); }, 10000));
    EXPECT_EQ (answers.getTitlesSeen(), juce::StringArray ({ "Information" }));
    EXPECT_TRUE (isAlert);
}

TEST_F (FrontEditing, OutsideEditModeARightClickReachesTheInnerControl)
{
    if (! onScreen())
        GTEST_SKIP() << "needs an X display (scripts/test starts Xvfb)";

    auto& knob = widgetAt (100, 40);
    // A knob is a continuous widget, and its slider is the inner control that should receive the
    // click outside edit mode. The test does not call enterEditMode() for that reason.
    auto& slider = dynamic_cast<ContinuousWidget&> (knob).getSlider();

    struct Probe : juce::MouseListener
    {
        void mouseDown (const juce::MouseEvent& e) override { if (e.mods.isPopupMenu()) ++rightClicks; }
        int rightClicks = 0;
    } probe;

    // The argument false limits the probe to events of the slider itself, without those of its
    // children.
    slider.addMouseListener (&probe, false);
    const auto centre = knob.getLocalBounds().getCentre();
    const juce::ModifierKeys rightButton (juce::ModifierKeys::rightButtonModifier);
    mouse (knob, centre, rightButton);
    // Read while the button is still down, since a menu opened by the press would be modal at this
    // point. The checks come after the release, when the probe has been taken off the slider.
    const auto modalWhilePressed = juce::Component::getCurrentlyModalComponent();
    mouse (knob, centre, {});
    // The probe lives on the stack, while the slider stays until the fixture goes, so it must not
    // remain registered.
    slider.removeMouseListener (&probe);

    EXPECT_EQ (probe.rightClicks, 1) << "the control got the click";
    EXPECT_EQ (modalWhilePressed, nullptr) << "no widget menu";
    EXPECT_TRUE (view().getSelectedWidgets().isEmpty()) << "and nothing was selected";
}

//==============================================================================
struct AddPanelBar : FrontEditing
{
    // createTempFile() just picks an unused name; the constructor makes a directory of it and the
    // destructor deletes it with the templates in it.
    juce::File folder = juce::File::createTempFile ("panels");

    AddPanelBar() { folder.createDirectory(); }
    ~AddPanelBar() override { folder.deleteRecursively(); }

    juce::File write (const juce::String& name, const juce::String& text)
    {
        auto file = folder.getChildFile (name);
        file.replaceWithText (text);
        return file;
    }
};

TEST_F (AddPanelBar, ItemsTenToThirteenAddPanelsOfOneToFourUnits)
{
    enterEditMode();
    auto& bar = view().getAddRackUnitPanel();

    // The menu ids double as unit sizes: item 10 adds a panel of one unit and item 13 one of four,
    // hence item - 9 for the height.
    for (int item = AddRackUnitPanel::new1UItem; item <= AddRackUnitPanel::new4UItem; ++item)
    {
        const auto before = view().getNumRackUnits();
        EXPECT_TRUE (bar.performChoice (item).wasOk());
        ASSERT_EQ (view().getNumRackUnits(), before + 1);
        // Panels are numbered from 0, so the count before the call is the index of the panel just
        // added.
        auto& added = *view().getRackUnit (before);
        EXPECT_EQ (added.getUnitSize(), item);
        EXPECT_EQ (added.getUnitStyle(), 0);
        EXPECT_EQ (added.getHeight(), (item - 9) * RackUnit::unitHeight);
        EXPECT_EQ (added.getY(), view().getRackUnit (before - 1)->getBottom()) << "below the last panel";
    }

    // The view is as high as its content, but at least fills the viewport, so the larger of the
    // two is expected.
    EXPECT_EQ (view().getHeight(), juce::jmax (front().getViewport().getMaximumVisibleHeight(), view().getContentHeight()))
        << "the front view grew with its panel";
    EXPECT_EQ (bar.getY(), view().getRackUnit (view().getNumRackUnits() - 1)->getBottom());

    // 0 is what a JUCE popup menu returns when it is dismissed. The count stays at five: the first
    // panel and the four from the loop.
    bar.performChoice (0);
    EXPECT_EQ (view().getNumRackUnits(), 5) << "a dismissed menu adds nothing";
}

TEST_F (AddPanelBar, ATemplateLoadsInEditModeAndACancelOrABadFileLeavesNoPanel)
{
    if (! onScreen())
        GTEST_SKIP() << "needs an X display (scripts/test starts Xvfb)";

    enterEditMode();
    auto& bar = view().getAddRackUnitPanel();
    // A small but complete template: a two-unit panel in style 3 with two widgets of different
    // types, their places given as fractions.
    const auto good = write ("strings.vxpanel",
        "<RACKUNIT size=\"12\" style=\"3\">"
        "<WIDGET type=\"0\" style=\"0\" x=\"0.2\" y=\"0.5\" width=\"0.05\" height=\"0.2\"/>"
        "<WIDGET type=\"3\" style=\"1\" x=\"0.4\" y=\"0.5\" width=\"0.05\" height=\"0.2\"/>"
        "</RACKUNIT>");

    test::ModalAnswers answers;
    answers.then ([&] (juce::Component& modal) { test::ModalAnswers::chooseFile (modal, good); });
    // The chooser appears within this call and takes the answer queued above; when the call
    // returns, the panel is in place.
    ASSERT_TRUE (bar.performChoice (AddRackUnitPanel::fromTemplateItem).wasOk());
    ASSERT_EQ (view().getNumRackUnits(), 2);
    auto& loaded = *view().getRackUnit (1);
    EXPECT_EQ (loaded.getUnitSize(), 12);
    EXPECT_EQ (loaded.getUnitStyle(), 3);
    ASSERT_EQ (loaded.getWidgets().size(), 2);

    // The widgets come from the file and not from widgetAt(), so the loading itself has to pass
    // the view's edit mode on to them.
    for (auto* widget : loaded.getWidgets())
        EXPECT_TRUE (widget->isInEditMode()) << "a loaded template starts in edit mode";

    EXPECT_GE (view().getHeight(), view().getContentHeight()) << "the front view's layout includes it";
    EXPECT_EQ (view().getContentHeight(), unit().getHeight() + loaded.getHeight() + RackView::trailingMargin);

    // A cancelled chooser and files that are no template leave no panel behind.
    answers.then ([] (juce::Component& modal) { test::ModalAnswers::clickButton (modal, "Cancel"); });
    EXPECT_TRUE (bar.performChoice (AddRackUnitPanel::fromTemplateItem).failed());
    EXPECT_EQ (view().getNumRackUnits(), 2);

    // Four ways to be no template: XML cut off in the middle, a well-formed file with another root
    // element, an entity that refers to itself, and elements nested 5000 deep. Each has to come
    // back as a failed result.
    const juce::File bad[] = {
        write ("broken.vxpanel", "<RACKUNIT size=\"11\"><WIDGET"),
        write ("show.vxpanel", "<VUXRACK/>"),
        write ("entities.vxpanel", "<!DOCTYPE a [<!ENTITY e \"&e;\">]><RACKUNIT>&e;</RACKUNIT>"),
        write ("deep.vxpanel", juce::String::repeatedString ("<a>", 5000) + juce::String::repeatedString ("</a>", 5000)),
    };

    for (const auto& file : bad)
    {
        // Two answers are queued for each file, one for the chooser and one for the message about
        // the failure. The lambda copies the file, since it runs after being handed over.
        answers.then ([file] (juce::Component& modal) { test::ModalAnswers::chooseFile (modal, file); });
        answers.then ([] (juce::Component& modal) { test::ModalAnswers::clickButton (modal, "OK"); });
        const auto result = bar.performChoice (AddRackUnitPanel::fromTemplateItem);
        EXPECT_TRUE (result.failed()) << file.getFileName();
        EXPECT_TRUE (result.getErrorMessage().isNotEmpty());
        EXPECT_EQ (view().getNumRackUnits(), 2) << file.getFileName() << " left a panel behind";
        // The message may still be open when the call returns, so it is waited for; otherwise its
        // answer would still be queued when the next file's chooser appears.
        test::dispatchUntil ([&] { return answers.allAnswered(); }, 5000);
    }

    // Loading into a panel that already has content: its two widgets must survive a file that
    // cannot be read.
    EXPECT_TRUE (view().getRackUnit (1)->loadTemplate (rackSpace, folder.getChildFile ("missing.vxpanel")).failed());
    EXPECT_EQ (view().getRackUnit (1)->getWidgets().size(), 2) << "a failed load changes nothing";

    // Widgets with impossible places from a hostile template land on the panel as they are.
    const auto odd = write ("odd.vxpanel",
        "<RACKUNIT size=\"99\" style=\"-4\"><WIDGET type=\"0\" style=\"0\" x=\"nan\" y=\"1e30\" width=\"-1\" height=\"inf\"/></RACKUNIT>");
    // The panel had size 12 and style 3 before, so 11 and 0 show that impossible values are
    // replaced by the defaults and not just ignored.
    EXPECT_TRUE (view().getRackUnit (1)->loadTemplate (rackSpace, odd).wasOk());
    EXPECT_EQ (view().getRackUnit (1)->getUnitSize(), 11) << "an impossible size becomes the default";
    EXPECT_EQ (view().getRackUnit (1)->getUnitStyle(), 0);
}

//==============================================================================
TEST_F (FrontEditing, TheInspectorWritesHandleOSCGroupAndPanelStyleAndSaysWhatIsRefused)
{
    enterEditMode();
    const auto gain = rackSpace.addNode (std::make_unique<GainControlAudioProcessor> (GainControlAudioProcessor::stereo, Globals::getInstance().getActionBroadcaster()))->nodeId;
    auto& knob = widgetAt (60, 20);
    auto& other = widgetAt (160, 20);
    other.setNodeId ((int) gain);
    other.setParamIndex (0);
    // Prepares the group that will refuse the knob: it already holds a widget on parameter 0 of
    // the gain block.
    ASSERT_TRUE (other.setGroupName ("Pair"));

    view().selectWidget (&knob, true);
    auto& general = front().getWidgetInspector().getGeneralTab();
    ASSERT_EQ (general.getWidget(), &knob);

    // Typed key by key: the space cannot be typed.
    general.txtHandle.grabKeyboardFocus();
    general.txtHandle.setText ({}, false);

    // The keys go through keyPressed() one by one because the filter works on typing; setText()
    // would pass it by, as the next part relies on.
    for (const auto c : { 'a', ' ', 'b' })
        general.txtHandle.keyPressed (juce::KeyPress (c, {}, (juce::juce_wchar) c));

    EXPECT_EQ (general.txtHandle.getText(), "ab");
    // Return applies the handle, but the editor reports it through the message queue, so the
    // widget is read after that has run.
    general.txtHandle.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    runPendingMessages();
    EXPECT_EQ (knob.getWidgetHandle(), "ab");

    // Pasted text passes the typing filter: it is checked when it is applied.
    general.txtHandle.setText ("a b", false);
    // The space makes the handle unusable: the widget keeps "ab" and the page says why.
    general.applyHandle();
    EXPECT_EQ (knob.getWidgetHandle(), "ab");
    EXPECT_FALSE (general.getMessage().isEmpty());

    // Another owner already answers under the handle's OSC prefix.
    rackSpace.getOSCManager().enableOSCControlOfWidgets (&other, "Taken");
    general.txtHandle.setText ("Taken", false);
    general.applyHandle();
    // The handle itself is free, so it is accepted. Only the OSC prefix of the same name is
    // occupied, which comes up when OSC is switched on below.
    ASSERT_EQ (knob.getWidgetHandle(), "Taken");
    general.tglEnableOSC.setToggleState (true, juce::sendNotificationSync);
    EXPECT_EQ (general.getMessage(), "Handle already in use");
    EXPECT_FALSE (knob.isOSCEnabled());
    // A refused switch must go back to off, so that it does not show a state the widget is not in.
    EXPECT_FALSE (general.tglEnableOSC.getToggleState());
    // Releases the prefix that was taken by hand, as no widget's own switch would do it.
    rackSpace.getOSCManager().disableOSCControl ("Taken");

    // A group already holding a widget on the same parameter refuses a second one.
    knob.setNodeId ((int) gain);
    knob.setParamIndex (0);
    // Selected again so that the page takes in the binding just made before the group is chosen.
    view().selectWidget (&knob, true);
    general.cbGroup.setText ("Pair", juce::sendNotificationSync);
    EXPECT_TRUE (general.getMessage().startsWith ("Cannot add this widget to group (")) << general.getMessage();
    EXPECT_TRUE (knob.getGroupName().isEmpty());
    // The refusal leaves the group as it was, with the one widget it had.
    EXPECT_EQ (rackSpace.getWidgetGroup ("Pair").size(), 1);

    view().selectWidget (&other, true);
    ASSERT_EQ (general.getWidget(), &other);
    EXPECT_EQ (general.cbGroup.getText(), "Pair");
    // "None" takes the widget out of its group, and the group is empty with its last member gone.
    general.cbGroup.setText ("None", juce::sendNotificationSync);
    EXPECT_TRUE (other.getGroupName().isEmpty());
    EXPECT_TRUE (rackSpace.getWidgetGroup ("Pair").isEmpty());

    // The value control writes through to the bound parameter.
    general.sldValue.setValue (0.4, juce::sendNotificationSync);
    // Still the other widget, bound to the gain block. The value passes through float conversions
    // on its way, hence a tolerance instead of equality.
    EXPECT_NEAR (parameterOf (gain, 0).getValue(), 0.4f, 1.0e-3f);

    // The last style button gives the panel the last style.
    view().selectRackUnit (&unit());
    auto& panelPage = front().getRackUnitInspector();
    // Button names count from 1 and indexes from 0, so index 11 is "btnStyle12" and sets style 11.
    ASSERT_EQ (panelPage.getStyleButton (11).getName(), "btnStyle12");
    panelPage.getStyleButton (11).triggerClick();
    runPendingMessages();
    EXPECT_EQ (unit().getUnitStyle(), 11);
    EXPECT_EQ (panelPage.getFramedButtonIndex(), 11);
    // The style is also looked for in the saved XML, as a style that changes on screen alone would
    // be lost with the show.
    EXPECT_EQ (view().createXml()->getChildElement (0)->getIntAttribute ("style"), 11);

    // The multi-widget page lines the selection up.
    view().selectWidget (&knob, true);
    // Moved to a different height first, so that aligning has something to do. The knob, selected
    // first, stays at 20 and the other widget has to come up to it.
    other.setTopLeftPosition (160, 60);
    view().selectWidget (&other, false);
    front().getMultiWidgetInspector().btnAlignTop.triggerClick();
    runPendingMessages();
    EXPECT_EQ (other.getY(), knob.getY());
}

TEST_F (FrontEditing, RenamingAWidgetInTheInspectorRebindsTheScriptsWidgetVariables)
{
    enterEditMode();
    auto& knob = widgetAt (60, 20);
    ASSERT_TRUE (knob.setWidgetHandle ("Knob"));
    // 0.25 here and 0.75 in the script are exact as floats, so the plain comparisons below are
    // reliable.
    knob.setWidgetValue ({}, 0.25f);

    // The script names a widget the panel does not have yet: its variable is empty.
    rackSpace.scriptText = "var Pot : Widget\n"
                           "Initialization\n"
                           "  SetWidgetValue(Pot, 0.75)\n"
                           "End\n";
    ASSERT_EQ (rackSpace.CompileAndRun().status, 2);
    // The condition is never true, so this runs messages for the full 300 ms. A script that
    // wrongly reached the knob under its old handle would have changed it by then.
    test::dispatchUntil ([] { return false; }, 300);
    ASSERT_EQ (knob.getValue(), 0.25f);

    // Given that handle in the inspector, the widget is the script's Pot from then on.
    view().selectWidget (&knob, true);
    auto& general = front().getWidgetInspector().getGeneralTab();
    ASSERT_EQ (general.getWidget(), &knob);
    general.txtHandle.setText ("Pot", false);
    // Applying the new handle has to bind the script's variable and run its initialisation, which
    // sets 0.75. This happens later, so the value is waited for.
    general.applyHandle();
    ASSERT_EQ (knob.getWidgetHandle(), "Pot");
    EXPECT_TRUE (test::dispatchUntil ([&] { return knob.getValue() == 0.75f; }, 10000)) << knob.getValue();

    // The text is emptied before the script is unloaded, so nothing that compiles it again can
    // bring it back.
    rackSpace.scriptText = {};
    rackSpace.UnloadScript();
}

TEST_F (FrontEditing, RemovingAPanelWithWidgetsRestartsTheScript)
{
    enterEditMode();
    auto& kept = widgetAt (60, 20);
    ASSERT_TRUE (kept.setWidgetHandle ("Kept"));
    auto& doomedUnit = view().addRackUnit (11, 0);
    // Sits on the second panel, so removing that panel takes away a widget that the running script
    // has bound.
    ASSERT_TRUE (widgetAt (60, 20, VuxRackWidget::knobType, 1).setWidgetHandle ("Gone"));

    // The script's initialisation sets the widget that stays; run again, it sets it again.
    rackSpace.scriptText = "var Kept : Widget\n"
                           "var Gone : Widget\n"
                           "Initialization\n"
                           "  SetWidgetValue(Kept, 0.75)\n"
                           "End\n";
    ASSERT_EQ (rackSpace.CompileAndRun().status, 2);
    ASSERT_TRUE (test::dispatchUntil ([&] { return kept.getValue() == 0.75f; }, 10000));
    // Puts the value back after the first run. When 0.75 shows again, it can only come from the
    // initialisation having run a second time.
    kept.setWidgetValue ({}, 0.25f);

    view().selectRackUnit (&doomedUnit);
    ASSERT_TRUE (view().keyPressed (juce::KeyPress (juce::KeyPress::deleteKey)));
    ASSERT_EQ (rackSpace.getWidgetByHandle ("Gone"), nullptr);
    EXPECT_TRUE (test::dispatchUntil ([&] { return kept.getValue() == 0.75f; }, 10000)) << kept.getValue();

    rackSpace.scriptText = {};
    rackSpace.UnloadScript();
}

//==============================================================================
TEST_F (FrontEditing, ThePaletteListsTheStylesOfTheChosenCategory)
{
    auto& palette = left.getWidgetPalette();
    auto& chooser = palette.getGroupSelector();
    // The places expected below belong to this size: the list's 32 + 361 = 393 leaves 7 pixels at
    // the bottom.
    palette.setSize (300, 400);
    EXPECT_EQ (chooser.getBounds(), juce::Rectangle<int> (8, 0, 286, 24));
    EXPECT_EQ (palette.getList().getBounds(), juce::Rectangle<int> (8, 32, 287, 361));

    juce::StringArray items;

    for (int i = 0; i < chooser.getNumItems(); ++i)
        items.add (chooser.getItemText (i));

    auto sorted = items;
    // The argument is JUCE's ignore-case flag, so the order is checked with capitals and small
    // letters told apart.
    sorted.sort (false);
    EXPECT_EQ (items, sorted) << "in ascending order";
    EXPECT_EQ (chooser.getSelectedId(), 1);
    EXPECT_TRUE (items.contains ("<All Widgets>"));
    EXPECT_TRUE (items.contains ("Knobs"));

    const auto all = palette.getList().getShownStyles().size();
    EXPECT_GT (all, 0u);

    // The ids count from 1 in list order, so an entry's id is its index plus one.
    chooser.setSelectedId (items.indexOf ("Knobs") + 1, juce::sendNotificationSync);
    EXPECT_EQ (palette.getList().getCategoryFilter(), "Knobs");
    // Fewer styles than before shows that the filter works; the loop then shows that those left
    // really are knobs. Either check alone could pass with a wrong list.
    EXPECT_LT (palette.getList().getShownStyles().size(), all);

    for (const auto* style : palette.getList().getShownStyles())
        EXPECT_EQ (style->category, "Knobs");

    chooser.setSelectedId (items.indexOf ("<All Widgets>") + 1, juce::sendNotificationSync);
    EXPECT_EQ (palette.getList().getShownStyles().size(), all) << "every style again";
}

} // namespace
} // namespace vux
