/*
 * Builds the control strip and the three view pages, then keeps them in step with the show. A
 * user's edit arrives in a listener callback and goes to the show's manager; program-wide messages
 * come back through actionListenerCallback, which sets the controls without notification so that
 * nothing is sent round again. toggleEditMode flips the edit flag and passes it on to the front
 * view, the inspector and the left pane. The snapshot controls look up the current song part anew
 * at each use and keep no pointer to it. A file-wide pointer to the newest pane lets widgets ask
 * for the flag without knowing the pane.
 */
#include "ui/window/RightPane.h"

#include "app/Globals.h"
#include "app/ModifierKeyState.h"
#include "app/NotificationNames.h"
#include "app/UserDialogs.h"
#include "midi/MIDIControlListener.h"
#include "document/PluginParamListener.h"
#include "document/RackSpaceManager.h"
#include "document/RackSpacePlayHead.h"
#include "document/RackSpaceGraph.h"
#include "ui/plugin/PluginMenu.h"
#include "ui/plugin/PluginWindow.h"
#include "setlist/Setlist.h"
#include "setlist/SetlistManager.h"
#include "setlist/Song.h"
#include "setlist/SongPart.h"
#include "ui/wiring/DiagramView.h"
#include "ui/panel/FrontView.h"
#include "ui/window/LeftPane.h"
#include "ui/common/LogView.h"
#include "ui/plugin/PluginWindow.h"
#include "ui/browser/BrowserControls.h"
#include "ui/options/OptionsDialog.h"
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

/** The current part of the active song of the active setlist; none when any index is out of range. */
SongPart* currentPart (const SetlistManager& setlists)
{
    auto* setlist = setlists.getActiveSetlist();
    auto* song = setlist != nullptr ? setlist->getActiveSong() : nullptr;
    return song != nullptr ? song->parts[song->currentPart] : nullptr;
}

bool currentPartHasSnapshot (const SetlistManager& setlists)
{
    auto* part = currentPart (setlists);
    return part != nullptr && part->snapshot != nullptr;
}

void setUpIconButton (juce::ImageButton& button, const juce::String& tooltip, BrowserIcons::Icon icon, juce::Colour overTint,
                      BrowserIcons::Icon onIcon, juce::Colour onTint)
{
    button.setTooltip (tooltip);
    BrowserIcons::setImages (button, BrowserIcons::make (icon), overTint, BrowserIcons::make (onIcon), onTint);
}
} // namespace

// Pressing selects the current variation once more, which brings its own values back over those of
// the part's snapshot. The part keeps its snapshot, so mouseUp can restore it.
void RightPane::ClickableLabel::mouseDown (const juce::MouseEvent&)
{
    if (! currentPartHasSnapshot (pane.services.setlists))
        return;

    if (auto* rackSpace = pane.services.show.getCurrentRackSpace (false))
        rackSpace->selectVariation (rackSpace->getCurrentVariation(), false, false, nullptr);
}

// The snapshot is tested again here because the current part may have changed, or lost its
// snapshot, while the button was held.
void RightPane::ClickableLabel::mouseUp (const juce::MouseEvent&)
{
    if (currentPartHasSnapshot (pane.services.setlists))
        currentPart (pane.services.setlists)->activate();
}

//==============================================================================
RightPane::RightPane (const ProgramServices& programServices)
    : services (programServices)
{
    // Only a backing area for the strip: paint fills its bounds with the texture, and clicks pass
    // through it.
    pnlTop.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (pnlTop);

    const auto captionFont = juce::Font (14.0f, juce::Font::plain);

    for (auto* caption : { &lblTempo, &lblBpm, &lblTime, &lblTranspose, &lblNumerator })
    {
        caption->setFont (captionFont);
        caption->setJustificationType (juce::Justification::centredRight);
    }

    // The cast gives the list a single pointer type; with a ClickableLabel pointer among Label
    // pointers, its type could not be deduced.
    for (auto* label : { &lblSlash, &lblEditMode, &lblAddPlugin, static_cast<juce::Label*> (&lblCompare) })
    {
        label->setFont (captionFont);
        label->setJustificationType (juce::Justification::centredLeft);
    }

    setUpTempoSlider (sliderBPM, 16);
    sliderBPM.setValue (120.0, juce::dontSendNotification);
    sliderBPM.addListener (this);

    lblNumerator.setTooltip ("Beats per bar (double click to edit)");
    // The last argument makes a loss of focus keep the typed text instead of discarding it.
    lblNumerator.setEditable (true, true, false);
    fillDenominatorChoices (cbDenominator);
    cbDenominator.addListener (this);

    const juce::Colour steelBlue (0x804682b4), lit (0x7e61e211);
    setUpIconButton (btnModify, "Layout designer", BrowserIcons::Icon::edit, juce::Colour (0x36235b99),
                     BrowserIcons::Icon::edit, juce::Colour (0x8bff0909));
    // The lit state is set by toggleEditMode alone. A click that toggled it directly would light
    // the button even when there is no rackspace to edit.
    btnModify.setClickingTogglesState (false);

    lblEditMode.setColour (juce::Label::backgroundColourId, juce::Colour (0x8bff3e3e));
    lblEditMode.setColour (juce::Label::textColourId, juce::Colour (0xceffffff));

    setUpIconButton (btnPlayStop, "Play/Stop", BrowserIcons::Icon::play, juce::Colours::transparentBlack,
                     BrowserIcons::Icon::stop, lit);
    setUpIconButton (btnMetronome, "Metronome on/off", BrowserIcons::Icon::metronome, juce::Colours::transparentBlack,
                     BrowserIcons::Icon::metronome, lit);
    setUpIconButton (btnAddPlugin, "Adda new plugin", BrowserIcons::Icon::addPlugin, steelBlue,
                     BrowserIcons::Icon::addPlugin, steelBlue);

    sliderTranspose.setSliderStyle (juce::Slider::IncDecButtons);
    sliderTranspose.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 54, 16);
    sliderTranspose.setRange (-48.0, 48.0, 1.0);
    sliderTranspose.setValue (0.0, juce::dontSendNotification);
    sliderTranspose.setTooltip ("Global transpose in semitones");
    sliderTranspose.addListener (this);

    btnLink.setTooltip ("Enable/Disable Ableton Link");
    btnLink.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff4f4f4f));
    btnLink.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xff00da0b));
    btnLink.setColour (juce::TextButton::textColourOnId, juce::Colours::white);

    setUpIconButton (btnOverriden, "When lit, variation values are being overridden by the part. Click and hold to compare with original",
                     BrowserIcons::Icon::overrideOff, juce::Colours::transparentBlack, BrowserIcons::Icon::overrideOn,
                     juce::Colours::transparentBlack);
    // An indicator only: it takes no clicks, is left out of the button listeners below, and gets
    // its lit state from showSnapshotState.
    btnOverriden.setInterceptsMouseClicks (false, false);
    setUpIconButton (btnCaptureNow, "Capture variation into this part", BrowserIcons::Icon::capture, steelBlue,
                     BrowserIcons::Icon::capture, steelBlue);
    setUpIconButton (btnClearOverride, "Revert to original variation", BrowserIcons::Icon::clearOverride, steelBlue,
                     BrowserIcons::Icon::clearOverride, steelBlue);
    lblCompare.setTooltip ("Click and hold to display original");
    lblCompare.setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    lblCompare.setColour (juce::Label::textColourId, juce::Colour (0xffa0a0a0));

    for (auto* control : std::initializer_list<juce::Component*> {
             &lblTempo, &lblBpm, &sliderBPM, &lblTime, &lblNumerator, &lblSlash, &cbDenominator, &btnModify,
             &btnPlayStop, &btnMetronome, &lblTranspose, &sliderTranspose, &btnLink })
        addAndMakeVisible (control);

    // These start hidden, as addChildComponent does not show them. toggleEditMode shows the edit
    // label, and showSnapshotState shows the revert button and the compare label.
    for (auto* control : std::initializer_list<juce::Component*> {
             &lblEditMode, &btnAddPlugin, &lblAddPlugin, &btnOverriden, &btnCaptureNow, &btnClearOverride, &lblCompare })
        addChildComponent (control);

    for (auto* button : std::initializer_list<juce::Button*> {
             &btnModify, &btnPlayStop, &btnMetronome, &btnAddPlugin, &btnLink, &btnCaptureNow, &btnClearOverride })
        button->addListener (this);

    // The left-hand controls have fixed places, so resized leaves them out. Some share a place,
    // such as btnModify and btnAddPlugin at x = 8, and must not be visible together.
    btnModify.setBounds (8, 0, 32, 32);
    btnAddPlugin.setBounds (8, 0, 32, 32);
    lblEditMode.setBounds (40, 8, 80, 16);
    lblAddPlugin.setBounds (40, 8, 103, 16);
    btnOverriden.setBounds (0, 0, 32, 32);
    btnCaptureNow.setBounds (31, 2, 28, 28);
    btnClearOverride.setBounds (56, 2, 28, 28);
    lblCompare.setBounds (88, 8, 72, 16);

    tabs = std::make_unique<juce::TabbedComponent> (juce::TabbedButtonBar::TabsAtTop);
    auto front = std::make_unique<FrontView> (services);
    auto diagram = std::make_unique<DiagramView> (services);
    auto log = std::make_unique<LogView>();
    // Plain pointers are taken before ownership moves to the tabs below. They stay valid for as
    // long as the tabbed component keeps its pages.
    frontView = front.get();
    diagramView = diagram.get();
    logView = log.get();

    // The tabbed component deletes its pages.
    const auto background = juce::Colours::black;
    tabs->addTab ("Layout", background, front.release(), true);
    tabs->addTab ("Diagram", background, diagram.release(), true);
    tabs->addTab ("Log", background, log.release(), true);
    tabs->setCurrentTabIndex (layoutPage, false);
    // A depth of 0 hides the tab bar, so pages are switched in code, through getTabs.
    tabs->setTabBarDepth (0);
    tabs->setOutline (0);
    addAndMakeVisible (*tabs);

    lblNumerator.addListener (this);

    if (auto* lookAndFeel = Globals::getLookAndFeel())
        panelTexture = lookAndFeel->getPanelBackgroundImage();

    // The hooks hold the show and not the pane, and fetch the play head at each call. A request
    // for the state Link is already in is dropped.
    link.setEnabled = [&show = services.show] (bool enabled)
    {
        if (show.getPlayHead().isLinkEnabled() != enabled)
            show.getPlayHead().setLinkEnabled (enabled);
    };
    link.getNumPeers = [&show = services.show] { return show.getPlayHead().getLinkPeerCount(); };

    btnModify.setToggleState (false, juce::dontSendNotification);
    btnPlayStop.setToggleState (false, juce::dontSendNotification);

    btnMetronome.setToggleState (services.show.isMetronomeActive(), juce::dontSendNotification);

    // The newest pane takes over as the source of the flag. The query captures nothing and reads
    // the file-wide pointer, so it can outlive this pane and then answers false.
    editModeSource = this;
    VuxRackWidget::setFrontPanelEditModeQuery ([] { return editModeSource != nullptr && editModeSource->editMode; });
    RackSpace::addDeletionListener (this);
    services.globals.getActionBroadcaster().addActionListener (this);

    frontView->showCurrentRackSpace();
    // Sizing comes last because it calls resized, which uses the tabs without a null check.
    setSize (600, 400);
}

RightPane::~RightPane()
{
    // Both registrations end first, so that no message or rackspace deletion reaches a pane that
    // is partly taken down.
    services.globals.getActionBroadcaster().removeActionListener (this);
    RackSpace::removeDeletionListener (this);

    // If a newer pane has become the source, its pointer and its edit mode are left alone.
    if (editModeSource == this)
    {
        editModeSource = nullptr;
        PluginParamListener::setFrontPanelEditMode (false);
    }

    // Deletes the pages while the pane's other members still exist; frontView, diagramView and
    // logView must not be used after this.
    tabs.reset();
}

// Defined here because the header only forward-declares DiagramView, and turning it into a
// Component reference needs the full type.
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
    if (services.show.getCurrentRackSpace (false) == nullptr)
        return;

    // The flag flips before anything else is told, because widgets that redraw during the steps
    // below read it through the query.
    editMode = ! editMode;

    if (editModeSource == this)
        PluginParamListener::setFrontPanelEditMode (editMode);

    // The front view has its own copy of the flag, set before it is laid out and painted again so
    // that both see the new mode.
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
        inspector.stopParameterLearn();

        // toggleMIDILearn switches both ways, so it is called only while a learn is running;
        // otherwise leaving edit mode would start one.
        if (services.globals.getMidiControlListener().isLearning())
            inspector.toggleMIDILearn();
    }

    if (leftPane != nullptr)
        leftPane->showPage (editMode ? LeftPane::widgetPalettePage : LeftPane::navigatorPage);

    resized();
}

// The uid is not compared with the rackspace being edited: the deletion of any rackspace ends edit
// mode, before the widgets on show can go away.
void RightPane::rackSpaceAboutToBeDeleted (const juce::String& rackSpaceUid)
{
    juce::ignoreUnused (rackSpaceUid);

    if (editMode)
        toggleEditMode();
}

void RightPane::actionListenerCallback (const juce::String& message)
{
    auto& manager = services.show;

    // The wiring view follows rackspace changes itself.
    if (message == MSG_SONG_OR_PART_SWITCHED || message == MSG_SONG_PART_CHANGED)
        showSnapshotState();
    else if (message == MSG_ABOUT_TO_START)
        btnPlayStop.setToggleState (! btnPlayStop.getToggleState(), juce::dontSendNotification);
    else if (message == MSG_TIME_PROPERTIES_CHANGED)
        showTime();
    else if (message == MSG_METRONOME_CHANGED)
        btnMetronome.setToggleState (manager.isMetronomeActive(), juce::dontSendNotification);
    else if (message == MSG_GLOBAL_TRANSPOSE_CHANGED)
        sliderTranspose.setValue (manager.getGlobalTranspose(), juce::dontSendNotification);
}

void RightPane::showTime()
{
    auto& manager = services.show;
    sliderBPM.setValue ((float) manager.getTempo(), juce::dontSendNotification);
    lblNumerator.setText (juce::String (manager.getTimeSigNumerator()), juce::dontSendNotification);
    cbDenominator.setText (juce::String (manager.getTimeSigDenominator()), juce::dontSendNotification);
    btnPlayStop.setToggleState (manager.isPlayheadEnabled(), juce::dontSendNotification);

    // The peer count is refreshed only with a time message and while Link is lit: two peers give
    // "Link [2]", none gives plain "Link".
    if (btnLink.getToggleState())
    {
        const auto peers = link.getNumPeers != nullptr ? link.getNumPeers() : 0;
        const auto text = peers > 0 ? "Link [" + juce::String (peers) + "]" : juce::String ("Link");

        if (btnLink.getButtonText() != text)
            btnLink.setButtonText (text);
    }
}

void RightPane::showSnapshotState()
{
    const auto hasSnapshot = currentPartHasSnapshot (services.setlists);
    btnOverriden.setToggleState (hasSnapshot, juce::dontSendNotification);
    // The indicator lights for a snapshot in any view, but reverting and comparing are offered
    // only in setlist mode.
    btnClearOverride.setVisible (hasSnapshot && services.globals.isSetlistMode());
    lblCompare.setVisible (btnClearOverride.isVisible());
}

//==============================================================================
void RightPane::editorShown (juce::Label*, juce::TextEditor& editor)
{
    // The pane listens to lblNumerator alone, so the label needs no check here.
    restrictNumeratorEditor (editor);
}

void RightPane::sliderValueChanged (juce::Slider* slider)
{
    auto& manager = services.show;

    if (slider == &sliderBPM)
        manager.setTempo ((float) sliderBPM.getValue());
    else if (slider == &sliderTranspose)
        manager.setGlobalTranspose ((int) sliderTranspose.getValue(), false);
    else
        return;

    // After a change made with no mouse button down, such as by wheel or keyboard, the text box is
    // opened for typing. During a press or drag it would get in the way.
    if (slider->isShowing() && ! juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown())
        slider->showTextBox();
}

void RightPane::comboBoxChanged (juce::ComboBox* box)
{
    // The value is read from the text of the choice, so "8" becomes 8 whatever its position in the
    // list.
    if (box == &cbDenominator)
        services.show.setTimeSignatureDenominator (cbDenominator.getText().getIntValue());
}

void RightPane::labelTextChanged (juce::Label* label)
{
    // The label shows the value once the manager's notification comes back.
    if (label == &lblNumerator)
        services.show.setTimeSignatureNumerator (parseNumerator (lblNumerator.getText()));
}

void RightPane::buttonClicked (juce::Button* button)
{
    auto& manager = services.show;

    if (button == &btnModify)
    {
        toggleEditMode();
    }
    else if (button == &btnPlayStop)
    {
        // The new state comes from the play head, not from the button's light, so a light that has
        // drifted cannot invert the command: a stopped play head always gives true.
        btnPlayStop.setToggleState (! manager.isPlayheadEnabled(), juce::dontSendNotification);
        manager.enablePlayhead (btnPlayStop.getToggleState(), false);
    }
    else if (button == &btnMetronome)
    {
        // With Shift held the click opens the options dialog and leaves the metronome as it was.
        if (isShiftKeyDown())
        {
            OptionsDialog::showDialog (services, this, 0);
            return;
        }

        manager.setMetronomeActive (! manager.isMetronomeActive());
        // Read back from the manager, so the light shows the state it really has after the call.
        btnMetronome.setToggleState (manager.isMetronomeActive(), juce::dontSendNotification);
    }
    else if (button == &btnAddPlugin)
    {
        addPlugin();
    }
    else if (button == &btnLink)
    {
        btnLink.setToggleState (! btnLink.getToggleState(), juce::dontSendNotification);

        // The hook is public and may have been emptied; the button then changes its light only.
        if (link.setEnabled != nullptr)
            link.setEnabled (btnLink.getToggleState());

        // Switching off removes the peer count here, since showTime leaves the caption alone once
        // the button is unlit.
        if (! btnLink.getToggleState())
            btnLink.setButtonText ("Link");
    }
    else if (button == &btnCaptureNow)
    {
        if (auto* part = currentPart (services.setlists))
            part->takeSnapshot();
    }
    else if (button == &btnClearOverride)
    {
        clearOverride();
    }
}

void RightPane::addPlugin()
{
    if (dynamic_cast<juce::DocumentWindow*> (getTopLevelComponent()) == nullptr)
        return;

    juce::PopupMenu menu;
    PluginMenu::createPluginMenu (services.globals, menu);
    const auto chosen = menu.showMenu (juce::PopupMenu::Options().withTargetComponent (&btnAddPlugin));
    // Fetched after the menu closes, because the menu runs the message loop and the current
    // rackspace may have changed meanwhile. A dismissed menu returns 0 and adds nothing.
    auto* rackSpace = services.show.getCurrentRackSpace (false);

    if (chosen <= 0 || rackSpace == nullptr)
        return;

    // An id of 0 means that nothing was added. The node is then looked up in the graph, and a
    // window is opened only if it is there.
    if (const auto nodeId = PluginMenu::addPluginFromMenu (services.globals, rackSpace, chosen); nodeId != 0)
        if (auto* node = rackSpace->getGraph().getNodeForId (nodeId))
            PluginWindow::autoOpenWindowFor (node);
}

void RightPane::clearOverride()
{
    if (! currentPartHasSnapshot (services.setlists))
        return;

    if (! askOkCancel ("Removing the captured snapshot reverts this song part to the underlying Rackspace/Variation.",
                       "Are you sure?", "OK", "Cancel", false))
        return;

    // The question ran the message loop: the part is looked up again.
    if (currentPartHasSnapshot (services.setlists))
        currentPart (services.setlists)->clearSnapshot (false);
}

//==============================================================================
void RightPane::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black);

    // Without a look-and-feel or an image the strip stays black.
    if (panelTexture.isValid())
    {
        g.setTiledImageFill (panelTexture, 0, 0, 1.0f);
        g.fillRect (pnlTop.getBounds());
    }
}

void RightPane::resized()
{
    // The right-hand controls keep a fixed distance from the right edge: at a width of 600,
    // cbDenominator starts at 542 and ends at 590. The pages take everything below the 32-pixel
    // strip.
    const auto w = getWidth(), h = getHeight();
    tabs->setBounds (0, 32, w, h - 32);
    pnlTop.setBounds (0, 0, w, 32);
    lblTranspose.setBounds (w - 486, 8, 76, 16);
    sliderTranspose.setBounds (w - 408, -2, 34, 31);
    btnLink.setBounds (w - 361, 4, 64, 24);
    btnPlayStop.setBounds (w - 287, 0, 32, 32);
    btnMetronome.setBounds (w - 246, 0, 32, 32);
    lblTempo.setBounds (w - 212, 0, 52, 16);
    lblBpm.setBounds (w - 216, 14, 56, 16);
    sliderBPM.setBounds (w - 160, -2, 54, 31);
    lblNumerator.setBounds (w - 98, 13, 30, 16);
    lblTime.setBounds (w - 88, 0, 78, 14);
    lblSlash.setBounds (w - 74, 13, 22, 16);
    cbDenominator.setBounds (w - 58, 13, 48, 16);
}

} // namespace vux
