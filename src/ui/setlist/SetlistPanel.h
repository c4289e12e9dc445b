#pragma once

#include "ui/common/ProgramServices.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace vux
{

class SetlistTreeView;
class SimpleProgressBar;

/** The setlist view of the left pane: the chooser of the setlist to play, the "More..." menu
    of setlist and song commands, the song tree, the header of the rackspace list with the
    song lock, and the rackspace list with the predictive-loading bar below it. It reads and
    changes the songs only through the setlist model, on the services it is handed. Message
    thread only. */
class SetlistPanel : public juce::Component,
                     public juce::ActionListener,
                     public juce::DragAndDropContainer,
                     private juce::ComboBox::Listener,
                     private juce::Button::Listener
{
public:
    explicit SetlistPanel (const ProgramServices& services);
    ~SetlistPanel() override;

    /** Shows the progress bar when "dynamicLoading" is on; with installCallback the panel
        becomes the one that predictive loading reports to. */
    void updateDynamicLoadingUI (bool installCallback);

    /** Refills the chooser: the master list first, then the other setlists by name. Ids are
        setlist index + 1. */
    void updateSetlistChooser();

    /** Runs the setlist and song menu below the button, or at the mouse without one. */
    void showMoreMenu (juce::Button* attachTo);

    /** The menu as showMoreMenu() shows it, and what its own entries do with a result. The
        setlists of "Add this song to setlist" are remembered by index. */
    juce::PopupMenu createMoreMenu();
    void performMoreMenuResult (int result);

    /** What predictive loading reports. */
    void showPredictiveLoadingProgress (bool busy, double progress);

    /** The id chosen in the live panel's chooser (setlist index + 1); `chosenItemId` answers
        in its place where set. 0 without a panel. */
    static int getChosenSetlistItemId();
    static std::function<int()> chosenItemId;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void actionListenerCallback (const juce::String& message) override;

    bool isRackspaceListMinimized() const noexcept { return rackspacesMinimized; }

    static constexpr int progressBarHeight = 24;

    std::unique_ptr<SimpleProgressBar> progressBar;
    std::unique_ptr<juce::Component> pnlRackSpaces;
    std::unique_ptr<SetlistTreeView> pnlSongs;
    juce::ComboBox cbSetlists;
    juce::Label lblSetlist, lblLocked;
    juce::ImageButton btnMenu, btnLock;
    juce::ShapeButton btnShowHideRackspaces { "btnShowHideRackspaces", juce::Colour (0x7ff5f5f5), juce::Colour (0x7ff5f5f5),
                                              juce::Colour (0x7ff5f5f5) };

private:
    void comboBoxChanged (juce::ComboBox* box) override;
    void buttonClicked (juce::Button* button) override;
    void updateLockDisplay();
    void toggleRackspaceList();
    void installArrowShape();

    const ProgramServices services;
    juce::Image backgroundImage;
    bool rackspacesMinimized = false;
    juce::Array<int> addToSetlistIndexes;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SetlistPanel)
};

} // namespace vux
