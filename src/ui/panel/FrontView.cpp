/*
 * Shows the current rackspace's panel in a viewport and, in edit mode, an inspector along the
 * bottom edge whose page follows the selection. Action messages lead to showCurrentRackSpace,
 * which swaps the viewed panel, then refreshes the inspector and lays everything out again.
 * updateInspector passes the selection to the pages, moves or ends a running parameter or MIDI
 * learn, and picks the page. The panels belong to their rackspaces, while the inspector owns its
 * pages and the raw page pointers merely refer to them.
 */
#include "ui/panel/FrontView.h"

#include "app/AppSettings.h"
#include "app/EmbeddedAssets.h"
#include "app/Globals.h"
#include "app/NotificationNames.h"
#include "midi/MIDIControlListener.h"
#include "document/RackSpaceManager.h"
#include "document/RackSpace.h"
#include "ui/panel/RackspaceInspectorPanel.h"
#include "ui/panel/MultiWidgetPropertiesPanel.h"
#include "ui/panel/RackUnit.h"
#include "ui/panel/RackUnitInspectorPanel.h"
#include "ui/panel/RackView.h"
#include "ui/panel/WidgetInspectorPanel.h"
#include "widgets/VuxRackLookAndFeel.h"
#include "widgets/VuxRackWidget.h"

namespace vux
{

namespace
{
// A valid brand logo replaces the embedded picture once branding is loaded. The result is null
// when neither image is valid, which paint checks for.
std::unique_ptr<juce::Drawable> makeWatermark (const AppSettings& settings)
{
    auto image = EmbeddedAssets::getImage ("watermark.jpg");

    if (settings.brandingLoaded && settings.brandLogo != nullptr && settings.brandLogo->isValid())
        image = *settings.brandLogo;

    if (! image.isValid())
        return nullptr;

    auto drawable = std::make_unique<juce::DrawableImage>();
    drawable->setImage (image);
    return drawable;
}

juce::Image inspectorBackground()
{
    auto* lookAndFeel = Globals::getLookAndFeel();
    return lookAndFeel != nullptr ? lookAndFeel->getPanelBackgroundImage() : juce::Image();
}
} // namespace

FrontView::FrontView (const ProgramServices& programServices)
    : services (programServices)
{
    viewportFront = std::make_unique<juce::Viewport> ("viewportFront");
    // Both scroll bars stay hidden, but the third argument still allows vertical scrolling, so a
    // panel taller than the viewport can be reached.
    viewportFront->setScrollBarsShown (false, false, true, false);
    addAndMakeVisible (*viewportFront);

    inspector = std::make_unique<juce::TabbedComponent> (juce::TabbedButtonBar::TabsAtTop);
    // A depth of 0 hides the tab buttons, so the page is switched from code through
    // setCurrentTabIndex.
    inspector->setTabBarDepth (0);
    inspector->setColour (juce::TabbedComponent::backgroundColourId, juce::Colours::transparentBlack);
    inspector->setOutline (0);

    auto rackspace = std::make_unique<RackspaceInspectorPanel>();
    auto widget = std::make_unique<WidgetInspectorPanel> (services);
    auto rackUnit = std::make_unique<RackUnitInspectorPanel>();
    auto multi = std::make_unique<MultiWidgetPropertiesPanel>();
    // The raw pointers are taken before release() hands the pages to the inspector, and are valid
    // for as long as it keeps them. The page constants must match the order of the addTab calls
    // below, since tabs are selected by index.
    rackspaceInspector = rackspace.get();
    widgetInspector = widget.get();
    rackUnitInspector = rackUnit.get();
    multiWidgetInspector = multi.get();

    // The inspector deletes its pages.
    inspector->addTab ("Rackspace Properties", juce::Colours::transparentBlack, rackspace.release(), true);
    inspector->addTab ("Widget Properties", juce::Colours::transparentBlack, widget.release(), true);
    inspector->addTab ("Rack Unit Properties", juce::Colours::transparentBlack, rackUnit.release(), true);
    inspector->addTab ("Multi Widget Properties", juce::Colours::transparentBlack, multi.release(), true);
    addChildComponent (*inspector);

    watermark = makeWatermark (services.settings);
    inspectorTexture = inspectorBackground();

    inspector->setCurrentTabIndex (rackspacePage, false);
    services.globals.getActionBroadcaster().addActionListener (this);
    // Setting the size calls resized(), which uses the viewport and the inspector, so both must
    // exist by now.
    setSize (600, 400);
}

FrontView::~FrontView()
{
    // Unregistering comes first, so that no message can reach showCurrentRackSpace while the
    // members are being torn down.
    services.globals.getActionBroadcaster().removeActionListener (this);

    // The rackspace owns its panel: the viewport only lets go of it.
    viewportFront->setViewedComponent (nullptr, false);
    viewportFront.reset();
    inspector.reset();
    watermark.reset();
}

RackView* FrontView::getShownRackView() const
{
    return dynamic_cast<RackView*> (viewportFront->getViewedComponent());
}

//==============================================================================
void FrontView::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff303030));
    const auto w = getWidth(), h = getHeight();

    if (watermark != nullptr)
    {
        // The watermark's area is 60 percent of the view in both directions, centred: at 600 by
        // 400 it is 360 by 240, starting at (120, 80). The picture is drawn in it at 5 percent
        // opacity.
        const auto areaWidth = (int) (0.6 * w), areaHeight = (int) (0.6 * h);
        const juce::Rectangle<float> area ((float) (w / 2 - areaWidth / 2), (float) (h / 2 - areaHeight / 2),
                                           (float) areaWidth, (float) areaHeight);
        watermark->drawWithin (g, area, juce::RectanglePlacement::centred, 0.05f);
    }

    if (editMode && inspectorTexture.isValid())
    {
        g.setTiledImageFill (inspectorTexture, 0, 0, 1.0f);
        g.fillRect (inspector->getBounds());
    }
}

void FrontView::resized()
{
    const auto w = getWidth(), h = getHeight();
    inspector->setBounds (0, h - inspectorHeight, w, inspectorHeight);
    inspector->setVisible (editMode);

    viewportFront->setBounds (0, 0, w, VuxRackWidget::isFrontPanelInEditMode() ? h - inspectorHeight : h);

    // The panel is at least as high as the visible area and grows with its content. With 400
    // pixels visible, content of 250 gives a height of 400, and content of 900 gives 900, which
    // then scrolls.
    if (auto* view = getShownRackView())
        view->setSize (viewportFront->getMaximumVisibleWidth(),
                       juce::jmax (viewportFront->getMaximumVisibleHeight(), view->getContentHeight()));

    repaint();
}

void FrontView::actionListenerCallback (const juce::String& message)
{
    if (message == MSG_RACK_SPACE_CHANGED || message == MSG_SHOW_GLOBAL_RACK_SPACE)
        showCurrentRackSpace();
}

void FrontView::showCurrentRackSpace()
{
    auto* global = services.show.getGlobalRackSpace();

    // The global rackspace's panel may be shown elsewhere at the same time: it stays visible.
    if (auto* shown = getShownRackView(); shown != nullptr && (global == nullptr || &global->getPanel() != shown))
        shown->setVisible (false);

    viewportFront->setViewedComponent (nullptr, false);

    auto* current = services.show.getCurrentRackSpace (false);
    auto* view = current != nullptr ? dynamic_cast<RackView*> (&current->getPanel()) : nullptr;

    if (view == nullptr)
        return;

    // The panel has to be in the viewport before updateInspector and resized run, because both
    // find it through getShownRackView. Passing false leaves its ownership with the rackspace.
    viewportFront->setViewedComponent (view, false);
    view->setVisible (true);

    if (editMode)
        widgetInspector->updatePluginList();

    view->setEditMode (editMode);
    updateInspector();
    resized();
}

//==============================================================================
void FrontView::updateInspector()
{
    auto* view = getShownRackView();

    if (view == nullptr)
        return;

    const auto selection = view->getSelectedWidgets();
    const auto numSelected = selection.size();

    // The widget page gets the new selection before the learns are carried over, since both carry
    // functions take their new target from that page's selection.
    widgetInspector->setRackView (view);
    widgetInspector->setSelection (selection);
    carryParameterLearnOver (numSelected);
    carryMIDILearnOver (numSelected);

    // Asked again here because carryParameterLearnOver may just have ended the learn.
    if (widgetInspector->getParameterListener() != nullptr)
        widgetInspector->updateParameterListener();

    widgetInspector->updateControls();
    widgetInspector->resized();

    multiWidgetInspector->setSelection (view, selection);
    showAlignButtons (selection);

    if (numSelected == 1)
    {
        inspector->setCurrentTabIndex (widgetPage, true);
        return;
    }

    if (numSelected >= 2)
    {
        inspector->setCurrentTabIndex (multiWidgetPage, true);
        return;
    }

    // With no widget selected, a selected rack unit brings up its own page; without one, a null
    // unit and style 0 are set and the rackspace page is shown.
    auto* unit = view->getSelectedRackUnit();
    rackUnitInspector->setRackUnit (unit);
    rackUnitInspector->frameStyle (unit != nullptr ? unit->getUnitStyle() : 0);
    inspector->setCurrentTabIndex (unit != nullptr ? rackUnitPage : rackspacePage, true);
}

void FrontView::carryParameterLearnOver (int numSelected)
{
    auto& page = *widgetInspector;

    if (page.getParameterListener() == nullptr)
        return;

    // When exactly one widget is selected, it takes over the node id of the widget that was
    // learning, so the learn continues for the same node. An empty or multiple selection ends the
    // learn.
    if (numSelected == 1 && page.getLearningWidget() != nullptr)
        page.getSelection().getFirst()->setNodeId (page.getLearningWidget()->getNodeId());
    else
        page.stopParameterLearn();
}

void FrontView::carryMIDILearnOver (int numSelected)
{
    auto& listener = services.globals.getMidiControlListener();

    if (! listener.isLearning())
        return;

    // A learn for a global command is not the panel's: it goes on whatever is selected. A
    // learn that has lost its target lost a deleted widget: it ends with it.
    auto* target = listener.getLearnTarget();

    if (target != nullptr && dynamic_cast<VuxRackWidget*> (target) == nullptr)
        return;

    // A learn for a widget moves to the newly selected one. In the other cases toggleMIDILearn is
    // called, which relies on the check above that a learn is running: a toggle without one would
    // not be a stop.
    if (numSelected == 1 && target != nullptr)
        listener.startLearning (widgetInspector->getSelection().getFirst());
    else
        widgetInspector->toggleMIDILearn();
}

void FrontView::showAlignButtons (const juce::Array<VuxRackWidget*>& selection)
{
    auto& page = *multiWidgetInspector;
    const auto several = selection.size() >= 2;

    // Starting from "several" keeps this false for zero or one widget. The loop compares the exact
    // dynamic type with the first widget's, so a derived class counts as different from its base.
    // An empty selection never reaches getFirst().
    auto sameClass = several;

    for (auto* widget : selection)
        if (typeid (*widget) != typeid (*selection.getFirst()))
            sameClass = false;

    for (auto* button : { &page.btnAlignTop, &page.btnAlignBottom, &page.btnAlignLeft, &page.btnAlignRight })
        button->setVisible (several);

    // Two widgets of one class get the align and same-size buttons but no distribute buttons;
    // those need a third widget, as two leave none in between to space out.
    page.btnSamesize.setVisible (sameClass);
    page.btnDistributeHorizontal.setVisible (selection.size() >= 3);
    page.btnDistributeVertical.setVisible (selection.size() >= 3);
}

} // namespace vux
