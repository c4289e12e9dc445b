/*
 * Shows the setlist chooser, the song tree and, below a header with the lock state, the rackspace
 * list, and runs the "More..." menu. Changes go to the shared setlists and show, and the display
 * follows the broadcast messages: a setlist change rebuilds the chooser, a song change or a switch
 * of song or part updates the lock display. resized lays the panel out from two switches, the
 * minimized rackspace list and the visible progress bar, so code that changes either has to bring
 * about a new layout. A static pointer to the panel lets other code ask for the chosen setlist.
 */
#include "ui/setlist/SetlistPanel.h"

#include "app/AppSettings.h"
#include "app/Globals.h"
#include "app/NotificationNames.h"
#include "document/RackSpaceManager.h"
#include "setlist/SetlistManager.h"
#include "setlist/SongRemoval.h"
#include "ui/browser/RackSpacesTreeView.h"
#include "ui/common/CommandIDs.h"
#include "ui/setlist/SetlistTreeView.h"
#include "ui/setlist/SetlistViewSupport.h"
#include "widgets/SimpleProgressBar.h"

namespace vux
{

namespace
{
// Results of the menu items handled here. The setlist rows count upwards from 6, so another fixed
// id has to stay below that. A command item hands back its command id as the result too, so
// command ids have to lie outside this range.
constexpr int removePermanentlyResult = 5;
constexpr int firstSetlistResult = 6;
const char* const rackspacesMinimizedKey = "setlistRackspacesMinimized";

// Turns null by itself when the panel is deleted. A panel built later takes the pointer over.
juce::Component::SafePointer<SetlistPanel> livePanel;

bool isDynamicLoadingOn (const AppSettings& settings)
{
    return settings.userSettings != nullptr && settings.userSettings->getBoolValue ("dynamicLoading", false);
}

/** A round 32 x 32 icon: a dark disc with the motif drawn over it. */
juce::Image drawIcon (const std::function<void (juce::Graphics&)>& motif)
{
    juce::Image image (juce::Image::ARGB, 32, 32, true);
    juce::Graphics g (image);
    g.setColour (juce::Colour (0xff3a3a3a));
    g.fillEllipse (1.0f, 1.0f, 30.0f, 30.0f);
    g.setColour (juce::Colour (0xff8a8a8a));
    g.drawEllipse (1.0f, 1.0f, 30.0f, 30.0f, 1.0f);
    motif (g);
    return image;
}

juce::Image drawMenuIcon()
{
    return drawIcon ([] (juce::Graphics& g)
    {
        g.setColour (juce::Colours::whitesmoke);

        for (int i = 0; i < 3; ++i)
            g.fillEllipse (8.0f + (float) i * 6.5f, 14.0f, 4.0f, 4.0f);
    });
}

juce::Image drawLockIcon()
{
    return drawIcon ([] (juce::Graphics& g)
    {
        g.setColour (juce::Colour (0xffd02020));
        // The shackle is drawn first and reaches down to y = 19; the body, starting at y = 14,
        // covers its lower end. The keyhole takes the colour of the disc, so it looks like an
        // opening.
        g.drawRoundedRectangle (11.0f, 7.0f, 10.0f, 12.0f, 5.0f, 2.5f);
        g.fillRoundedRectangle (8.0f, 14.0f, 16.0f, 12.0f, 2.0f);
        g.setColour (juce::Colour (0xff3a3a3a));
        g.fillEllipse (14.5f, 17.5f, 3.0f, 3.0f);
    });
}

void setUpImageButton (juce::Component& parent, juce::ImageButton& button, const juce::Image& image,
                       const juce::String& tooltip, juce::Colour idleOverlay, juce::Colour overOverlay)
{
    button.setTooltip (tooltip);
    // One image serves the three button states and the overlay colours tell them apart; a pressed
    // button shows the plain image. The image is scaled with the button, so the 32 pixel drawing
    // fits a 24 pixel button.
    button.setImages (false, true, true, image, 1.0f, idleOverlay, image, 1.0f, overOverlay,
                      image, 1.0f, juce::Colours::transparentBlack);
    parent.addAndMakeVisible (button);
}

void addCommandItem (const Globals& globals, juce::PopupMenu& menu, juce::CommandID command, const juce::String& text)
{
    // The command manager decides whether the item is enabled and carries out the command when it
    // is picked, so performMoreMenuResult has no branch for these items. Without a manager the
    // text still shows, greyed out.
    if (auto* commands = globals.getCommandManager())
        menu.addCommandItem (commands, command, text);
    else
        menu.addItem (juce::PopupMenu::Item (text).setEnabled (false));
}
} // namespace

// When set, this function answers getChosenSetlistItemId in place of the panel's chooser; it
// starts out empty.
std::function<int()> SetlistPanel::chosenItemId;

//==============================================================================
SetlistPanel::SetlistPanel (const ProgramServices& programServices)
    : services (programServices),
      backgroundImage (SetlistViewSupport::getBackgroundTexture())
{
    progressBar = std::make_unique<SimpleProgressBar> (juce::Colour (0xff006400), juce::Colour (0xff8b0000), juce::Colour (0xfff5f5f5));
    progressBar->setText ("|-O-|");
    progressBar->setProgress (1.0);
    progressBar->setTooltip ("Predictive loading status");
    addChildComponent (*progressBar);

    auto rackspaces = std::make_unique<RackSpacesTreeView> (services, false);
    rackspaces->refresh();
    pnlRackSpaces = std::move (rackspaces);
    addAndMakeVisible (*pnlRackSpaces);

    pnlSongs = std::make_unique<SetlistTreeView> (services);
    addAndMakeVisible (*pnlSongs);

    cbSetlists.setEditableText (false);
    cbSetlists.setJustificationType (juce::Justification::centredLeft);
    cbSetlists.setTextWhenNothingSelected ({});
    cbSetlists.setTextWhenNoChoicesAvailable ("(no choices)");
    cbSetlists.addListener (this);
    addAndMakeVisible (cbSetlists);

    SetlistViewSupport::setUpCaption (*this, lblSetlist, "Setlist:");
    lblSetlist.setJustificationType (juce::Justification::centredRight);

    SetlistViewSupport::setUpCaption (*this, lblLocked, "UNLOCKED");
    lblLocked.setJustificationType (juce::Justification::centred);
    lblLocked.setColour (juce::Label::backgroundColourId, juce::Colour (0x40d2691e));

    setUpImageButton (*this, btnMenu, drawMenuIcon(), "More...", juce::Colours::transparentBlack, juce::Colour (0x804682b4));
    setUpImageButton (*this, btnLock, drawLockIcon(),
                      "Lock/Unlock the current song to prevent/allow changes to rackspace associations.",
                      juce::Colour (0x90000000), juce::Colour (0x20ff0000));
    btnMenu.addListener (this);
    btnLock.addListener (this);

    btnShowHideRackspaces.setTooltip ("Show/Hide rackspace list");
    btnShowHideRackspaces.addListener (this);
    addAndMakeVisible (btnShowHideRackspaces);

    auto* settings = services.settings.userSettings;
    // Without settings the list starts expanded. The arrow is drawn from this value, so it has to
    // be read before installArrowShape runs.
    rackspacesMinimized = settings != nullptr && settings->getBoolValue (rackspacesMinimizedKey, false);
    installArrowShape();

    services.globals.getActionBroadcaster().addActionListener (this);
    updateSetlistChooser();
    // Passing false limits the call to the bar's visibility; progress reports reach the panel
    // after a later call with true.
    updateDynamicLoadingUI (false);
    livePanel = this;
    // Comes last because it triggers resized, which positions the two panels and the progress bar
    // through their pointers.
    setSize (600, 400);
}

SetlistPanel::~SetlistPanel()
{
    // An installed progress callback holds a safe pointer: it does nothing once the panel is gone.
    services.globals.getActionBroadcaster().removeActionListener (this);
    cbSetlists.removeListener (this);
    btnMenu.removeListener (this);
    btnLock.removeListener (this);
    btnShowHideRackspaces.removeListener (this);
}

//==============================================================================
int SetlistPanel::getChosenSetlistItemId()
{
    if (chosenItemId != nullptr)
        return chosenItemId();

    if (livePanel == nullptr)
        return 0;

    // The chooser follows the active setlist through a notification that may not have
    // arrived yet: bring it up to date before reading it.
    livePanel->updateSetlistChooser();
    return livePanel->cbSetlists.getSelectedId();
}

void SetlistPanel::updateDynamicLoadingUI (bool installCallback)
{
    const auto visible = isDynamicLoadingOn (services.settings);

    // The bar takes its height from the rackspace list, so a change of its visibility needs a new
    // layout.
    if (progressBar->isVisible() != visible)
    {
        progressBar->setVisible (visible);
        resized();
    }

    if (! installCallback)
        return;

    services.show.dynamicLoadingProgressCallback = [panel = juce::Component::SafePointer<SetlistPanel> (this)] (bool busy, double progress)
    {
        if (panel != nullptr)
            panel->showPredictiveLoadingProgress (busy, progress);
    };
}

void SetlistPanel::showPredictiveLoadingProgress (bool busy, double progress)
{
    // Once reports come in, the bar shows while loading is busy and hides when it is not, whatever
    // the dynamicLoading setting says.
    if (progressBar->isVisible() != busy)
    {
        progressBar->setVisible (busy);
        resized();
    }

    progressBar->setText (progress < 1.0 ? "Predicting..." : "|-O-|");
    // Values outside 0 to 1 are pulled to the nearer end: 1.2 shows as a full bar with the idle
    // text.
    progressBar->setProgress (juce::jlimit (0.0, 1.0, progress));
}

void SetlistPanel::updateSetlistChooser()
{
    // Cleared and refilled without notification, since comboBoxChanged would otherwise treat the
    // refill as the user's choice and select a setlist.
    cbSetlists.clear (juce::dontSendNotification);
    const auto& setlists = services.setlists;

    if (setlists.getNumSetlists() == 0)
        return;

    struct Entry { juce::String name; int id; };
    std::vector<Entry> entries;

    for (int i = 1; i < setlists.getNumSetlists(); ++i)
    {
        // The id is the setlist's index plus 1, because 0 means no selection in a combo box.
        // Sorting moves the names but not the ids: with Rock at index 1 and Jazz at 2, Jazz is
        // listed first with id 3, then Rock with id 2.
        Entry entry { setlists.getSetlist (i)->name, i + 1 };
        // upper_bound places an equal name after those already there, so setlists of the same name
        // keep their index order. The comparison is case-sensitive: "Zoo" comes before "abba".
        const auto place = std::upper_bound (entries.begin(), entries.end(), entry, [] (const Entry& a, const Entry& b)
        {
            return a.name.compare (b.name) < 0;
        });
        entries.insert (place, entry);
    }

    cbSetlists.addItem (setlists.getSetlist (0)->name, 1);

    for (const auto& entry : entries)
        cbSetlists.addItem (entry.name, entry.id);

    cbSetlists.setSelectedId (setlists.getActiveSetlistIndex() + 1, juce::dontSendNotification);
}

void SetlistPanel::comboBoxChanged (juce::ComboBox* box)
{
    // Undoes the shift made in updateSetlistChooser; an id of 0, an empty selection, is ignored.
    if (box == &cbSetlists && cbSetlists.getSelectedId() > 0)
        services.setlists.selectSetlist (cbSetlists.getSelectedId() - 1);
}

//==============================================================================
void SetlistPanel::actionListenerCallback (const juce::String& message)
{
    if (message == MSG_SETLIST_CHANGED)
        updateSetlistChooser();
    else if (message == MSG_SONG_OR_PART_SWITCHED || message == MSG_SONG_CHANGED)
        updateLockDisplay();
}

void SetlistPanel::updateLockDisplay()
{
    auto* song = SetlistViewSupport::getActiveSong (services.setlists);

    if (song == nullptr)
    {
        lblLocked.setText ({}, juce::dontSendNotification);
        lblLocked.setColour (juce::Label::backgroundColourId, juce::Colour (0xff000000));
        btnLock.setVisible (false);
        return;
    }

    lblLocked.setText (song->locked ? "Rackspaces locked" : "Rackspaces", juce::dontSendNotification);
    lblLocked.setColour (juce::Label::backgroundColourId, juce::Colour (song->locked ? 0x60d2691e : 0x30d2691e));
    btnLock.setToggleState (song->locked, juce::dontSendNotification);
    btnLock.setVisible (true);
}

void SetlistPanel::buttonClicked (juce::Button* button)
{
    if (button == &btnMenu)
    {
        showMoreMenu (&btnMenu);
    }
    else if (button == &btnLock)
    {
        if (auto* song = SetlistViewSupport::getActiveSong (services.setlists))
        {
            song->locked = ! song->locked;
            services.show.markChanged();
            // The lock display is not updated here directly: the message comes back through
            // actionListenerCallback, which calls updateLockDisplay, and other listeners can
            // follow the change as well.
            services.globals.getActionBroadcaster().sendActionMessage (MSG_SONG_CHANGED);
        }
    }
    else if (button == &btnShowHideRackspaces)
    {
        toggleRackspaceList();
    }
}

void SetlistPanel::toggleRackspaceList()
{
    rackspacesMinimized = ! rackspacesMinimized;
    installArrowShape();

    if (auto* settings = services.settings.userSettings)
    {
        settings->setValue (rackspacesMinimizedKey, rackspacesMinimized);
        settings->saveIfNeeded();
    }

    resized();
}

void SetlistPanel::installArrowShape()
{
    juce::Path triangle;
    // The triangle points right. A quarter turn clockwise makes it point down while the list is
    // shown, and a quarter turn the other way makes it point up when the list is minimized.
    // Turning about 0.5, 0.5 keeps it inside its unit square.
    triangle.addTriangle (0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.5f);
    const auto angle = juce::MathConstants<float>::halfPi * (rackspacesMinimized ? -1.0f : 1.0f);
    triangle.applyTransform (juce::AffineTransform::rotation (angle, 0.5f, 0.5f));
    btnShowHideRackspaces.setShape (triangle, false, true, false);
    btnShowHideRackspaces.repaint();
}

//==============================================================================
juce::PopupMenu SetlistPanel::createMoreMenu()
{
    const auto& setlists = services.setlists;
    auto* setlist = SetlistViewSupport::getActiveSetlist (setlists);
    auto* song = SetlistViewSupport::getActiveSong (setlists);
    const auto addCommand = [this] (juce::PopupMenu& m, juce::CommandID command, const juce::String& text)
    {
        addCommandItem (services.globals, m, command, text);
    };

    juce::PopupMenu menu;
    menu.addSectionHeader ("Setlists");
    addCommand (menu, CommandIDs::newSetlist, "Add new setlist");
    addCommand (menu, CommandIDs::removeSetlist, "Remove current setlist");
    addCommand (menu, CommandIDs::duplicateSetlist, "Duplicate current setlist");
    addCommand (menu, CommandIDs::renameSetlist, "Rename current setlist");
    addCommand (menu, CommandIDs::addSongsToSetlist, "Add songs to this setlist...");
    addCommand (menu, CommandIDs::exportSetlistSongs, "Export all setlist songs to a folder...");
    addCommand (menu, CommandIDs::createVuxFromSetlist, "Create vux from setlist...");
    menu.addSeparator();
    menu.addSectionHeader ("Songs");
    addCommand (menu, CommandIDs::findSong, "Find song...");
    addCommand (menu, CommandIDs::newSong, "Create new song");
    addCommand (menu, CommandIDs::duplicateSong, "Duplicate current song");
    addCommand (menu, CommandIDs::importSongs, "Import song(s)...");
    addCommand (menu, CommandIDs::exportCurrentSong, "Export current song...");
    addCommand (menu, CommandIDs::removeSong, "Remove selected song");
    menu.addItem (removePermanentlyResult, "Remove selected song permanently", song != nullptr);
    addCommand (menu, CommandIDs::lockSong, "Lock/Unlock selected song");
    addCommand (menu, CommandIDs::quickJump, "Quick jump to a rackspace/variation...");

    juce::PopupMenu targets;
    // Menu results index this table, so it is rebuilt together with the submenu; a leftover entry
    // would send the song to the wrong setlist.
    addToSetlistIndexes.clear();

    for (int i = 1; i < setlists.getNumSetlists(); ++i)
    {
        if (setlists.getSetlist (i) == setlist)
            continue;

        // The id is worked out before the index is appended, so the table's size is the position
        // the index is about to take. With four setlists and number 2 active, ids 6 and 7 stand
        // for setlists 1 and 3.
        targets.addItem (firstSetlistResult + addToSetlistIndexes.size(), setlists.getSetlist (i)->name);
        addToSetlistIndexes.add (i);
    }

    menu.addSubMenu ("Add this song to setlist", targets, targets.getNumItems() > 0 && song != nullptr);
    menu.addSeparator();
    addCommand (menu, CommandIDs::newSongPart, "Add new song part");
    addCommand (menu, CommandIDs::removeSongPart, "Remove active song part");
    addCommand (menu, CommandIDs::pushSongPartChanges, "Push song part changes to Rackspace");
    addCommand (menu, CommandIDs::bulkResetSongParts, "Bulk reset to new rackspace/variation...");
    return menu;
}

void SetlistPanel::showMoreMenu (juce::Button* attachTo)
{
    auto menu = createMoreMenu();
    auto options = attachTo != nullptr ? juce::PopupMenu::Options().withTargetComponent (attachTo)
                                       : juce::PopupMenu::Options().withMousePosition();
    // Blocks until the menu closes. A dismissed menu gives 0, which matches no branch of
    // performMoreMenuResult.
    const auto result = menu.showMenu (options);
    btnMenu.repaint();
    performMoreMenuResult (result);
}

void SetlistPanel::performMoreMenuResult (int result)
{
    // The menu ran the message loop: the song and the setlist are looked up again.
    auto* song = SetlistViewSupport::getActiveSong (services.setlists);
    auto& setlists = services.setlists;

    if (song == nullptr)
        return;

    if (result == removePermanentlyResult)
    {
        removeSongWithConfirmation (song, true);
    }
    else if (result >= firstSetlistResult && result - firstSetlistResult < addToSetlistIndexes.size())
    {
        const auto index = addToSetlistIndexes[result - firstSetlistResult];

        // The setlists may have changed while the menu was open, so the stored index is tested
        // against the current count; the lower bound keeps setlist 0 out.
        if (index > 0 && index < setlists.getNumSetlists())
            setlists.getSetlist (index)->addSong (song, false);
    }
}

//==============================================================================
void SetlistPanel::paint (juce::Graphics& g)
{
    SetlistViewSupport::fillWithTexture (g, backgroundImage);

    g.setColour (juce::Colour (0x39d2691e));
    g.fillRect (0, 4, getWidth(), 36);
}

void SetlistPanel::resized()
{
    const auto w = getWidth(), h = getHeight();
    const auto half = (int) ((float) h * 0.5f);

    lblSetlist.setBounds (8, 8, 56, 24);
    cbSetlists.setBounds (64, 8, w - 38 - 64, 24);
    btnMenu.setBounds (w - 31, 8, 24, 24);

    // These are the expanded positions. At a height of 400, half is 200: the songs run from y = 48
    // to 248, the header starts at 257 and the rackspace list gets the 111 pixels from 289 down.
    auto songsBounds = juce::Rectangle<int> (0, 48, w, half);
    auto headerY = half + 57;
    juce::Rectangle<int> listBounds;

    if (rackspacesMinimized)
    {
        // When minimized, the strip at the bottom is just high enough for the progress bar, or
        // empty without it. At a height of 400 and no bar, the header starts at y = 372 and the
        // songs end at 370.
        const auto listHeight = progressBar->isVisible() ? progressBarHeight : 0;
        listBounds = { 0, h - listHeight, w, listHeight };
        headerY = listBounds.getY() - 4 - 24;
        songsBounds.setBottom (headerY - 2);
    }
    else
    {
        listBounds = { 0, half + 89, w, juce::jmax (0, h - (half + 89)) };
    }

    lblLocked.setBounds (0, headerY, w, 24);
    btnLock.setBounds (w - 28, headerY, 24, 24);
    btnShowHideRackspaces.setBounds (4, headerY + 9, 16, 8);
    pnlSongs->setBounds (songsBounds);

    if (progressBar->isVisible())
    {
        // The bar is cut from the bottom of the list's area, so this has to happen before the list
        // gets its bounds. When minimized, the area is exactly as high as the bar and the list
        // ends up with a height of 0.
        listBounds.setHeight (juce::jmax (0, listBounds.getHeight() - progressBarHeight));
        progressBar->setBounds (listBounds.getX(), listBounds.getBottom(), listBounds.getWidth(), progressBarHeight);
    }

    pnlRackSpaces->setBounds (listBounds);
}

} // namespace vux
