/*
 * Builds the show's main view and keeps its parts in step. The constructor makes the children and
 * then sizes the panel; after that, clicks and broadcast action messages lead to the methods that
 * switch the views, the tuner and the bottom area. resized() places the children and paint() draws
 * the backgrounds behind them, both from the same height constants and the bottom controls'
 * collapsed flag. The setlist view counts as showing while the song display is visible.
 */
#include "ui/window/MainPanel.h"

#include "app/AppSettings.h"
#include "app/EmbeddedAssets.h"
#include "app/Globals.h"
#include "app/MainWindowServices.h"
#include "app/NotificationNames.h"
#include "app/StartupTimes.h"
#include "app/StretchedImage.h"
#include "document/RackSpaceManager.h"
#include "document/Preset.h"
#include "document/RackSpace.h"
#include "setlist/Setlist.h"
#include "setlist/SetlistManager.h"
#include "setlist/Song.h"
#include "setlist/SongPart.h"
#include "ui/common/ActivityIndicatorComponent.h"
#include "ui/panel/FrontView.h"
#include "ui/window/LeftPane.h"
#include "ui/window/MainPanelBottomControls.h"
#include "ui/window/RightPane.h"
#include "ui/browser/RacksAndVariations.h"
#include "ui/panel/RackView.h"
#include "ui/panel/WidgetInspectorPanel.h"
#include "ui/setlist/SetlistPanel.h"
#include "ui/setlist/SongDisplayComponent.h"
#include "ui/tools/TunerView.h"
#include "widgets/VuxRackKnob.h"

namespace vux
{

const char* const MainPanel::disconnectedText =
    "Audio Interface Disconnected!\n\nPlease reconnect your last interface or select a new interface from the options dialog.";

namespace
{
const juce::Colour labelBackground = juce::Colours::darkgrey.darker (0.65f);

Song* findActiveSong (const SetlistManager& setlists)
{
    if (auto* setlist = setlists.getActiveSetlist())
        return setlist->getActiveSong();

    return nullptr;
}

SongPart* findActivePart (const SetlistManager& setlists)
{
    if (auto* song = findActiveSong (setlists))
        return song->parts[song->currentPart];

    return nullptr;
}

void tile (juce::Graphics& g, const juce::Image& image, juce::Rectangle<int> area, juce::Colour fallback)
{
    // The tile starts at the area's top edge, so the bottom strip's pattern moves with the strip
    // when the window changes height. Without a valid picture a plain colour fills the area.
    if (image.isValid())
        g.setTiledImageFill (image, 0, area.getY(), 1.0f);
    else
        g.setColour (fallback);

    g.fillRect (area);
}
} // namespace

//==============================================================================
MainPanel::MainPanel (const ProgramServices& programServices)
    : services (programServices),
      topTile (EmbeddedAssets::getImage ("panel_top_tile.png")),
      bottomTile (EmbeddedAssets::getImage ("panel_bottom_tile.png")),
      frameImage (EmbeddedAssets::getImage ("panel_frame.png"))
{
    pnlTop.setName ("pnlTop");
    pnlMain.setName ("pnlMain");
    // The bar's buttons and labels are siblings of pnlTop, not its children. It takes no clicks,
    // so those on the bare bar reach the panel.
    pnlTop.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (pnlTop);

    pnlBottom = std::make_unique<BottomPanelControls> (*this);
    addAndMakeVisible (*pnlBottom);
    addAndMakeVisible (pnlMain);

    leftPane = std::make_unique<LeftPane> (services);
    rightPane = std::make_unique<RightPane> (services);
    rightPane->setLeftPane (leftPane.get());
    split = std::make_unique<SplitComponent> (leftPane.get(), rightPane.get(), maximumLeftPaneWidth);

    setUpLabel (lblCPUUsageTitle, 12.0f, "CPU Usage");
    setUpLabel (lblCPUUsage, 12.0f, "CPU usage for audio processing");
    setUpLabel (lblRackspaceName, 22.0f, "Current Rack name");
    lblRackspaceName.setFont (juce::Font (22.0f, juce::Font::bold));
    lblRackspaceName.setJustificationType (juce::Justification::centred);
    setUpImageButton (btnTuner, "tuner", "Show/Hide tuner", "tuner_off.png", "tuner_on.png");
    setUpLabel (lblMidi, 12.0f, "MIDI In/Out Activity  Indicators");
    // Hidden placeholders: layOutTopBar() gives the indicator lights the bounds of these
    // components.
    addChildComponent (pnlMidiIn);
    addChildComponent (pnlMidiOut);
    addAndMakeVisible (pnlMidiClock);

    setUpImageButton (btnFront, "front", "Display front of the Rack Space", "view_front_off.png", "view_front_on.png");
    btnFront.setClickingTogglesState (true);
    btnFront.setToggleState (true, juce::dontSendNotification);
    setUpImageButton (btnBack, "back", "Switch to the back view", "view_back_off.png", "view_back_on.png");
    btnBack.setClickingTogglesState (true);
    // Unlike the front and back buttons, this one does not toggle on a click; showSetlistView()
    // sets its state when the view really changes.
    setUpImageButton (btnSongView, "setlist", "Switch to Setlist/Song View", "view_setlist_off.png", "view_setlist_on.png");
    setUpImageButton (btnPanic, "panic", "Panic button.\nSingle click - Reset MIDI\nDouble click - Reset Audio Engine",
                      "panic.png", "panic.png");

    addAndMakeVisible (pnlMainVolume);
    setUpLabel (lblMainTitle, 11.0f, {});
    setUpLabel (lblMainDb, 11.0f, {});

    setUpLabel (lblRecordTime, 15.0f, {});
    lblRecordTime.setJustificationType (juce::Justification::centred);
    ledRecord = std::make_unique<ActivityIndicatorComponent> (juce::Colours::red, labelBackground, juce::Colours::grey);
    ledRecord->setName ("ledRecord");
    addChildComponent (*ledRecord);
    setUpImageButton (btnRecord, "record", "Start/Stop Recording input channels", "record_off.png", "record_on.png");
    setUpLabel (lblRecodInfo, 12.0f, {});
    lblRecodInfo.setJustificationType (juce::Justification::centred);

    lblMainTitle.setColour (juce::Label::textColourId, juce::Colours::grey);
    lblMainDb.setColour (juce::Label::textColourId, juce::Colours::grey);
    lblRecordTime.setColour (juce::Label::textColourId, juce::Colours::grey);

    pnlMain.addAndMakeVisible (*split);
    addTunerView();
    btnTuner.setToggleState (false, juce::dontSendNotification);
    pnlMidiIn.setVisible (false);
    pnlMidiOut.setVisible (false);
    ledRecord->setVisible (false);
    lblRecodInfo.setVisible (false);
    btnSongView.setToggleState (false, juce::dontSendNotification);

    songDisplay = std::make_unique<SongDisplayComponent> (services);
    addChildComponent (*songDisplay);

    // Set up but not added: audioConnectionChanged() makes it a child when needed and reads its
    // parent as the sign that the banner is up.
    lblDisconnected.setFont (juce::Font (24.0f));
    lblDisconnected.setJustificationType (juce::Justification::centred);
    lblDisconnected.setColour (juce::Label::textColourId, juce::Colours::whitesmoke);
    lblDisconnected.setColour (juce::Label::backgroundColourId, juce::Colours::black.withAlpha (0.85f));

    btnShrinkExpandBottomControls.setTooltip ("Collapse/Expand bottom controls");
    btnShrinkExpandBottomControls.addListener (this);
    updateArrowShape();
    addAndMakeVisible (btnShrinkExpandBottomControls);

    // setSize() calls resized() at once, and that uses the bottom controls, the split, the record
    // light and the song display without a null test, so they must exist by now.
    setSize (1280, 1024);
    split->setSplitPosition (300);

    auto& globals = services.globals;
    globals.getActionBroadcaster().addActionListener (this);

    for (auto* label : { &lblCPUUsageTitle, &lblCPUUsage, &lblMainTitle, &lblMainDb, &lblRecordTime })
        label->setColour (juce::Label::backgroundColourId, labelBackground);

    for (auto* label : { &lblMainTitle, &lblMainDb, &lblCPUUsageTitle, &lblCPUUsage })
        label->setJustificationType (juce::Justification::centred);

    for (auto* light : { globals.getMidiClockIndicator(), globals.getMidiInIndicator(), globals.getMidiOutIndicator() })
        if (light != nullptr)
            addAndMakeVisible (light);

    if (auto* knob = globals.getMasterVolumeKnob())
        pnlMainVolume.addAndMakeVisible (knob);

    showRackspaceName();

    if (auto* rackSpace = services.show.getCurrentRackSpace (false))
        pnlBottom->bindToRackSpace (*rackSpace);

    resized();
}

MainPanel::~MainPanel()
{
    stopTimer();
    messageTimer.stop();
    services.globals.getActionBroadcaster().removeActionListener (this);

    // The lights, the knob and the tuner view outlive the panel.
    removeAllChildren();
    // The master volume knob is a child of this holder, not of the panel, so the call above does
    // not detach it.
    pnlMainVolume.removeAllChildren();
}

void MainPanel::setUpLabel (juce::Label& label, float fontHeight, const juce::String& tooltip)
{
    label.setFont (juce::Font (fontHeight, juce::Font::plain));
    label.setEditable (false, false, false);
    label.setColour (juce::Label::textColourId, juce::Colours::whitesmoke);
    label.setTooltip (tooltip);
    addAndMakeVisible (label);
}

void MainPanel::setUpImageButton (juce::ImageButton& button, const juce::String& text, const juce::String& tooltip,
                                  const char* offPicture, const char* onPicture)
{
    const auto off = EmbeddedAssets::getImage (offPicture);
    const auto on = EmbeddedAssets::getImage (onPicture);
    button.setButtonText (text);
    button.setTooltip (tooltip);
    // An ImageButton draws its down picture both while pressed and while toggled on, so onPicture
    // also marks the active state. Hovering shows the off picture under a faint white overlay. The
    // three flags keep the button's size, scale the picture to it and preserve its proportions.
    button.setImages (false, true, true,
                      off, 1.0f, {},
                      off, 1.0f, juce::Colours::white.withAlpha (0.12f),
                      on, 1.0f, {});
    button.addListener (this);
    addAndMakeVisible (button);
}

void MainPanel::addTunerView()
{
    // createInstance() hands back the view that exists or makes one, so a call after
    // deleteInstance() points tuner at the new view.
    auto& view = TunerView::createInstance (services);
    tuner = &view;
    view.setName ("TunerView");
    addChildComponent (view);
    view.setAlwaysOnTop (true);

    // Posted because the constructor calls this before songDisplay exists, and resized()
    // dereferences it. The SafePointer covers a panel deleted before the message arrives.
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<MainPanel> (this)]
    {
        if (safe != nullptr)
            safe->resized();
    });
}

//==============================================================================
void MainPanel::showFrontOrBackView (int view)
{
    // Does nothing unless the setlist view is showing; then it also switches to the current song
    // part's rackspace before the tab changes.
    showSetlistView (false);

    if (rightPane->editMode)
        rightPane->toggleEditMode();

    rightPane->getTabs().setCurrentTabIndex (view, true);

    if (view == 0 || view == 1)
    {
        auto& front = rightPane->getFrontView();

        if (view == 0 && front.getInspector().isVisible())
            front.getWidgetInspector().updatePluginList();

        rightPane->btnModify.setVisible (view == 0);
        rightPane->btnAddPlugin.setVisible (view == 1);
        rightPane->lblAddPlugin.setVisible (view == 1);
        // Both states are written because a click has already toggled the button: pressing Front
        // while it is lit turns it off, and this lights it again.
        btnFront.setToggleState (view == 0, juce::dontSendNotification);
        btnBack.setToggleState (view == 1, juce::dontSendNotification);
    }
}

int MainPanel::getLeftPanePage() const
{
    return leftPane->getCurrentPage();
}

juce::Component& MainPanel::getLeftPaneComponent() const noexcept
{
    return *leftPane;
}

int MainPanel::getCurrentTab() const
{
    return rightPane->getTabs().getCurrentTabIndex();
}

bool MainPanel::isInEditMode() const noexcept
{
    return rightPane->editMode;
}

void MainPanel::setEditMode (bool shouldEdit)
{
    if (rightPane->editMode != shouldEdit)
        rightPane->toggleEditMode();
}

bool MainPanel::isSetlistViewShowing() const
{
    return songDisplay->isVisible();
}

void MainPanel::showSetlistView (bool show)
{
    // Asking for the state already shown ends here, so nothing is saved or broadcast again and the
    // current part is not selected anew.
    if (songDisplay->isVisible() == show)
        return;

    // Visibility and the mode flag come first: resized() gives the song display room only while it
    // is visible, and the code below reads isSetlistMode() back.
    songDisplay->setVisible (show);
    services.globals.setSetlistMode (show);
    btnSongView.setToggleState (show, juce::dontSendNotification);
    leftPane->showPage (show ? 2 : 0);
    leftPane->getNavigator().updateDynamicLoadingUI (! show);

    // The casts give the braced list the single element type the loop needs. All four controls are
    // set alike here; when showing, the snapshot test below may hide the last two again.
    for (juce::Component* control : { (juce::Component*) &rightPane->btnOverriden, (juce::Component*) &rightPane->btnCaptureNow,
                                      (juce::Component*) &rightPane->btnClearOverride, (juce::Component*) &rightPane->lblCompare })
        control->setVisible (show);

    auto& broadcaster = services.globals.getActionBroadcaster();

    if (show)
    {
        // The part-override controls follow the current song part's snapshot.
        auto* part = findActivePart (services.setlists);
        // Without a part or a snapshot the override toggle goes off, and the clear button and its
        // caption are hidden.
        const auto hasSnapshot = part != nullptr && part->snapshot != nullptr;
        rightPane->btnOverriden.setToggleState (hasSnapshot, juce::dontSendNotification);
        rightPane->btnClearOverride.setVisible (hasSnapshot && services.globals.isSetlistMode());
        rightPane->lblCompare.setVisible (rightPane->btnClearOverride.isVisible());

        resized();
        btnFront.setToggleState (false, juce::dontSendNotification);
        btnBack.setToggleState (false, juce::dontSendNotification);
        rightPane->btnModify.setVisible (false);
        leftPane->getSetlistPanel().updateDynamicLoadingUI (true);

        // The variation captures its widget values before the part is selected, because a part
        // names its own rackspace and variation, which may differ from the current ones.
        if (auto* rackSpace = services.show.getCurrentRackSpace (false))
            if (auto* variation = rackSpace->getVariations()[rackSpace->getCurrentVariation()])
                variation->captureWidgetValues();

        if (auto* song = findActiveSong (services.setlists))
            song->selectPart (song->currentPart);

        broadcaster.sendActionMessage (MSG_SWITCH_TO_SETLIST_VIEW);
    }
    else
    {
        resized();

        // The rackspace view opens on the rackspace and variation of the current song part.
        // Without an active part no switch is made here.
        if (auto* part = findActivePart (services.setlists))
            services.show.switchToRackSpace (part->rackspace, part->variation, true);

        broadcaster.sendActionMessage (MSG_SWITCH_TO_RACKSPACE_VIEW);
    }

    auto& settings = services.settings;
    settings.userSettings->setValue ("songViewStart", show);
    settings.saveIfNeeded();

    // Posted, so the menu and the command states are refreshed after the current event. It
    // captures the globals and not the panel, so it does not depend on the panel still existing.
    juce::MessageManager::callAsync ([&globals = services.globals]
    {
        if (auto* window = globals.getMainWindow())
            window->menuItemsChanged();

        if (auto* commands = globals.getCommandManager())
            commands->commandStatusChanged();
    });
}

//==============================================================================
void MainPanel::rebuildChannelStrips()
{
    pnlBottom->clearChannelStrips();
    pnlBottom->createChannelStrips();

    if (auto* rackSpace = services.show.getCurrentRackSpace (false))
        pnlBottom->bindToRackSpace (*rackSpace);
}

void MainPanel::toggleBottomCollapsed()
{
    // The flag lives in the bottom controls and is flipped first, since the saved setting, the
    // arrow, the layout and the painting all read it.
    pnlBottom->setCollapsed (! pnlBottom->isCollapsed());

    auto& settings = services.settings;
    settings.userSettings->setValue ("bottomCollapsed", pnlBottom->isCollapsed());
    settings.saveIfNeeded();

    updateArrowShape();
    pnlBottom->resized();
    pnlBottom->repaint();
    resized();
    repaint();
    // The call further up ran at the old height; this one lays the controls out at the height
    // resized() has just given them, 24 or 114.
    pnlBottom->resized();
}

void MainPanel::updateArrowShape()
{
    // Up while collapsed (it expands), down while expanded.
    juce::Path arrow;
    const auto collapsed = pnlBottom->isCollapsed();
    // y grows downwards, so collapsed gives (0,1), (2,1), (1,0) with the tip at the top, and
    // expanded gives (0,0), (2,0), (1,1) with the tip at the bottom. Proportions are not kept, so
    // the shape stretches to the button's bounds.
    arrow.addTriangle (0.0f, collapsed ? 1.0f : 0.0f, 2.0f, collapsed ? 1.0f : 0.0f, 1.0f, collapsed ? 0.0f : 1.0f);
    btnShrinkExpandBottomControls.setShape (arrow, false, false, false);
}

void MainPanel::showRackspaceName()
{
    juce::String text;

    if (auto* rackSpace = services.show.getCurrentRackSpace (false))
    {
        const auto* variation = rackSpace->getVariations()[rackSpace->getCurrentVariation()];
        text = rackSpace->getName() + " : " + (variation != nullptr ? variation->name : juce::String());
    }

    lblRackspaceName.setText (text, juce::dontSendNotification);
}

void MainPanel::audioConnectionChanged()
{
    const auto connected = services.globals.isAudioDevicePresent();
    // The banner's parent tells whether it is up, so a repeated message about the same state
    // changes nothing.
    const auto shown = lblDisconnected.getParentComponent() == this;

    if (connected && shown)
    {
        lblDisconnected.setVisible (false);
        removeChildComponent (&lblDisconnected);
    }
    else if (! connected && ! shown)
    {
        addAndMakeVisible (lblDisconnected);
        lblDisconnected.toFront (false);
        resized();
    }
}

void MainPanel::actionListenerCallback (const juce::String& message)
{
    if (message == MSG_RACK_SPACE_CHANGED || message == MSG_PRESET_CHANGED || message == MSG_SHOW_GLOBAL_RACK_SPACE
         || message == MSG_VARIATION_SWITCHED || message == MSG_RACK_SPACE_SWITCHED)
    {
        showRackspaceName();

        if (message == MSG_RACK_SPACE_CHANGED)
            if (auto* rackSpace = services.show.getCurrentRackSpace (false))
                pnlBottom->bindToRackSpace (*rackSpace);

    }
    else if (message == MSG_TOGGLE_TUNER_VIEW)
    {
        tunerButtonClicked();
    }
    else if (message == MSG_CHANNEL_MUTING_CHANGED)
    {
        pnlBottom->updateMuteStates();
    }
    else if (message == MSG_REC)
    {
        updateRecorderDisplay();
    }
    else if (message == MSG_AUDIO_DEVICE_CONNECTION_CHANGED)
    {
        audioConnectionChanged();
    }
}

void MainPanel::tunerButtonClicked()
{
    // Without an audio device the request is dropped. btnTuner does not toggle itself on a click,
    // so its picture stays as it was.
    if (services.globals.getAudioDeviceManager().getCurrentAudioDevice() == nullptr)
        return;

    if (tuner == nullptr)
        return;

    // The view may have switched itself off (Escape, a rackspace switch): ask it, not the button.
    const auto wasOn = tuner->isActive();
    tuner->setTunerActive (! wasOn);
    btnTuner.setToggleState (! wasOn, juce::dontSendNotification);
}

void MainPanel::buttonClicked (juce::Button* button)
{
    if (button == &btnTuner)
    {
        tunerButtonClicked();
    }
    else if (button == &btnFront)
    {
        showFrontOrBackView (0);
    }
    else if (button == &btnBack)
    {
        showFrontOrBackView (1);
    }
    else if (button == &btnPanic)
    {
        services.show.panic();
    }
    else if (button == &btnRecord)
    {
        recordButtonClicked();
    }
    else if (button == &btnSongView)
    {
        // Front comes first: showFrontOrBackView() closes the setlist view, so in the reverse
        // order the view would close as soon as it had opened.
        showFrontOrBackView (0);
        showSetlistView (true);
    }
    else if (button == &btnShrinkExpandBottomControls)
    {
        toggleBottomCollapsed();
    }
}

//==============================================================================
void MainPanel::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black);

    const auto w = getWidth();
    const auto top = getLocalBounds().removeFromTop (topBarHeight);
    tile (g, topTile, top, juce::Colour (0xff33363c));
    drawStretchedImage (g, frameImage, 5, 5, w - 10, topBarHeight - 10, 15, 15);

    g.setColour (juce::Colours::grey);
    const auto knob = pnlMainVolume.getBounds();
    g.drawVerticalLine (knob.getX() - 2, (float) knob.getY(), (float) knob.getBottom());
    g.drawVerticalLine (knob.getRight() + 1, (float) knob.getY(), (float) knob.getBottom());

    const auto collapsed = pnlBottom->isCollapsed();
    // This must match the bottom height used in resized(), or the tiles and the controls drift
    // apart. At a panel height of 1024 the strip starts at 910, or at 1000 when collapsed.
    const auto bottom = juce::Rectangle<int> (0, getHeight() - (collapsed ? collapsedBottomHeight : bottomHeight),
                                              w, collapsed ? collapsedBottomHeight : bottomHeight);
    tile (g, bottomTile, bottom, juce::Colour (0xff2b2d32));

    if (! collapsed)
    {
        drawStretchedImage (g, frameImage, 0, bottom.getY() + 10, recorderWidth, bottomHeight - 22, 15, 15);
        g.setColour (juce::Colours::grey);
        g.drawRect (lblRecordTime.getBounds().expanded (1), 1);
    }
    else
    {
        g.setColour (juce::Colours::grey);
        g.drawVerticalLine (pnlBottom->getX(), (float) bottom.getY(), (float) bottom.getBottom());
    }

    reportStartupMilestone ("main-window");
}

void MainPanel::layOutTopBar (int w)
{
    pnlTop.setBounds (0, 0, w, topBarHeight);
    btnFront.setBounds (16, 12, 32, 32);
    btnBack.setBounds (52, 12, 32, 32);
    btnSongView.setBounds (88, 12, 32, 32);
    btnTuner.setBounds (128, 16, 24, 24);
    // Ends 6 pixels left of the right-hand group. For w = 1280 the width is 906, so the name spans
    // 160 to 1066 and the group begins at 1072. Below 374 pixels the width stays 0 instead of
    // turning negative.
    lblRackspaceName.setBounds (160, 16, juce::jmax (0, w - 214 - 160), 24);

    // The right end, left to right: the trim captions, the knob, panic, the captions, the lights.
    const auto x = w - 208;
    lblMainTitle.setBounds (x, 10, 42, 16);
    lblMainDb.setBounds (x, 28, 42, 16);
    pnlMainVolume.setBounds (x + 46, 7, 42, 42);
    btnPanic.setBounds (x + 92, 12, 32, 32);
    lblMidi.setBounds (x + 130, 12, 40, 12);
    lblCPUUsageTitle.setBounds (x + 130, 30, 40, 12);
    pnlMidiClock.setBounds (x + 174, 12, 16, 4);
    pnlMidiIn.setBounds (x + 174, 18, 16, 2);
    pnlMidiOut.setBounds (x + 174, 22, 16, 2);
    lblCPUUsage.setBounds (x + 172, 30, 30, 12);

    auto& globals = services.globals;

    // The lights are siblings of their placeholders and take over their bounds unchanged; the knob
    // is a child of its holder and needs local coordinates. The holders have to be placed first.
    if (auto* light = globals.getMidiClockIndicator())  light->setBounds (pnlMidiClock.getBounds());
    if (auto* light = globals.getMidiInIndicator())     light->setBounds (pnlMidiIn.getBounds());
    if (auto* light = globals.getMidiOutIndicator())    light->setBounds (pnlMidiOut.getBounds());
    if (auto* knob = globals.getMasterVolumeKnob())      knob->setBounds (pnlMainVolume.getLocalBounds());
}

void MainPanel::layOutRecorder (juce::Rectangle<int> area, bool collapsed)
{
    if (collapsed)
    {
        ledRecord->setBounds (area.getX() + 4, area.getY() + 1, 20, 2);
        btnRecord.setBounds (area.getX() + 4, area.getY() + 3, 20, 20);
        lblRecordTime.setBounds (area.getX() + 26, area.getY() + 6, 68, 12);
        // The info line gets no place in the collapsed strip. It is moved out of view rather than
        // hidden, so its visibility flag keeps its value for when the area expands again.
        lblRecodInfo.setBounds (-1000, -1000, 80, 10);
        return;
    }

    // Everything is centred on x + 48, the middle of the 96-pixel recorder: the light spans 20 to
    // 76, the button 32 to 64, the labels 8 to 88.
    const auto x = area.getX(), y = area.getY();
    ledRecord->setBounds (x + 20, y + 16, 56, 6);
    btnRecord.setBounds (x + 32, y + 26, 32, 32);
    lblRecodInfo.setBounds (x + 8, y + 62, 80, 10);
    lblRecordTime.setBounds (x + 8, y + 76, 80, 16);
}

void MainPanel::resized()
{
    const auto w = getWidth(), h = getHeight();
    layOutTopBar (w);

    const auto collapsed = pnlBottom->isCollapsed();
    const auto bottomH = collapsed ? collapsedBottomHeight : bottomHeight;
    // At 1280 by 1024, expanded, the controls get x 96, y 910, width 1177 and height 114, which
    // leaves 56 to 910 for the song display and the panes.
    pnlBottom->setBounds (recorderWidth, h - bottomH, juce::jmax (0, w - recorderWidth - 7), bottomH);
    layOutRecorder ({ 0, h - bottomH, recorderWidth, bottomH }, collapsed);
    btnShrinkExpandBottomControls.setBounds (pnlBottom->getBounds().getCentreX() - 10, pnlBottom->getY() - 5, 20, 10);

    auto main = juce::Rectangle<int> (0, topBarHeight, w, juce::jmax (0, h - topBarHeight - bottomH));

    if (songDisplay->isVisible())
        songDisplay->setBounds (main.removeFromTop (songDisplay->getPreferredHeight()));

    pnlMain.setBounds (main);
    split->setBounds (pnlMain.getLocalBounds());

    // The tuner covers the panes and the bottom area but leaves the top bar free, so btnTuner can
    // still be clicked. It is placed only while this panel is its parent.
    if (tuner != nullptr && tuner->getParentComponent() == this)
        tuner->setBounds (0, topBarHeight, w, juce::jmax (0, h - topBarHeight));

    if (lblDisconnected.getParentComponent() == this)
        lblDisconnected.setBounds (getLocalBounds());

    // The arrow straddles the upper edge of the bottom controls, 5 pixels on each side, so it must
    // lie above both neighbours to be seen and clicked whole. Passing false leaves the keyboard
    // focus where it is.
    btnShrinkExpandBottomControls.toFront (false);
}

} // namespace vux
