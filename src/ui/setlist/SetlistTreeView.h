#pragma once

#include "ui/common/ProgramServices.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace vux
{

/** The active setlist as a two-level tree: a row per song, and under it a row per part, with
    the program numbers that select them. Selecting a song row makes that song active (not
    with Shift held), selecting a part row makes that part current; double-clicks open the
    property dialogs, a right-click the setlist panel's menu; rows are reordered by dragging
    and dropped ".vxsong" files are imported. In setlist mode the current part of an unlocked
    song follows the rackspace and variation switches made elsewhere.

    Rows hold indexes and look the song and part up again for every operation; every
    notification about songs and setlists rebuilds them. Message thread only. */
class SetlistTreeView : public juce::TreeView,
                        public juce::ActionListener,
                        private juce::Timer
{
public:
    explicit SetlistTreeView (const ProgramServices& services);
    ~SetlistTreeView() override;

    /** Recreates every row from the active setlist; optionally shows the last song. */
    void rebuild (bool scrollToEnd);

    /** Scrolls the selected part row and the rows around it into view. */
    void scrollToCurrentPart();

    /** Finds the row a drag from this tree would drop onto; true when there is one. */
    bool findDropTarget (const SourceDetails& details);

    /** One step of scrolling while a drag hovers near an edge; true when it scrolled. */
    bool autoScrollWhileDragging();

    juce::TreeViewItem* getDropTarget() const noexcept    { return dropTarget; }

    /** Imports dropped song files; tests answer it. */
    std::function<void (const juce::StringArray& paths)> importFiles;

    void paint (juce::Graphics& g) override;
    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;
    bool isInterestedInDragSource (const SourceDetails& details) override;
    void itemDragEnter (const SourceDetails& details) override;
    void itemDragMove (const SourceDetails& details) override;
    void itemDragExit (const SourceDetails& details) override;
    void itemDropped (const SourceDetails& details) override;
    void actionListenerCallback (const juce::String& message) override;

    static constexpr int autoScrollInterval = 100;
    static constexpr int dropIndicatorThickness = 2;

    class RootItem;

private:
    void timerCallback() override;
    void showCurrentPosition();
    void followSwitch();
    juce::TreeViewItem* findSongRow (int songIndex) const;

    const ProgramServices services;
    std::unique_ptr<RootItem> rootItem;
    juce::TreeViewItem* dropTarget = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SetlistTreeView)
};

} // namespace vux
