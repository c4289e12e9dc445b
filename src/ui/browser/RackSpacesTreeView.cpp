/*
 * Lists the show's rackspaces with their variations as a two-level tree and turns what the user
 * does to a row into a change of the show. refresh() deletes the rows and builds new ones, which
 * hold indexes and look their rackspace up when they need it. In normal mode selecting a row
 * switches, dragging reorders and dropped files are imported; action messages about changes lead
 * back to refresh(). In chooser mode selecting only moves the highlight, and double-clicking a
 * variation ends the parent's modal run. Setlist mode bars drops and property dialogs, and a
 * locked song also refuses switching.
 */
#include "ui/browser/RackSpacesTreeView.h"

#include "app/AppSettings.h"
#include "app/FadingMessage.h"
#include "app/Globals.h"
#include "app/ModifierKeyState.h"
#include "app/NotificationNames.h"
#include "document/RackSpaceManager.h"
#include "document/Preset.h"
#include "document/RackSpace.h"
#include "setlist/Setlist.h"
#include "setlist/SetlistManager.h"
#include "setlist/Song.h"
#include "ui/browser/RacksAndVariations.h"
#include "ui/common/ModalLoops.h"
#include "ui/common/ProgramNumbering.h"

#include <map>
#include <vector>

namespace vux
{

namespace
{
bool settingOn (const AppSettings& settings, const char* key)
{
    return settings.userSettings != nullptr && settings.userSettings->getBoolValue (key, false);
}

// Without an active setlist or an active song nothing counts as locked.
bool isActiveSongLocked (const SetlistManager& setlists)
{
    auto* setlist = setlists.getActiveSetlist();
    auto* song = setlist != nullptr ? setlist->getActiveSong() : nullptr;
    return song != nullptr && song->locked;
}

/** Each rackspace's explicit program changes, (variation, key) in key order. */
std::vector<std::vector<std::pair<int, int>>> programChangesByRackSpace (const RackSpaceManager& show)
{
    const auto numRackSpaces = show.getNumRackSpaces();
    std::vector<std::vector<std::pair<int, int>>> result ((size_t) juce::jmax (0, numRackSpaces));

    // Keys 5 and 9 aimed at variations 0 and 2 of rackspace 1 give entry 1 the list (0, 5), (2,
    // 9). Targets outside the show's range are dropped, since they would index past the vector.
    for (const auto& [key, target] : show.getProgramChanges().getAll())
        if (juce::isPositiveAndBelow (target.rackSpace, numRackSpaces))
            result[(size_t) target.rackSpace].emplace_back (target.variation, key);

    return result;
}

void fillEdgeBars (juce::Graphics& g, juce::Colour colour, int width, int height)
{
    g.setColour (colour);
    g.fillRect (0, 0, 4, height);
    g.fillRect (width - 4, 0, 4, height);
}
} // namespace

// Shared by all trees. When set, it replaces the message-loop wait that pauseFor() makes before a
// file is imported.
std::function<void (int)> RackSpacesTreeView::pause;

void RackSpacesTreeView::pauseFor (int milliseconds)
{
    if (pause != nullptr)
        pause (milliseconds);
    else
        commands::runMessageLoop (milliseconds);
}

//==============================================================================
class RackSpacesTreeView::RootItem final : public juce::TreeViewItem
{
public:
    bool mightContainSubItems() override { return true; }
};

RackSpacesTreeView::RackSpacesTreeView (const ProgramServices& programServices, bool isChooser)
    : juce::TreeView ("Rack Spaces Tree"), services (programServices), chooserMode (isChooser)
{
    getViewport()->setScrollBarThickness (6);
    // The tree's own selection colour is made invisible because the rows paint their highlight
    // themselves.
    setColour (juce::TreeView::selectedItemBackgroundColourId, juce::Colour (0x00000000));
    setMultiSelectEnabled (false);
    setRootItemVisible (false);
    setDefaultOpenness (false);
    // Without these buttons and with rows closed by default, a rackspace opens through refresh()
    // or through the selection code in chooser mode.
    setOpenCloseButtonsVisible (false);

    // The view keeps only a plain pointer to its root, so this member owns it. No rows exist until
    // refresh() is called.
    rootItem = std::make_unique<RootItem>();
    setRootItem (rootItem.get());
    services.globals.getActionBroadcaster().addActionListener (this);
}

RackSpacesTreeView::~RackSpacesTreeView()
{
    // Listening stops first, so no message can start a refresh during the teardown. The root is
    // detached before it is destroyed, as the view would otherwise keep a dangling pointer.
    services.globals.getActionBroadcaster().removeActionListener (this);
    stopTimer();
    dropTargetItem = nullptr;
    setRootItem (nullptr);
    rootItem.reset();
}

//==============================================================================
void RackSpacesTreeView::refresh (const juce::String& filter)
{
    const auto& show = services.show;
    const auto viewPosition = getViewport()->getViewPosition();
    // No row has the index -2, so when nothing was selected before, the new selection counts as
    // changed and is scrolled into view.
    int oldRackSpace = -2, oldVariation = -2;

    if (auto* old = dynamic_cast<BaseRackSpaceTreeItem*> (getSelectedItem (0)))
    {
        oldRackSpace = old->rackspaceIndex;
        oldVariation = old->getVariationIndex();
    }

    // The drop target points at one of the rows about to be deleted.
    dropTargetItem = nullptr;
    rootItem->clearSubItems();

    const auto activeIndex = show.getActiveIndex();
    const auto keys = programChangesByRackSpace (show);
    juce::TreeViewItem* toSelect = nullptr;

    for (int i = 0; i < show.getNumRackSpaces(); ++i)
    {
        auto* rackSpace = show.getRackSpace (i);

        // Rows keep the rackspace's index in the show, not their place in the list: a filter
        // matching only rackspaces 2 and 5 gives the rows 0 and 1, which still act on 2 and 5.
        if (rackSpace == nullptr || (filter.isNotEmpty() && ! rackSpace->getName().containsIgnoreCase (filter)))
            continue;

        static const std::vector<std::pair<int, int>> none;
        const auto& own = (size_t) i < keys.size() ? keys[(size_t) i] : none;
        // The row gets the number of explicit keys and the first of them, or -1 without any;
        // getShownNumber() chooses its text from these.
        auto ownedRow = std::make_unique<RackSpaceTreeViewItem> (services, i, (int) own.size(), own.empty() ? -1 : own.front().second);
        auto* row = ownedRow.get();
        // Chooser mode opens the first listed row, normal mode the active rackspace. This must be
        // worked out before the row is added, as the root would then no longer be empty.
        const auto shown = chooserMode ? rootItem->getNumSubItems() == 0 : i == activeIndex;
        rootItem->addSubItem (ownedRow.release());   // the root owns its rows

        const auto& variations = rackSpace->getVariations();

        for (int j = 0; j < variations.size(); ++j)
        {
            int key = -1;

            // A variation with several keys shows the first one in key order.
            for (const auto& [variation, variationKey] : own)
                if (variation == j)
                {
                    key = variationKey;
                    break;
                }

            // A program of -1 tells the row to paint no number.
            auto ownedVariationRow = std::make_unique<PresetTreeViewItem> (services, i, j, key >= 0 ? ProgramNumbering::programOf (key) : -1,
                                                                           key >= 0 ? (ProgramNumbering::bankOf (key) & 0xffff) : 0);
            auto* variationRow = ownedVariationRow.get();
            row->addSubItem (ownedVariationRow.release());

            if (shown && (chooserMode ? j == 0 : j == rackSpace->getCurrentVariation()))
                toSelect = variationRow;
        }

        if (shown)
        {
            row->setOpen (true);

            // Reached when the rackspace has no variations or its current index matches none of
            // them; the rackspace row is then selected itself.
            if (toSelect == nullptr)
                toSelect = row;
        }
    }

    // The selection here mirrors the show instead of changing it, so the rows are not notified and
    // no switching code runs.
    if (toSelect != nullptr)
        toSelect->setSelected (true, true, juce::dontSendNotification);

    rootItem->treeHasChanged();
    // Deleting and rebuilding the rows can move the view. The old position is put back, and only a
    // selection that differs from the former one scrolls further.
    getViewport()->setViewPosition (viewPosition);

    if (auto* selected = dynamic_cast<BaseRackSpaceTreeItem*> (getSelectedItem (0)))
    {
        if (selected->rackspaceIndex != oldRackSpace || selected->getVariationIndex() != oldVariation)
        {
            auto* parent = selected->getParentItem();

            if (parent != nullptr && parent != rootItem.get())
            {
                // The order matters: the rackspace row, then its last variation, then the selected
                // row. Where the group is taller than the view, the last call wins and the
                // selected row is visible.
                scrollToKeepItemVisible (parent);

                if (auto* last = parent->getSubItem (parent->getNumSubItems() - 1))
                    scrollToKeepItemVisible (last);
            }
            else
            {
                getViewport()->setViewPosition (0, 0);
            }

            scrollToKeepItemVisible (selected);
        }
    }

    repaint();
}

//==============================================================================
void RackSpacesTreeView::paint (juce::Graphics& g)
{
    g.fillAll (findColour (juce::TreeView::backgroundColourId));

    if (rootItem->getNumSubItems() == 0)
    {
        g.setColour (juce::Colour (0xff808080));
        g.setFont (13.0f);
        g.drawText ("No Rack Spaces", 0, 0, getWidth(), getHeight() / 2, juce::Justification::centred, true);
    }
}

void RackSpacesTreeView::paintOverChildren (juce::Graphics& g)
{
    auto* selected = getSelectedItem (0);

    // No line is drawn over the dragged row itself, where a drop would move nothing.
    if (dropTargetItem == nullptr || dropTargetItem == selected || ! isShowing())
        return;

    const auto area = dropTargetItem->getItemPosition (true)
                          .translated (getViewport()->getX(), getViewport()->getY())
                          .translated (-getViewport()->getViewPositionX(), -getViewport()->getViewPositionY());
    // A variation dragged up from 4 to 1 takes place 1, in front of the target, so the line goes
    // to the target's top edge. Dragged down from 1 to 4 it ends behind the target, so the line
    // goes to the bottom edge.
    const auto movesUp = selected != nullptr && selected->getItemPosition (true).getY() > dropTargetItem->getItemPosition (true).getY();

    g.setColour (juce::Colour (0xfff5f5f5).withAlpha ((juce::uint8) 0xbf));
    g.fillRect (area.getX(), movesUp ? area.getY() + 2 : area.getBottom() - 2, area.getWidth(), insertLineThickness);
}

void RackSpacesTreeView::actionListenerCallback (const juce::String& message)
{
    // A changed load state needs no new rows, because the colour of the edge bars is read from the
    // rackspace at each paint.
    if (message == MSG_RACK_SPACE_CHANGED || message == MSG_PRESET_CHANGED)
        refresh();
    else if (message == MSG_RACKSPACE_LOAD_STATE_CHANGED)
        repaint();
}

// Returns true when the switch must not happen. Row handlers call it just before switching, after
// they have ruled out selections that change nothing.
bool RackSpacesTreeView::refuseWhenLocked()
{
    if (! services.globals.isSetlistMode() || ! isActiveSongLocked (services.setlists))
        return false;

    showFadingMessage ("RACKSPACE SELECTION\nLOCKED", *this, juce::Colour (0xffff0000).withAlpha ((juce::uint8) 0x7f),
                       juce::Colours::white, 1500);
    services.globals.getActionBroadcaster().sendActionMessage (MSG_RACK_SPACE_SWITCHED);
    // The row the user chose must not keep the highlight until the broadcast arrives.
    juce::Component::SafePointer<RackSpacesTreeView> safe (this);
    // This is called from inside a row's itemSelectionChanged(), and refresh() deletes the rows,
    // so it has to wait until that call is over. The safe pointer covers a tree destroyed in the
    // meantime.
    juce::MessageManager::callAsync ([safe] { if (safe != nullptr) safe->refresh(); });
    return true;
}

//==============================================================================
bool RackSpacesTreeView::acceptsDrops() const
{
    // Asked while something is dragged over the tree and again at the drop, since the mode may
    // change in between.
    return ! chooserMode && ! services.globals.isSetlistMode();
}

bool RackSpacesTreeView::isInterestedInFileDrag (const juce::StringArray& files)
{
    if (! acceptsDrops())
        return false;

    // One suitable file is enough to accept the drag; filesDropped() skips the others.
    for (const auto& path : files)
        if (path.endsWith (".rackspace") && juce::File (path).existsAsFile())
            return true;

    return false;
}

void RackSpacesTreeView::filesDropped (const juce::StringArray& files, int, int)
{
    if (! acceptsDrops())
        return;

    // The progress bar keeps a reference to this value, so it is a member that outlives the
    // window.
    importProgress = 0.0;
    std::unique_ptr<juce::AlertWindow> window (getLookAndFeel().createAlertWindow ("Importing...", {}, {}, {}, {},
                                                                                  juce::MessageBoxIconType::NoIcon, 0, nullptr));
    window->setAlwaysOnTop (true);
    window->addProgressBarComponent (importProgress);
    window->setVisible (true);

    // A copy of its own, because the pauses below run the message loop while the caller's list is
    // only borrowed.
    const juce::StringArray paths (files);

    for (const auto& path : paths)
    {
        const juce::File file (path);

        if (! path.endsWith (".rackspace") || ! file.existsAsFile())
            continue;

        window->setMessage ("Importing " + file.getFileName());
        // The step is a share of all dropped paths: with four of them each import adds 0.25.
        importProgress += 1.0 / paths.size();
        // Gives the window time to paint the new message and bar before the import occupies the
        // message thread.
        pauseFor (100);
        services.show.importRackSpace (path);

        // The settle after each rackspace the show takes in, as after each one a show load reads.
        commands::runMessageLoop (services.show.settleMillisecondsPerRackSpace);
    }

    window.reset();
}

bool RackSpacesTreeView::updateDropTarget (const SourceDetails& details)
{
    dropTargetItem = nullptr;

    // Only drags that start in this tree or in one of its children count; rows of another tree
    // would carry indexes of their own.
    if (! acceptsDrops() || details.sourceComponent.get() == nullptr
        || ! (details.sourceComponent.get() == this || isParentOf (details.sourceComponent.get())))
        return false;

    lastDragPosition = details.localPosition;
    // The dragged row is taken to be the selected one; the drag's description only tells which
    // kind of row it is.
    auto* selected = dynamic_cast<BaseRackSpaceTreeItem*> (getSelectedItem (0));
    auto* under = dynamic_cast<BaseRackSpaceTreeItem*> (getItemAt (details.localPosition.y));
    const auto description = details.description.toString();

    if (under != nullptr && selected != nullptr)
    {
        // Rackspaces land on rackspaces, and variations on variations of the same rackspace. A
        // negative variation index marks a rackspace row.
        if (description == "RACKSPACE" && under->getVariationIndex() < 0 && selected->getVariationIndex() < 0)
            dropTargetItem = under;
        else if (description == "PRESET" && under->getVariationIndex() >= 0 && selected->getVariationIndex() >= 0
                 && under->rackspaceIndex == selected->rackspaceIndex)
            dropTargetItem = under;
    }

    // Each drag move restarts the countdown, so timerCallback() fires once the pointer has rested
    // for the interval. It stops by itself when there is no target.
    startTimer (autoScrollIntervalMs);
    return dropTargetItem != nullptr;
}

bool RackSpacesTreeView::isInterestedInDragSource (const SourceDetails& details)
{
    const auto interested = updateDropTarget (details);
    repaint();
    return interested;
}

void RackSpacesTreeView::itemDragEnter (const SourceDetails&)
{
    repaint();
}

void RackSpacesTreeView::itemDragMove (const SourceDetails& details)
{
    updateDropTarget (details);
    repaint();
}

void RackSpacesTreeView::itemDragExit (const SourceDetails&)
{
    dropTargetItem = nullptr;
    repaint();
}

void RackSpacesTreeView::itemDropped (const SourceDetails& details)
{
    auto* selected = dynamic_cast<BaseRackSpaceTreeItem*> (getSelectedItem (0));
    // updateDropTarget() overwrites the member, so the row last marked is kept here for
    // comparison.
    auto* target = dropTargetItem;
    dropTargetItem = nullptr;

    // The drop counts only if a fresh lookup at the drop position finds the row that was marked
    // before; otherwise nothing moves.
    if (acceptsDrops() && target != nullptr && selected != nullptr && updateDropTarget (details) && dropTargetItem == target)
    {
        // The indexes are copied out before the show is touched, because a refresh deletes both
        // rows. They are rackspace indexes for a rackspace row and variation indexes for a
        // variation row.
        const auto from = selected->getVariationIndex() < 0 ? selected->rackspaceIndex : selected->getVariationIndex();
        const auto to = target->getVariationIndex() < 0 ? target->rackspaceIndex : target->getVariationIndex();
        const auto rackSpace = selected->rackspaceIndex;
        const auto isRackSpaceRow = selected->getVariationIndex() < 0;
        dropTargetItem = nullptr;

        if (isRackSpaceRow)
            services.show.moveRackSpace (from, to, false);
        else
            moveVariation (services.show, rackSpace, from, to);

        refresh();
    }

    dropTargetItem = nullptr;
    repaint();
}

// Reorders the list while the same variation stays current. Equal or out-of-range indexes leave
// everything as it was.
void RackSpacesTreeView::moveVariation (RackSpaceManager& show, int rackSpaceIndex, int from, int to)
{
    auto* rackSpace = show.getRackSpace (rackSpaceIndex);

    if (rackSpace == nullptr)
        return;

    auto& variations = rackSpace->getVariations();

    if (from == to || ! juce::isPositiveAndBelow (from, variations.size()) || ! juce::isPositiveAndBelow (to, variations.size()))
        return;

    // Remembered by pointer because the move changes indexes: with C current in A B C D, moving 0
    // to 3 gives B C D A, and the current index goes from 2 to 1.
    const auto* current = variations[rackSpace->getCurrentVariation()];
    variations.move (from, to);

    if (current != nullptr)
        rackSpace->setCurrentVariation (variations.indexOf (current));

    // The show is told last, when the list and the current index agree again.
    show.moveVariation (rackSpace, from, to);
}

void RackSpacesTreeView::timerCallback()
{
    // Runs once per start and starts again only after a scroll, so a pointer held still at an edge
    // moves the view on by a row per interval.
    stopTimer();

    if (dropTargetItem == nullptr)
        return;

    const auto pointer = getMouseXYRelative();
    const auto rowHeight = dropTargetItem->getItemHeight();
    auto* under = getItemAt (pointer.y);

    if (under == nullptr)
        return;

    const auto row = under->getRowNumberInTree();
    juce::TreeViewItem* toShow = nullptr;

    // The top and bottom row heights of the tree are the scroll zones. With rows of 20 in a height
    // of 300, a y below 20 brings in the row before the one under the pointer, and a y above 280
    // the row after it.
    if (pointer.y < rowHeight)
        toShow = getItemOnRow (row - 1);
    else if (pointer.y > getHeight() - rowHeight)
        toShow = getItemOnRow (row + 1);

    if (toShow != nullptr)
    {
        scrollToKeepItemVisible (toShow);
        startTimer (autoScrollIntervalMs);
    }
}

//==============================================================================
RackSpacesTreeView* BaseRackSpaceTreeItem::getTree() const
{
    // Null when the row sits in no such view; the handlers then do nothing.
    return dynamic_cast<RackSpacesTreeView*> (getOwnerView());
}

RackSpace* BaseRackSpaceTreeItem::findRackSpace() const
{
    return services.show.getRackSpace (rackspaceIndex);
}

int BaseRackSpaceTreeItem::programOffset() const
{
    return settingOn (services.settings, "zeroBasedPC") ? 0 : 1;
}

juce::Colour BaseRackSpaceTreeItem::textColour (float opacity) const
{
    // A row outside a view has no colours to ask for and falls back to white.
    const auto base = getOwnerView() != nullptr ? getOwnerView()->findColour (juce::ListBox::textColourId)
                                                : juce::Colours::white;
    // Opacity scales the alpha the colour already has: 255 at 0.6 becomes 153.
    const auto alpha = juce::jmin (255, juce::roundToInt (base.getAlpha() * opacity));
    return base.withAlpha ((juce::uint8) alpha);
}

juce::Colour BaseRackSpaceTreeItem::numberColour (juce::Colour text) const
{
    auto& globals = services.globals;
    // With no device allowed to send program changes, the numbers have no effect and are faded to
    // an alpha of 51.
    const auto acceptsNone = ! globals.isAcceptingAnyPCMessages() && globals.getAllowedPCDevices().isEmpty();
    return acceptsNone ? text.withAlpha ((juce::uint8) 0x33) : text;
}

void BaseRackSpaceTreeItem::drawBank (juce::Graphics& g, int bankNumber, juce::Colour colour, int width, int height,
                                      float rowFontHeight)
{
    g.setColour (colour);
    // Numbers from 1000 up get smaller type to fit the narrow column: in a row 24 high the font is
    // 7.2 instead of 12.
    g.setFont ((float) height * (bankNumber < 1000 ? 0.5f : 0.3f));
    g.drawText (juce::String (bankNumber), width - RackSpaceTreeViewItem::bankColumnWidth, 0,
                RackSpaceTreeViewItem::bankColumnWidth, height, juce::Justification::topRight, true);
    // Gives the row its font back for the text that follows. The colour is not restored, so
    // callers set it again.
    g.setFont (rowFontHeight);
}

void BaseRackSpaceTreeItem::itemClicked (const juce::MouseEvent& event)
{
    if (! event.mods.isPopupMenu() || services.globals.isSetlistMode())
        return;

    // A chooser has no menu, and a tree outside the navigator has nobody to show one.
    if (auto* tree = getTree(); tree != nullptr && ! tree->isChooserMode())
        if (auto* navigator = tree->findParentComponentOfClass<RacksAndVariations>())
            navigator->showMoreMenu (nullptr);
}

//==============================================================================
juce::String RackSpaceTreeViewItem::getShownNumber() const
{
    // Several explicit numbers have no single value to show. With one key its program is shown,
    // with none the rackspace's own index: with offset 1, index 3 without keys reads "4", and a
    // single key for program 10 reads "11".
    if (numKeys > 1)
        return "*";

    return juce::String ((numKeys == 1 ? ProgramNumbering::programOf (firstKey) : rackspaceIndex) + programOffset());
}

void RackSpaceTreeViewItem::paintItem (juce::Graphics& g, int width, int height)
{
    auto* rackSpace = findRackSpace();
    auto* tree = getTree();

    if (rackSpace == nullptr || tree == nullptr)
        return;

    bool highlighted = false;

    if (! tree->isChooserMode())
        highlighted = services.show.getActiveIndex() == rackspaceIndex;
    else
        for (int i = 0; i < getNumSubItems(); ++i)
            highlighted = highlighted || getSubItem (i)->isSelected();

    float opacity = 1.0f, fontHeight = 0.75f * (float) height;
    const juce::Colour darkGreen (0xff006400);

    if (highlighted)
    {
        g.fillAll (darkGreen.withAlpha ((juce::uint8) 0x59));
        fillEdgeBars (g, darkGreen, width, height);
    }
    else
    {
        opacity = 0.6f;
        fontHeight = 0.64f * (float) height;

        // Load states are marked only with dynamic loading on, and only on rows without the
        // highlight, whose own bars use the same place. Any state besides the two named is yellow.
        if (settingOn (services.settings, "dynamicLoading"))
        {
            const auto state = rackSpace->getLoadingState();
            const auto bars = state == RackSpace::loaded ? juce::Colour (0xff8fbc8f)
                            : state == RackSpace::placeholdersWaiting ? juce::Colour (0xff8b0000)
                                                                      : juce::Colour (0xffffff00);
            fillEdgeBars (g, bars.withAlpha ((juce::uint8) 0x59), width, height);
        }
    }

    g.setColour (juce::Colour (0xff3c3c3c));
    g.fillRect (0, 0, width, 2);

    const auto text = textColour (opacity);
    g.setFont (fontHeight);

    // A bank is shown only next to a single number; several keys may lie in different banks.
    if (numKeys == 1 && ProgramNumbering::bankOf (firstKey) != 0)
        drawBank (g, ProgramNumbering::bankOf (firstKey) & 0xffff, text, width, height, fontHeight);

    // Set after drawBank(), which leaves its own colour in the context.
    g.setColour (numberColour (text));
    g.drawText (getShownNumber(), 0, 0, numberColumnWidth, height, juce::Justification::centredRight, true);

    g.setColour (text);
    g.drawText (rackSpace->getName(), numberColumnWidth + 4, 0, width - numberColumnWidth, height,
                juce::Justification::centredLeft, true);
}

void RackSpaceTreeViewItem::itemDoubleClicked (const juce::MouseEvent&)
{
    auto* tree = getTree();

    if (tree == nullptr || tree->isChooserMode() || services.globals.isSetlistMode())
        return;

    if (auto* navigator = tree->findParentComponentOfClass<RacksAndVariations>())
        if (auto* rackSpace = findRackSpace())
            RacksAndVariations::showRackspaceProperties (services, rackSpace, navigator);
}

void RackSpaceTreeViewItem::itemSelectionChanged (bool isNowSelected)
{
    auto* tree = getTree();

    if (tree == nullptr)
        return;

    if (tree->isChooserMode())
    {
        // Hands the selection on to the first variation, with a notification so that its handler
        // opens this rackspace.
        if (isNowSelected && getNumSubItems() > 0)
            getSubItem (0)->setSelected (true, true, juce::sendNotification);

        repaintItem();
        return;
    }

    auto& show = services.show;

    // Shift lets a row be selected without switching. The check for the active index keeps a click
    // on the active rackspace from switching to it again.
    if (! isNowSelected || isShiftKeyDown() || findRackSpace() == nullptr || show.getActiveIndex() == rackspaceIndex)
        return;

    if (tree->refuseWhenLocked())
        return;

    show.switchToRackSpace (rackspaceIndex, -1, true);
}

//==============================================================================
void PresetTreeViewItem::paintItem (juce::Graphics& g, int width, int height)
{
    auto* rackSpace = findRackSpace();
    auto* tree = getTree();

    if (rackSpace == nullptr || tree == nullptr)
        return;

    // Both conditions are needed: each rackspace has a current variation, but only the active
    // rackspace's one is in use.
    const auto highlighted = tree->isChooserMode() ? isSelected()
                                                   : services.show.getActiveIndex() == rackspaceIndex
                                                         && rackSpace->getCurrentVariation() == variationIndex;
    float opacity = 1.0f;

    if (highlighted)
    {
        g.fillAll (juce::Colour (0xff808080).withAlpha ((juce::uint8) 0xbf));
        fillEdgeBars (g, juce::Colour (0xff808080).withAlpha ((juce::uint8) 0x59), width, height);
    }
    else
    {
        g.fillAll (juce::Colours::white.withAlpha ((juce::uint8) 0x19));
        opacity = 0.6f;
    }

    const auto fontHeight = 0.7f * (float) height;
    const auto faded = textColour (opacity);
    // Moves a channel towards white by dividing its distance from 255 by 1.4: 0 becomes 73, and
    // 255 stays.
    const auto brighten = [] (juce::uint8 c) { return (juce::uint8) (255 - (int) ((255 - c) / 1.4)); };
    const juce::Colour text (brighten (faded.getRed()), brighten (faded.getGreen()), brighten (faded.getBlue()), faded.getAlpha());
    g.setFont (fontHeight);

    if (programNumber >= 0)
    {
        const auto number = numberColour (text);
        g.setColour (number);
        g.drawText (juce::String (programNumber + programOffset()), 0, 0, nameIndent - 10, height,
                    juce::Justification::centredRight, true);

        if (bank > 0)
            drawBank (g, bank, number, width, height, fontHeight);
    }

    // The list may have changed since the rows were built; a variation that is gone is painted
    // without a name until the next refresh.
    const auto* variation = rackSpace->getVariations()[variationIndex];
    g.setColour (text);
    g.drawText (variation != nullptr ? variation->name : juce::String(), nameIndent, 0, width - nameIndent, height,
                juce::Justification::centredLeft, true);
}

void PresetTreeViewItem::itemDoubleClicked (const juce::MouseEvent&)
{
    auto* tree = getTree();

    if (tree == nullptr)
        return;

    if (tree->isChooserMode())
    {
        // The chooser is the tree's direct parent and runs modally itself; 1 is the result its OK
        // button gives.
        if (auto* parent = tree->getParentComponent())
            parent->exitModalState (1);

        return;
    }

    if (services.globals.isSetlistMode())
        return;

    if (auto* navigator = tree->findParentComponentOfClass<RacksAndVariations>())
        RacksAndVariations::showVariationProperties (services, navigator, rackspaceIndex, variationIndex);
}

void PresetTreeViewItem::itemSelectionChanged (bool isNowSelected)
{
    auto* tree = getTree();

    if (tree == nullptr)
        return;

    if (tree->isChooserMode())
    {
        if (auto* parent = getParentItem())
        {
            // Keeps just the chosen rackspace open. Between two variations of one rackspace, the
            // old row's deselection closes it and the new row's selection opens it again.
            parent->setOpen (isNowSelected);
            parent->repaintItem();
        }

        repaintItem();
        return;
    }

    auto* rackSpace = findRackSpace();

    // Deselection is ignored, and so is the variation that is already current, so selecting it
    // again does not reload it.
    if (! isNowSelected || rackSpace == nullptr || rackSpace->getCurrentVariation() == variationIndex)
        return;

    // A song's lock matters only in setlist mode, so outside it the variation is selected without
    // asking.
    if (! services.globals.isSetlistMode())
    {
        rackSpace->selectVariation (variationIndex, true, false);
        return;
    }

    if (tree->refuseWhenLocked())
        return;

    rackSpace->selectVariation (variationIndex, false, false);
}

} // namespace vux
