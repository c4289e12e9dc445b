#pragma once

#include "ui/common/ProgramServices.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace vux
{

class BaseRackSpaceTreeItem;
class RackSpace;
class RackSpaceManager;

/** The list of the show's rackspaces, in show order, each with its variations below it.

    In navigation mode (the rackspace navigator, the setlist panel) the current rackspace and
    variation are highlighted, choosing a row switches, rows are reordered by dragging,
    ".rackspace" files dropped on the tree are imported, and double-clicks open the property
    dialogs. In chooser mode (the quick rackspace selector) the user only picks a variation
    from a list that a name filter may narrow; nothing is switched.

    Rows hold indexes, never pointers: every read looks the rackspace up again, and the whole
    tree is rebuilt on "MSG_RACK_SPACE_CHANGED" and "MSG_PRESET_CHANGED". Message thread.
*/
class RackSpacesTreeView : public juce::TreeView,
                           public juce::ActionListener,
                           private juce::Timer
{
public:
    RackSpacesTreeView (const ProgramServices& services, bool chooserMode);
    ~RackSpacesTreeView() override;

    /** Rebuilds every row, keeping only rackspaces whose names contain the filter (ignoring
        case). The row of the current (chooser: first listed) rackspace is opened and the
        current (chooser: first) variation selected. */
    void refresh (const juce::String& filter = {});

    bool isChooserMode() const noexcept                 { return chooserMode; }

    /** The fraction of the last file drop's files handled so far (all dropped paths count). */
    double getImportProgress() const noexcept           { return importProgress; }

    /** The pause that lets windows repaint between imported files; tests replace it. By
        default the message loop runs for the time given. */
    static std::function<void (int milliseconds)> pause;
    static void pauseFor (int milliseconds);

    static constexpr int autoScrollIntervalMs = 100;
    static constexpr int insertLineThickness = 2;

    //==============================================================================
    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void actionListenerCallback (const juce::String& message) override;

    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;
    bool isInterestedInDragSource (const SourceDetails& details) override;
    void itemDragEnter (const SourceDetails& details) override;
    void itemDragMove (const SourceDetails& details) override;
    void itemDragExit (const SourceDetails& details) override;
    void itemDropped (const SourceDetails& details) override;

    /** The row an internal drag would drop onto; none outside a drag. */
    BaseRackSpaceTreeItem* getDropTarget() const noexcept { return dropTargetItem; }

    /** Moves the variation within its rackspace, keeping the current one current, and
        renumbers its program changes and song references. */
    static void moveVariation (RackSpaceManager& show, int rackSpaceIndex, int from, int to);

    /** Refuses a change when setlist mode is on and the active song is locked: the fading
        message over the tree and a broadcast that puts the highlights back. */
    bool refuseWhenLocked();

private:
    class RootItem;

    void timerCallback() override;
    bool updateDropTarget (const SourceDetails& details);
    bool acceptsDrops() const;

    const ProgramServices services;
    const bool chooserMode;
    std::unique_ptr<RootItem> rootItem;
    BaseRackSpaceTreeItem* dropTargetItem = nullptr;
    juce::Point<int> lastDragPosition;
    double importProgress = 0.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RackSpacesTreeView)
};

//==============================================================================
/** What both row kinds share: their rackspace, and the clicks that open the navigator's menu.
    A row reads the services of the tree that made it, which outlives it. */
class BaseRackSpaceTreeItem : public juce::TreeViewItem
{
public:
    BaseRackSpaceTreeItem (const ProgramServices& treeServices, int rackspaceIndexToUse)
        : services (treeServices), rackspaceIndex (rackspaceIndexToUse) {}

    const ProgramServices& services;
    const int rackspaceIndex;

    /** -1 for a rackspace row. */
    virtual int getVariationIndex() const noexcept = 0;

    bool mightContainSubItems() override                 { return true; }
    int getItemHeight() const override                   { return 24; }
    void itemClicked (const juce::MouseEvent& event) override;

protected:
    RackSpacesTreeView* getTree() const;

    /** The row's rackspace, or null once it has gone. */
    RackSpace* findRackSpace() const;

    /** Shown program numbers count from 0 or 1. */
    int programOffset() const;

    /** The text colour of the rows, faded by the opacity. */
    juce::Colour textColour (float opacity) const;

    /** The number's colour: faint when no device may send program changes. */
    juce::Colour numberColour (juce::Colour text) const;

    static void drawBank (juce::Graphics& g, int bank, juce::Colour colour, int width, int height, float rowFontHeight);
};

/** One row per listed rackspace. */
class RackSpaceTreeViewItem final : public BaseRackSpaceTreeItem
{
public:
    /** firstKey is the key of the rackspace's only explicit program change; numKeys counts them. */
    RackSpaceTreeViewItem (const ProgramServices& treeServices, int rackspaceIndexToUse, int numKeysToShow, int firstKeyToShow)
        : BaseRackSpaceTreeItem (treeServices, rackspaceIndexToUse), numKeys (numKeysToShow), firstKey (firstKeyToShow) {}

    static constexpr int numberColumnWidth = 30, bankColumnWidth = 20;

    int getVariationIndex() const noexcept override      { return -1; }
    juce::String getShownNumber() const;

    void paintItem (juce::Graphics& g, int width, int height) override;
    void itemDoubleClicked (const juce::MouseEvent& event) override;
    void itemSelectionChanged (bool isNowSelected) override;
    juce::var getDragSourceDescription() override        { return "RACKSPACE"; }

private:
    const int numKeys, firstKey;
};

/** One row per variation. */
class PresetTreeViewItem final : public BaseRackSpaceTreeItem
{
public:
    PresetTreeViewItem (const ProgramServices& treeServices, int rackspaceIndexToUse, int variationIndexToUse,
                        int programNumberToShow, int bankToShow)
        : BaseRackSpaceTreeItem (treeServices, rackspaceIndexToUse), variationIndex (variationIndexToUse),
          programNumber (programNumberToShow), bank (bankToShow) {}

    const int variationIndex, programNumber, bank;
    static constexpr int nameIndent = 40, bankColumnWidth = 20;

    int getVariationIndex() const noexcept override      { return variationIndex; }

    void paintItem (juce::Graphics& g, int width, int height) override;
    void itemDoubleClicked (const juce::MouseEvent& event) override;
    void itemSelectionChanged (bool isNowSelected) override;
    juce::var getDragSourceDescription() override        { return "PRESET"; }
};

} // namespace vux
