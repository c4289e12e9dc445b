/*
 * Builds the main window's content and keeps it in step with the show. View changes go through
 * showFrontOrBackView and showSetlistView, which move the tab, the left list, the song line and
 * the setlist-mode flag together. Rackspace and song changes arrive as action messages, and the
 * callback refreshes the parts that depend on them. The panes keep no pointers into the show; they
 * ask the managers when they paint or update. Status messages pass through a queue driven by one
 * timer. The lights and the volume knob are borrowed from Globals, so they are placed here but not
 * deleted.
 */
#include "ui/MainPanel.h"

#include "app/ActivityLight.h"
#include "app/AppSettings.h"
#include "app/Globals.h"
#include "app/MainWindowServices.h"
#include "app/NotificationNames.h"
#include "app/StartupTimes.h"
#include "document/RackSpaceManager.h"
#include "engine/Preset.h"
#include "engine/RackSpace.h"
#include "setlist/Setlist.h"
#include "setlist/SetlistManager.h"
#include "setlist/Song.h"
#include "setlist/SongPart.h"
#include "ui/LogView.h"
#include "widgets/VuxRackKnob.h"

namespace vux
{

MainPanel* theMainPanel = nullptr;

namespace
{
const juce::Colour labelBackground = juce::Colours::darkgrey.darker (0.65f);

// Walks from the manager to the active setlist to its active song. A missing link gives null, so
// callers test the result each time and do not keep it.
Song* findActiveSong()
{
    if (auto* setlists = SetlistManager::getInstance())
        if (auto* setlist = setlists->getActiveSetlist())
            return setlist->getActiveSong();

    return nullptr;
}

// Takes the part at the active song's currentPart. Both callers, the song line and
// showSetlistView, test for null before reading it.
SongPart* findActivePart()
{
    if (auto* song = findActiveSong())
        return song->parts[song->currentPart];

    return nullptr;
}

/** A page that only names what it will show. */
class PlaceholderPage final : public juce::Component
{
public:
    // The text comes from a function rather than a fixed string, so a repaint is enough to show a
    // new rackspace name. The function must not be empty, because paint calls it without a check.
    explicit PlaceholderPage (std::function<juce::String()> describe) : description (std::move (describe)) {}

    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colour (0xff2b2f36));
        g.setColour (juce::Colours::lightgrey);
        g.setFont (16.0f);
        g.drawFittedText (description(), getLocalBounds().reduced (20), juce::Justification::centred, 3);
    }

private:
    std::function<juce::String()> description;
};
} // namespace

//==============================================================================
/** The rackspaces of the show, or in the setlist view the songs of the active setlist. */
class MainPanel::LeftPane final : public juce::Component,
                                  private juce::ListBoxModel
{
public:
    LeftPane()
    {
        title.setFont (juce::Font (15.0f, juce::Font::bold));
        title.setColour (juce::Label::textColourId, juce::Colours::whitesmoke);
        addAndMakeVisible (title);
        // The list calls back into getNumRows and paintListBoxItem, which read names. That is
        // possible from here on because members are constructed before the constructor's body
        // runs.
        list.setModel (this);
        list.setColour (juce::ListBox::backgroundColourId, juce::Colour (0xff202328));
        list.setRowHeight (24);
        addAndMakeVisible (list);
        update();
    }

    // names is declared after list and so is destroyed before it. Detaching the model first keeps
    // the list from asking a half-destroyed pane for rows.
    ~LeftPane() override { list.setModel (nullptr); }

    /** Page 0 the rackspaces, page 2 the setlist. */
    void showPage (int page)
    {
        currentPage = page;
        update();
    }

    int getPage() const noexcept { return currentPage; }

    // Rebuilds names for the current page. They are copies, so the list is out of date after a
    // change to the show or setlist until this runs again; MainPanel::actionListenerCallback sees
    // to that.
    void update()
    {
        names.clear();

        if (currentPage == 2)
        {
            auto* setlists = SetlistManager::getInstance();
            auto* setlist = setlists != nullptr ? setlists->getActiveSetlist() : nullptr;
            title.setText (setlist != nullptr ? "Setlist: " + setlist->name : juce::String ("Setlist"), juce::dontSendNotification);

            if (setlist != nullptr)
                for (int i = 0; i < setlist->getNumSongs(); ++i)
                    names.add (setlist->getSong (i)->songName);
        }
        else
        {
            title.setText ("Rackspaces", juce::dontSendNotification);

            // Names go in by rising index, because painting and clicks take the row number as the
            // rackspace index.
            if (auto* show = RackSpaceManager::getInstance())
                for (int i = 0; i < show->getNumRackSpaces(); ++i)
                    if (auto* rackSpace = show->getRackSpace (i))
                        names.add (rackSpace->getName());
        }

        // updateContent deals with a changed number of rows. The count may stay the same while the
        // names or the active rackspace differ, so a repaint is asked for as well.
        list.updateContent();
        list.repaint();
    }

    void resized() override
    {
        auto area = getLocalBounds().reduced (6);
        title.setBounds (area.removeFromTop (26));
        list.setBounds (area);
    }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff202328)); }

private:
    int getNumRows() override { return names.size(); }

    void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool) override
    {
        // The highlight is worked out from the manager at each paint instead of being stored, so a
        // repaint moves it. The setlist page has no highlight.
        const auto active = currentPage == 0 && RackSpaceManager::getInstance() != nullptr
                            && RackSpaceManager::getInstance()->getActiveIndex() == row;

        if (active)
            g.fillAll (juce::Colour (0xff4682b4).darker (0.4f));

        g.setColour (juce::Colours::whitesmoke);
        g.setFont (15.0f);
        // StringArray returns an empty string for an index out of range, so a row past the end
        // draws no text.
        g.drawText (names[row], 8, 0, width - 16, height, juce::Justification::centredLeft);
    }

    // Only the rackspace page reacts to a click. The pane does not refresh itself here; that
    // happens when MainPanel receives a rackspace message.
    void listBoxItemClicked (int row, const juce::MouseEvent&) override
    {
        if (currentPage == 0)
            if (auto* show = RackSpaceManager::getInstance())
                show->switchToRackSpace (row, -1, true);
    }

    juce::Label title;
    juce::ListBox list;
    juce::StringArray names;
    // showSetlistView passes 0 or 2. update lists the rackspaces for anything but 2, while the
    // highlight and clicks need exactly 0.
    int currentPage = 0;
};

//==============================================================================
/** The "Layout", "Diagram" and "Log" pages. */
class MainPanel::RightPane final : public juce::TabbedComponent
{
public:
    // The order of the addTab calls fixes the indices: 0 Layout, 1 Diagram, 2 Log.
    // showFrontOrBackView uses its view number as such an index, so reordering the tabs would
    // change what the Front and Back buttons open. The last argument, true, makes the
    // TabbedComponent delete the page with its tab.
    RightPane() : juce::TabbedComponent (juce::TabbedButtonBar::TabsAtTop)
    {
        const auto background = juce::Colour (0xff2b2f36);
        addTab ("Layout", background, new PlaceholderPage ([] { return "Front panel of " + currentRackSpaceName(); }), true);
        addTab ("Diagram", background, new PlaceholderPage ([] { return "Wiring of " + currentRackSpaceName(); }), true);
        addTab ("Log", background, new LogView(), true);
        setTabBarDepth (28);
    }

private:
    static juce::String currentRackSpaceName()
    {
        if (auto* show = RackSpaceManager::getInstance())
            if (auto* rackSpace = show->getCurrentRackSpace (false))
                return rackSpace->getName();

        return "no rackspace";
    }
};

//==============================================================================
/** Stands for the song display: the active song and its current part. */
class MainPanel::SongLine final : public juce::Component
{
public:
    // Looks up the song and part at each paint, so a repaint is all it takes to follow a switch. A
    // song "Intro" with the part "Verse" reads "Intro  -  Verse"; without a part only the song
    // name is drawn.
    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colour (0xff1b3a55));
        g.setColour (juce::Colours::whitesmoke);
        g.setFont (juce::Font (18.0f, juce::Font::bold));

        juce::String text ("No song");

        if (auto* song = findActiveSong())
        {
            text = song->songName;

            if (auto* part = findActivePart())
                text << "  -  " << part->songPartName;
        }

        g.drawText (text, getLocalBounds().reduced (12, 0), juce::Justification::centredLeft);
    }
};

//==============================================================================
MainPanel::MainPanel()
{
    for (auto* button : { &btnFront, &btnBack, &btnSongView })
    {
        // The toggle state marks the view on show and is set by the view methods. If a click
        // toggled it too, pressing Front twice would unlight it while the front view stays.
        button->setClickingTogglesState (false);
        button->addListener (this);
        addAndMakeVisible (button);
    }

    btnFront.setTooltip ("Display front of the Rack Space");
    btnBack.setTooltip ("Switch to the back view");
    btnSongView.setTooltip ("Switch to Setlist/Song View");
    btnFront.setToggleState (true, juce::dontSendNotification);

    setUpLabel (lblRackspaceName, 22.0f, "Current Rack name");
    // setUpLabel sets a plain font, so the bold one has to come after it. The text colours of the
    // trim labels below depend on the same order.
    lblRackspaceName.setFont (juce::Font (22.0f, juce::Font::bold));
    lblRackspaceName.setJustificationType (juce::Justification::centred);
    setUpLabel (lblMainTitle, 11.0f, {});
    setUpLabel (lblMainDb, 11.0f, {});
    setUpLabel (lblMidi, 12.0f, "MIDI In/Out Activity  Indicators");
    setUpLabel (lblCPUUsageTitle, 12.0f, "CPU Usage");
    setUpLabel (lblCPUUsage, 12.0f, "CPU usage for audio processing");

    for (auto* label : { &lblMainTitle, &lblMainDb, &lblCPUUsageTitle, &lblCPUUsage })
    {
        label->setColour (juce::Label::backgroundColourId, labelBackground);
        label->setJustificationType (juce::Justification::centred);
    }

    lblMainTitle.setColour (juce::Label::textColourId, juce::Colours::grey);
    lblMainDb.setColour (juce::Label::textColourId, juce::Colours::grey);

    addAndMakeVisible (pnlMainVolume);
    // These two stay hidden: resized gives them bounds and copies those to the lights, which are
    // separate children of the panel.
    addChildComponent (pnlMidiIn);
    addChildComponent (pnlMidiOut);
    addAndMakeVisible (pnlMidiClock);

    leftPane = std::make_unique<LeftPane>();
    rightPane = std::make_unique<RightPane>();
    // The split works on panes owned by this panel. It is declared after them in the class, so it
    // is destroyed before them.
    split = std::make_unique<SplitComponent> (leftPane.get(), rightPane.get(), maximumLeftPaneWidth);
    songLine = std::make_unique<SongLine>();
    addAndMakeVisible (pnlMain);
    pnlMain.addAndMakeVisible (*split);
    addChildComponent (*songLine);

    auto& globals = Globals::getInstance();

    for (auto* light : { globals.getMidiClockIndicator(), globals.getMidiInIndicator(), globals.getMidiOutIndicator() })
        if (light != nullptr)
            addAndMakeVisible (light);

    if (auto* knob = globals.getMasterVolumeKnob())
        pnlMainVolume.addAndMakeVisible (knob);

    // setSize calls resized, which uses songLine and split without a null check, so both must
    // exist by now. The split position follows once there is a width to divide.
    setSize (1280, 1024);
    split->setSplitPosition (300);
    globals.getActionBroadcaster().addActionListener (this);
    // The panel has only just started to listen, so the name of a rackspace that is already
    // current is fetched directly.
    showRackspaceName();
    resized();
}

MainPanel::~MainPanel()
{
    // The timer calls back into this object, so it is stopped before anything is taken apart.
    messageTimer.stop();
    Globals::getInstance().getActionBroadcaster().removeActionListener (this);

    // The lights and the knob belong to Globals and outlive the panel.
    removeAllChildren();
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

//==============================================================================
void MainPanel::showFrontOrBackView (int view)
{
    // Leaving the setlist view may switch to the rackspace of the current song part, so it comes
    // before the tab is chosen. If that view is not showing, the call returns at once.
    showSetlistView (false);

    if (editMode)
        setEditMode (false);

    rightPane->setCurrentTabIndex (view, true);

    // Another tab, such as 2 for the log, belongs to neither button, so their lights stay as they
    // were.
    if (view == 0 || view == 1)
    {
        btnFront.setToggleState (view == 0, juce::dontSendNotification);
        btnBack.setToggleState (view == 1, juce::dontSendNotification);
    }
}

int MainPanel::getLeftPanePage() const
{
    return leftPane->getPage();
}

juce::Component& MainPanel::getLeftPaneComponent() const noexcept
{
    return *leftPane;
}

int MainPanel::getCurrentTab() const
{
    return rightPane->getCurrentTabIndex();
}

void MainPanel::setEditMode (bool shouldEdit)
{
    editMode = shouldEdit;
}

bool MainPanel::isSetlistViewShowing() const
{
    // The song line's own visible flag is the record of which view is on; there is no second
    // variable to keep in step.
    return songLine->isVisible();
}

void MainPanel::showSetlistView (bool show)
{
    // showFrontOrBackView calls this each time. Without the early return, every press of Front or
    // Back would switch the rackspace, broadcast and save the settings again.
    if (songLine->isVisible() == show)
        return;

    // This must precede resized, which reserves the song line's strip only if it is visible.
    songLine->setVisible (show);
    Globals::getInstance().setSetlistMode (show);
    btnSongView.setToggleState (show, juce::dontSendNotification);
    leftPane->showPage (show ? 2 : 0);
    resized();

    auto& broadcaster = Globals::getInstance().getActionBroadcaster();

    if (show)
    {
        btnFront.setToggleState (false, juce::dontSendNotification);
        btnBack.setToggleState (false, juce::dontSendNotification);

        // Selects the song's current part again, so that entering the view puts the song's own
        // choice into effect.
        if (auto* song = findActiveSong())
            song->selectPart (song->currentPart);

        broadcaster.sendActionMessage (MSG_SWITCH_TO_SETLIST_VIEW);
    }
    else
    {
        // On the way out, the rackspace and variation of the current part are made current, so the
        // rackspace view opens on what the song was using.
        if (auto* part = findActivePart())
            if (auto* show = RackSpaceManager::getInstance())
                show->switchToRackSpace (part->rackspace, part->variation, true);

        broadcaster.sendActionMessage (MSG_SWITCH_TO_RACKSPACE_VIEW);
    }

    auto& settings = AppSettings::getInstance();
    settings.userSettings->setValue ("songViewStart", show);
    settings.saveIfNeeded();

    // The lambda captures nothing and fetches the window and the command manager when it runs, so
    // it does not depend on this panel still existing.
    juce::MessageManager::callAsync ([]
    {
        if (auto* window = Globals::getInstance().getMainWindow())
            window->menuItemsChanged();

        if (auto* commands = Globals::getInstance().getCommandManager())
            commands->commandStatusChanged();
    });
}

//==============================================================================
void MainPanel::showMessage (const juce::String& text, bool immediately)
{
    if (! immediately)
    {
        messageQueue.add (text);

        // A running timer means a message is on show, and its callback will take the next one from
        // the queue.
        if (! messageTimer.isRunning())
            showNextMessage();

        return;
    }

    // With A on show and B, C waiting, an immediate X makes the queue X, B, C; X is then shown and
    // B, C remain. cancelAllAnimations ends A's fade, along with any other animation of the
    // desktop's shared animator.
    messageTimer.stop();
    messageQueue.insert (0, text);
    juce::Desktop::getInstance().getAnimator().cancelAllAnimations (true);
    showNextMessage();
}

void MainPanel::showNextMessage()
{
    // The name returns only when the queue has run dry, so it does not flash up between two
    // messages.
    if (messageQueue.isEmpty())
    {
        messageTimer.stop();
        lblRackspaceName.setVisible (true);
        return;
    }

    const auto text = messageQueue[0];
    messageQueue.remove (0);
    messagesShown.add (text);

    juce::Label message ("lblMessage", text);
    message.setFont (juce::Font (18.0f));
    message.setJustificationType (juce::Justification::centred);
    message.setEditable (false, false, false);
    message.setColour (juce::Label::textColourId, juce::Colours::whitesmoke);
    message.setColour (juce::Label::backgroundColourId, juce::Colours::darkgrey);
    message.setBounds (lblRackspaceName.getBounds());

    lblRackspaceName.setVisible (false);
    addAndMakeVisible (message);

    // The animator fades a picture of the label; the label itself goes at once.
    if (message.isShowing())
        juce::Desktop::getInstance().getAnimator().animateComponent (&message, message.getBounds(), 0.0f,
                                                                     messageMilliseconds, true, 1.0, 1.0);

    message.setVisible (false);
    removeChildComponent (&message);
    messageTimer.start (this, &MainPanel::messageTimerCallback, messageMilliseconds);
}

void MainPanel::messageTimerCallback (double)
{
    // Stopped first, so that showNextMessage either starts a fresh two seconds or leaves the timer
    // off.
    messageTimer.stop();
    showNextMessage();
}

//==============================================================================
void MainPanel::rebuildChannelStrips()
{
    // The bottom channel strips are not part of this panel yet.
}

void MainPanel::showRackspaceName()
{
    juce::String text;

    if (auto* show = RackSpaceManager::getInstance())
    {
        if (auto* rackSpace = show->getCurrentRackSpace (false))
        {
            // With a rackspace "Piano" and a variation "Bright" the label reads "Piano : Bright".
            // Without a current rackspace it is blank.
            const auto* variation = rackSpace->getVariations()[rackSpace->getCurrentVariation()];
            text = rackSpace->getName() + " : " + (variation != nullptr ? variation->name : juce::String());
        }
    }

    lblRackspaceName.setText (text, juce::dontSendNotification);
}

void MainPanel::actionListenerCallback (const juce::String& message)
{
    // The first group touches the name, the highlighted row and the page texts; the second touches
    // the song names and the song line.
    if (message == MSG_RACK_SPACE_CHANGED || message == MSG_PRESET_CHANGED || message == MSG_SHOW_GLOBAL_RACK_SPACE
         || message == MSG_VARIATION_SWITCHED || message == MSG_RACK_SPACE_SWITCHED)
    {
        showRackspaceName();
        leftPane->update();
        rightPane->repaint();
    }
    else if (message == MSG_SETLIST_CHANGED || message == MSG_SONG_OR_PART_SWITCHED || message == MSG_SONG_CHANGED)
    {
        leftPane->update();
        songLine->repaint();
    }
}

void MainPanel::buttonClicked (juce::Button* button)
{
    if (button == &btnFront)
        showFrontOrBackView (0);
    else if (button == &btnBack)
        showFrontOrBackView (1);
    else if (button == &btnSongView)
    {
        // Leaves edit mode and selects the Layout tab before the setlist view opens.
        // showSetlistView then switches off the Front light that this call turned on.
        showFrontOrBackView (0);
        showSetlistView (true);
    }
}

//==============================================================================
void MainPanel::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black);

    auto top = getLocalBounds().removeFromTop (topBarHeight);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff3a3f47), 0.0f, 0.0f,
                                             juce::Colour (0xff24272c), 0.0f, (float) topBarHeight, false));
    g.fillRect (top);
    g.setColour (juce::Colours::grey);
    g.drawRect (top.reduced (5), 1);

    reportStartupMilestone ("main-window");
}

void MainPanel::resized()
{
    const auto w = getWidth(), h = getHeight();

    btnFront.setBounds (16, 12, 52, 32);
    btnBack.setBounds (72, 12, 52, 32);
    btnSongView.setBounds (128, 12, 60, 32);
    // At a width of 1280 the name gets 726 pixels, from 200 to 926. Below 554 the sum would be
    // negative, so it is held at 0.
    lblRackspaceName.setBounds (200, 16, juce::jmax (0, w - 214 - 200 - 140), 24);

    auto right = w - 12;
    // right is captured by reference, so each subtraction below shifts what is placed after it. At
    // a width of 1280 it runs 1268, 1224, 1144, 1098; the knob ends at 1144 and the captions begin
    // at 1184, which leaves 40 pixels free.
    auto place = [&right] (juce::Component& c, int width, int y, int height)
    {
        c.setBounds (right - width, y, width, height);
    };

    // From the right edge: the lights above the CPU load, the captions, panic's place, the knob, the trim.
    place (pnlMidiClock, 16, 12, 4);
    place (pnlMidiIn, 16, 18, 2);
    place (pnlMidiOut, 16, 22, 2);
    place (lblCPUUsage, 40, 30, 14);
    right -= 44;
    place (lblMidi, 40, 12, 12);
    place (lblCPUUsageTitle, 40, 30, 14);
    right -= 80;
    place (pnlMainVolume, 42, 7, 42);
    right -= 46;
    place (lblMainTitle, 42, 10, 16);
    place (lblMainDb, 42, 28, 16);

    auto& globals = Globals::getInstance();

    // The lights are siblings of their placeholders and share their coordinates. The knob is a
    // child of pnlMainVolume, so it takes local bounds instead.
    if (auto* light = globals.getMidiClockIndicator())  light->setBounds (pnlMidiClock.getBounds());
    if (auto* light = globals.getMidiInIndicator())     light->setBounds (pnlMidiIn.getBounds());
    if (auto* light = globals.getMidiOutIndicator())    light->setBounds (pnlMidiOut.getBounds());
    if (auto* knob = globals.getMasterVolumeKnob())      knob->setBounds (pnlMainVolume.getLocalBounds());

    auto main = juce::Rectangle<int> (0, topBarHeight, w, juce::jmax (0, h - topBarHeight));

    // removeFromTop also shortens main, so the panes move down. At a height of 1024 they get 968
    // pixels, or 920 with the song line.
    if (songLine->isVisible())
        songLine->setBounds (main.removeFromTop (48));

    pnlMain.setBounds (main);
    split->setBounds (pnlMain.getLocalBounds());
}

} // namespace vux
