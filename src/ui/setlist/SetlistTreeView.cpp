/*
 * Shows the songs of the active setlist as tree rows, each with its parts as child rows, and lets
 * the user select, reorder and edit them. Rows hold only indexes and look their song up at each
 * use, so a change in the order of songs or parts needs a rebuild. Broadcast messages lead to a
 * rebuild, a move of the selection, a repaint, or a write of the current rackspace into the
 * current part. A selection made by the user goes on to the setlist model, while one made by the
 * tree is silent. Drops change the model first and then rebuild the rows.
 */
#include "ui/setlist/SetlistTreeView.h"

#include "app/AppSettings.h"
#include "app/Globals.h"
#include "app/ModifierKeyState.h"
#include "app/NotificationNames.h"
#include "document/RackSpaceManager.h"
#include "document/RackSpace.h"
#include "setlist/SetlistManager.h"
#include "setlist/SongFileExchange.h"
#include "ui/setlist/SetlistPanel.h"
#include "ui/setlist/SetlistViewSupport.h"
#include "ui/setlist/SongPartPropertiesDialog.h"
#include "ui/setlist/SongPropertiesDialog.h"

namespace vux
{

namespace
{
const juce::Colour activeColour (0xff7e4319);
// Each row type hands out one of these two strings when a drag starts, and findDropTarget()
// compares them to tell a song drag from a part drag.
const char* const songDescription = "SONG";
const char* const partDescription = "SONGPART";

/** Program changes cannot arrive at all: no input takes them. */
bool areProgramChangesImpossible (Globals& globals)
{
    // Both conditions must hold: a single allowed device is enough to keep the numbers at full
    // strength.
    return ! globals.isAcceptingAnyPCMessages() && globals.getAllowedPCDevices().isEmpty();
}

juce::String programText (const AppSettings& settings, int program)
{
    // Programs are kept from 0, so 4 reads "5" unless the settings ask for zero-based numbers.
    return juce::String (program + (SetlistViewSupport::isZeroBasedPC (settings) ? 0 : 1));
}

void drawBank (juce::Graphics& g, int bank, int width, int height)
{
    // The caller goes on drawing text in its own font, so that font is put back at the end. Banks
    // from 1000 up get the smaller size to fit the 20 pixel column: in a 24 pixel row that is 7.2
    // instead of 12.
    const auto font = g.getCurrentFont();
    g.setFont ((float) height * (bank >= 1000 ? 0.3f : 0.5f));
    g.drawText (juce::String (bank), width - 20, 0, 20, height, juce::Justification::topRight, true);
    g.setFont (font);
}

juce::Colour dimmed (Globals& globals, juce::Colour colour)
{
    // Alpha 0x33 is 20 percent. Callers use this for the program number only, so names stay
    // readable.
    return areProgramChangesImpossible (globals) ? colour.withAlpha ((juce::uint8) 0x33) : colour;
}

/** Runs the action after the current event, for the song still at the index, so that the
    modal step never runs inside a row that a rebuild deletes. The services live as long as
    the program. */
void postForSong (const ProgramServices& services, int songIndex, std::function<void (Song&)> action)
{
    // The index is only good now, so it is turned into the song's uid before the wait.
    auto* setlist = SetlistViewSupport::getActiveSetlist (services.setlists);
    auto* song = setlist != nullptr ? setlist->getSong (songIndex) : nullptr;

    if (song == nullptr)
        return;

    // The callback owns copies of the services, uid and action, so it needs nothing from the row
    // that posted it. If the uid is no longer found, the action is dropped.
    juce::MessageManager::callAsync ([services, uid = song->uid, action = std::move (action)]
    {
        if (auto* found = SetlistViewSupport::findSongByUid (services.setlists, uid))
            action (*found);
    });
}
} // namespace

//==============================================================================
class SetlistTreeView::RootItem final : public juce::TreeViewItem
{
public:
    bool mightContainSubItems() override { return true; }
};

/** What song and part rows share: the song they stand for and the popup click. */
class BaseSetlistTreeItem : public juce::TreeViewItem
{
public:
    // The index is fixed for the life of the row. After songs move, rebuild() makes new rows
    // instead of renumbering these.
    BaseSetlistTreeItem (const ProgramServices& treeServices, int index) : services (treeServices), songIndex (index) {}

    Setlist* findSetlist() const
    {
        return SetlistViewSupport::getActiveSetlist (services.setlists);
    }

    Song* findSong() const
    {
        auto* setlist = findSetlist();
        return setlist != nullptr ? setlist->getSong (songIndex) : nullptr;
    }

    bool isActiveSong() const
    {
        auto* setlist = findSetlist();
        // The last test covers an activeSong value that equals the index but has no song behind
        // it.
        return setlist != nullptr && setlist->activeSong == songIndex && findSong() != nullptr;
    }

    void itemClicked (const juce::MouseEvent& e) override
    {
        if (! (e.mods.isPopupMenu() || e.mods.isCtrlDown()) || ! services.globals.isSetlistMode())
            return;

        // The menu opens after the click has been handled, because its commands can lead to a
        // rebuild that deletes this row. The callback therefore keeps the tree instead of the row,
        // and the safe pointer turns null if the tree goes first.
        juce::MessageManager::callAsync ([tree = juce::Component::SafePointer<juce::Component> (getOwnerView())]
        {
            if (tree != nullptr)
                if (auto* panel = tree->findParentComponentOfClass<SetlistPanel>())
                    panel->showMoreMenu (nullptr);
        });
    }

    int getItemHeight() const override  { return 24; }
    bool mightContainSubItems() override { return true; }

    const ProgramServices& services;   ///< the tree's, which outlives its rows
    const int songIndex;
};

// A top-level row. Its position below the root equals its songIndex, which findSongRow() relies
// on.
class SongTreeViewItem final : public BaseSetlistTreeItem
{
public:
    using BaseSetlistTreeItem::BaseSetlistTreeItem;

    juce::var getDragSourceDescription() override { return songDescription; }

    void paintItem (juce::Graphics& g, int width, int height) override
    {
        auto* song = findSong();
        auto* setlist = findSetlist();

        if (song == nullptr || setlist == nullptr)
            return;

        const auto active = isActiveSong();

        if (active)
        {
            // Alpha 0x59 is about 35 percent, a light wash of the colour that the two solid 4
            // pixel bars at the edges repeat in full.
            g.setColour (activeColour.withAlpha ((juce::uint8) 0x59));
            g.fillRect (0, 0, width, height);
            g.setColour (activeColour);
            g.fillRect (0, 0, 4, height);
            g.fillRect (width - 4, 0, 4, height);
        }

        // In a 24 pixel row the active song is drawn at 18 and the others at about 15.4.
        g.setFont ((float) height * (active ? 0.75f : 0.64f));
        g.setColour (juce::Colour (0xff3c3c3c));
        g.fillRect (0, 0, width, 2);

        const auto text = SetlistViewSupport::getListTextColour (*getOwnerView(), active ? 1.0f : 0.6f);
        g.setColour (text);

        // Without program entries the row shows its position: index 2 reads "3", or "2" when
        // numbers are zero-based. A single entry replaces that with its program, and several
        // entries give "*", as no one number stands for them.
        auto number = juce::String (songIndex + (SetlistViewSupport::isZeroBasedPC (services.settings) ? 0 : 1));
        const auto entries = setlist->partPrograms.find (songIndex);

        if (entries != setlist->partPrograms.end() && ! entries->second.empty())
        {
            if (entries->second.size() == 1)
            {
                // The low 8 bits of the key are the program and the rest is the bank. Key 0x0205
                // gives bank 2 and program 5, shown as "6" with the bank in the top right corner.
                // Bank 0 is not drawn.
                const auto key = Setlist::entryKey (entries->second.front());
                number = programText (services.settings, key & 0xff);

                if ((key >> 8) != 0)
                    drawBank (g, key >> 8, width, height);
            }
            else
            {
                number = "*";
            }
        }

        // Only the number is dimmed; the name goes back to the normal text colour.
        g.setColour (dimmed (services.globals, text));
        g.drawText (number, 0, 0, numberWidth, height, juce::Justification::centredRight, true);
        g.setColour (text);
        g.drawText (song->songName, numberWidth + 4, 0, width - numberWidth, height, juce::Justification::centredLeft, true);
    }

    // Reached through user selection, since the tree selects with dontSendNotification.
    // Deselection is ignored, Shift leaves the playing song as it is, and a click on the song that
    // is already active does not select it again in the model.
    void itemSelectionChanged (bool isNowSelected) override
    {
        auto* setlist = findSetlist();

        if (! isNowSelected || isShiftKeyDown() || setlist == nullptr || findSong() == nullptr
             || setlist->activeSong == songIndex)
            return;

        setlist->selectSong (songIndex, 0);
    }

    // Replaces the default of opening or closing the row, so only the tree itself decides which
    // song is open. The lambda copies the services because the row may be gone when it runs.
    void itemDoubleClicked (const juce::MouseEvent&) override
    {
        postForSong (services, songIndex, [services = services] (Song& song) { SongPropertiesDialog::show (services, song); });
    }

    static constexpr int numberWidth = 50;
};

class SongPartTreeViewItem final : public BaseSetlistTreeItem
{
public:
    // A negative key means no program: programNumber becomes -1 and bankNumber 0. Key 259 is split
    // into bank 1 and program 3. Both are fixed here, so a changed program shows only after a
    // rebuild.
    SongPartTreeViewItem (const ProgramServices& treeServices, int song, int part, int key)
        : BaseSetlistTreeItem (treeServices, song), partIndex (part),
          programNumber (key >= 0 ? key & 0xff : -1),
          bankNumber (key >= 0 ? key >> 8 : 0)
    {
    }

    juce::var getDragSourceDescription() override { return partDescription; }

    SongPart* findPart() const
    {
        auto* song = findSong();
        return song != nullptr ? song->parts[partIndex] : nullptr;
    }

    void paintItem (juce::Graphics& g, int width, int height) override
    {
        auto* part = findPart();

        if (part == nullptr)
            return;

        // Every song has a current part, so the song must be the active one as well before its
        // part is highlighted.
        const auto current = isActiveSong() && findSong()->currentPart == partIndex;

        if (current)
        {
            g.setColour (activeColour.withAlpha ((juce::uint8) 0xbf));
            g.fillRect (0, 0, width, height);
            g.setColour (juce::Colour (0xff808080).withAlpha ((juce::uint8) 0x59));
            g.fillRect (0, 0, 4, height);
            g.fillRect (width - 4, 0, 4, height);
        }
        else
        {
            g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x19));
            g.fillRect (0, 0, width, height);
        }

        g.setFont ((float) height * 0.7f);
        const auto base = SetlistViewSupport::getListTextColour (*getOwnerView(), current ? 1.0f : 0.6f);
        // Moves each colour channel two sevenths of the way to white: 150 becomes 255 - 105 * 5 /
        // 7 = 180, and 255 stays 255. Alpha is passed on unchanged.
        const auto lighten = [] (juce::uint8 c) { return (juce::uint8) (255 - (255 - c) * 5 / 7); };
        const auto text = juce::Colour (lighten (base.getRed()), lighten (base.getGreen()), lighten (base.getBlue()), base.getAlpha());

        // Program 0 is valid, so only negative values mean there is nothing to draw.
        if (programNumber >= 0)
        {
            g.setColour (dimmed (services.globals, text));
            g.drawText (programText (services.settings, programNumber), 0, 0, nameIndent - 10, height, juce::Justification::centredRight, true);

            if (bankNumber > 0)
                drawBank (g, bankNumber, width, height);
        }

        g.setColour (text);
        g.drawText (part->songPartName, nameIndent, 0, width - nameIndent, height, juce::Justification::centredLeft, true);
    }

    void itemSelectionChanged (bool isNowSelected) override
    {
        if (! isNowSelected)
            return;

        // Song and part are looked up again, as the model may have changed since the row was made.
        // A part that is already current is not selected a second time.
        if (auto* song = findSong(); song != nullptr && findPart() != nullptr && song->currentPart != partIndex)
            song->selectPart (partIndex);
    }

    void itemDoubleClicked (const juce::MouseEvent&) override
    {
        // The part is read from currentPart when the callback runs; the row's own partIndex is not
        // carried along.
        postForSong (services, songIndex, [services = services] (Song& song)
        {
            SongPartPropertiesDialog::show (services, song.parts[song.currentPart]);
        });
    }

    const int partIndex, programNumber, bankNumber;
    static constexpr int nameIndent = 40;
};

//==============================================================================
SetlistTreeView::SetlistTreeView (const ProgramServices& programServices)
    : services (programServices),
      rootItem (std::make_unique<RootItem>())
{
    setName ("Setlist Tree");
    getViewport()->setScrollBarThickness (6);
    // The rows paint their own highlight, so the tree's selection background is made invisible.
    setColour (juce::TreeView::selectedItemBackgroundColourId, juce::Colours::transparentBlack);
    setRootItem (rootItem.get());
    setRootItemVisible (false);
    setOpenCloseButtonsVisible (false);
    setDefaultOpenness (false);
    // With single selection, getSelectedItem (0) is the whole selection, and the drag code takes
    // it as the dragged row.
    setMultiSelectEnabled (false);
    // A replaceable function, so the import can be swapped or cleared; filesDropped() checks it
    // for null.
    importFiles = [] (const juce::StringArray& paths) { SongFileExchange().importSongFileList (paths); };
    services.globals.getActionBroadcaster().addActionListener (this);
    rebuild (false);
}

SetlistTreeView::~SetlistTreeView()
{
    services.globals.getActionBroadcaster().removeActionListener (this);
    stopTimer();
    // The tree view does not own its root. It has to let go here, because the rootItem member is
    // destroyed before the base class destructor runs.
    setRootItem (nullptr);
}

// Deletes and recreates all rows, so no row pointer taken before the call may be used after it.
// With scrollToEnd the view moves to the last song; otherwise the old scroll offset is restored.
void SetlistTreeView::rebuild (bool scrollToEnd)
{
    const auto scrollY = getViewport()->getViewPositionY();
    const auto hadSelection = getNumSelectedItems() > 0;

    rootItem->clearSubItems();
    // Pointed at one of the rows just deleted.
    dropTarget = nullptr;

    if (auto* setlist = SetlistViewSupport::getActiveSetlist (services.setlists))
    {
        for (int i = 0; i < setlist->getNumSongs(); ++i)
        {
            auto ownedRow = std::make_unique<SongTreeViewItem> (services, i);
            auto* songRow = ownedRow.get();
            rootItem->addSubItem (ownedRow.release()); // the root owns its rows

            if (i == setlist->activeSong)
            {
                // Done once the row is in the tree, so that the other rows can be deselected.
                // Without dontSendNotification this would call itemSelectionChanged() and go back
                // into the model.
                songRow->setSelected (true, true, juce::dontSendNotification);
                songRow->setOpen (true);
            }

            auto* song = setlist->getSong (i);

            for (int j = 0; j < song->parts.size(); ++j)
                songRow->addSubItem (std::make_unique<SongPartTreeViewItem> (services, i, j, setlist->getPartProgram (i, j)).release());
        }
    }

    if (scrollToEnd)
    {
        // With no songs the index is -1, getSubItem() returns null and nothing scrolls.
        if (auto* last = rootItem->getSubItem (rootItem->getNumSubItems() - 1))
            scrollToKeepItemVisible (last);

        return;
    }

    getViewport()->setViewPosition (getViewport()->getViewPositionX(), scrollY);

    if (hadSelection || getNumSelectedItems() > 0)
        scrollToCurrentPart();
}

// Brings the selected part and as much as possible of its surroundings into view. It does nothing
// unless a part row is selected.
void SetlistTreeView::scrollToCurrentPart()
{
    auto* part = dynamic_cast<SongPartTreeViewItem*> (getSelectedItem (0));

    if (part == nullptr)
        return;

    auto* songRow = part->getParentItem();

    // The order goes from least to most important, since a later scroll can push out what an
    // earlier one showed: the next song, this song, its last part, then the part itself. After the
    // last song there is no next row.
    if (auto* next = rootItem->getSubItem (songRow->getIndexInParent() + 1))
        scrollToKeepItemVisible (next);

    scrollToKeepItemVisible (songRow);
    scrollToKeepItemVisible (songRow->getSubItem (songRow->getNumSubItems() - 1));
    scrollToKeepItemVisible (part);
}

juce::TreeViewItem* SetlistTreeView::findSongRow (int songIndex) const
{
    return rootItem->getSubItem (songIndex);
}

// Follows a switch of song or part without a rebuild: the rows stay, and only selection, openness
// and scroll position change.
void SetlistTreeView::showCurrentPosition()
{
    auto* setlist = SetlistViewSupport::getActiveSetlist (services.setlists);
    auto* songRow = setlist != nullptr ? findSongRow (setlist->activeSong) : nullptr;

    if (songRow == nullptr || setlist->getActiveSong() == nullptr)
        return;

    // Leaves the active song as the only open one.
    for (int i = 0; i < rootItem->getNumSubItems(); ++i)
        rootItem->getSubItem (i)->setOpen (rootItem->getSubItem (i) == songRow);

    if (getSelectedItem (0) != songRow)
    {
        songRow->setSelected (true, true, juce::dontSendNotification);
        scrollToKeepItemVisible (songRow);
    }

    // Selecting the part takes the selection from the song row. A song without a row for its
    // current part keeps the song row selected.
    if (auto* partRow = songRow->getSubItem (setlist->getActiveSong()->currentPart))
    {
        partRow->setSelected (true, true, juce::dontSendNotification);
        scrollToKeepItemVisible (partRow);
    }

    scrollToCurrentPart();
}

// Stores the rackspace and variation now showing in the current part, so the part follows what the
// user switches to. A locked song, a running import or a mode other than setlist mode keeps the
// part unchanged.
void SetlistTreeView::followSwitch()
{
    auto* song = SetlistViewSupport::getActiveSong (services.setlists);

    if (! services.globals.isSetlistMode() || services.setlists.isImporting() || song == nullptr || song->locked)
        return;

    auto* part = song->parts[song->currentPart];
    auto* rackSpace = services.show.getCurrentRackSpace (false);

    if (part != nullptr && rackSpace != nullptr)
        part->setRackspaceAndVariation (services.show.indexOfRackSpace (rackSpace), rackSpace->getCurrentVariation(), false);
}

void SetlistTreeView::actionListenerCallback (const juce::String& message)
{
    // Changes to the songs need new rows, while a switch only moves the selection within the
    // existing ones. A changed load state only needs the rows painted again.
    if (message == MSG_SONG_CHANGED || message == MSG_SONG_PART_CHANGED || message == MSG_SETLIST_CHANGED)
        rebuild (false);
    else if (message == MSG_SCROLL_SETLIST_DOWN)
        rebuild (true);
    else if (message == MSG_SONG_OR_PART_SWITCHED)
        showCurrentPosition();
    else if (message == MSG_RACKSPACE_LOAD_STATE_CHANGED)
        repaint();
    else if (message == MSG_RACK_SPACE_SWITCHED || message == MSG_VARIATION_SWITCHED)
        followSwitch();
}

//==============================================================================
void SetlistTreeView::paint (juce::Graphics& g)
{
    g.fillAll (findColour (juce::TreeView::backgroundColourId));

    auto* selected = getSelectedItem (0);

    if (rootItem->getNumSubItems() > 0 && dropTarget != nullptr && selected != nullptr && selected != dropTarget)
    {
        // Positions are relative to the visible tree, so the line follows scrolling. It marks the
        // edge the dragged row would pass: for a target from 48 to 72, a row coming from below
        // gives 50 and one from above gives 70.
        const auto target = dropTarget->getItemPosition (true);
        const auto draggedBelow = selected->getItemPosition (true).getY() > dropTarget->getItemPosition (true).getY();
        const auto y = draggedBelow ? target.getY() + 2 : target.getBottom() - 2;
        g.setColour (juce::Colour (0xfff5f5f5).withAlpha ((juce::uint8) 0xbf));
        g.fillRect (0, y, getWidth(), dropIndicatorThickness);
    }

    if (rootItem->getNumSubItems() == 0)
    {
        g.setColour (juce::Colour (0xff808080));
        g.setFont (13.0f);
        g.drawText ("No Songs", 0, 0, getWidth(), getHeight() / 2, juce::Justification::centred, true);
    }
}

bool SetlistTreeView::isInterestedInFileDrag (const juce::StringArray& files)
{
    // One existing song file is enough to accept the drag. filesDropped() then hands over the
    // whole list, including paths that did not match.
    for (const auto& path : files)
        if (path.endsWith (".vxsong") && juce::File (path).existsAsFile())
            return true;

    return false;
}

void SetlistTreeView::filesDropped (const juce::StringArray& files, int, int)
{
    if (isInterestedInFileDrag (files) && importFiles != nullptr)
        importFiles (files);
}

// Sets dropTarget to the row under the mouse, or to null if the drag may not end there. Only drags
// from this tree count: a song goes onto a song, a part onto a part of the same song.
bool SetlistTreeView::findDropTarget (const SourceDetails& details)
{
    dropTarget = nullptr;

    if (details.sourceComponent.get() != this)
        return false;

    // This is null below the last row. The casts then fail too, so the row is not used.
    auto* row = getItemAt (details.localPosition.getY());
    auto* selected = getSelectedItem (0);

    if (details.description == songDescription && dynamic_cast<SongTreeViewItem*> (row) != nullptr)
        dropTarget = row;
    else if (details.description == partDescription && dynamic_cast<SongPartTreeViewItem*> (row) != nullptr
              && selected != nullptr && row->getParentItem() == selected->getParentItem())
        dropTarget = row;

    // Started even without a target; each drag move restarts the wait, and timerCallback() decides
    // whether there is anything to scroll.
    startTimer (autoScrollInterval);
    return dropTarget != nullptr;
}

bool SetlistTreeView::isInterestedInDragSource (const SourceDetails& details)
{
    // The answer depends on the row under the mouse, so it can change in the course of one drag.
    const auto found = findDropTarget (details);
    repaint();
    return found;
}

void SetlistTreeView::itemDragEnter (const SourceDetails&)
{
    repaint();
}

void SetlistTreeView::itemDragMove (const SourceDetails& details)
{
    findDropTarget (details);
    repaint();
}

void SetlistTreeView::itemDragExit (const SourceDetails&)
{
    // A timer still waiting then finds no target and is not started again.
    dropTarget = nullptr;
    repaint();
}

void SetlistTreeView::itemDropped (const SourceDetails& details)
{
    auto* setlist = SetlistViewSupport::getActiveSetlist (services.setlists);
    auto* selected = getSelectedItem (0);
    // The target is worked out again from the drop position rather than taken from the last move.
    findDropTarget (details);

    if (details.sourceComponent.get() == this && setlist != nullptr && selected != nullptr && dropTarget != nullptr)
    {
        auto* draggedSong = dynamic_cast<SongTreeViewItem*> (selected);
        auto* targetSong = dynamic_cast<SongTreeViewItem*> (dropTarget);
        auto* draggedPart = dynamic_cast<SongPartTreeViewItem*> (selected);
        auto* targetPart = dynamic_cast<SongPartTreeViewItem*> (dropTarget);

        if (draggedSong != nullptr && targetSong != nullptr)
        {
            // The rebuild deletes both rows, so the indexes are read from them before it and
            // neither pointer is used afterwards. It also gives the moved songs rows with their
            // new indexes.
            setlist->moveSong (draggedSong->songIndex, targetSong->songIndex, false);
            rebuild (false);
        }
        else if (draggedPart != nullptr && targetPart != nullptr && draggedPart->songIndex == targetPart->songIndex)
        {
            if (auto* song = setlist->getSong (draggedPart->songIndex))
                song->movePart (draggedPart->partIndex, targetPart->partIndex);

            rebuild (false);
        }
    }

    dropTarget = nullptr;
    // findDropTarget() above may have started the timer again, so it is stopped last.
    stopTimer();
    repaint();
}

// Works as a one-shot timer that starts again only after a scroll. That keeps the list moving
// while the mouse rests near an edge and sends no drag moves.
void SetlistTreeView::timerCallback()
{
    stopTimer();

    if (autoScrollWhileDragging())
        startTimer (autoScrollInterval);
}

// Scrolls by one row when the mouse is less than a row height from the top or bottom, or outside.
// Returns true if it asked for a scroll. In a tree 300 pixels high with 24 pixel rows, y from 24
// to 276 does nothing.
bool SetlistTreeView::autoScrollWhileDragging()
{
    if (dropTarget == nullptr)
        return false;

    const auto rowHeight = dropTarget->getItemHeight();
    const auto mouse = getMouseXYRelative();

    if (mouse.y >= rowHeight && mouse.y <= getHeight() - rowHeight)
        return false;

    auto* row = getItemAt (mouse.y);

    if (row == nullptr)
        return false;

    // The neighbour towards the near edge: with the mouse at y = 10 over row 5, row 4 is brought
    // into view. Beyond the last row there is no neighbour and scrolling ends.
    const auto rowNumber = row->getRowNumberInTree() + (mouse.y < rowHeight ? -1 : 1);
    auto* neighbour = getItemOnRow (rowNumber);

    if (neighbour == nullptr)
        return false;

    scrollToKeepItemVisible (neighbour);
    return true;
}

} // namespace vux
