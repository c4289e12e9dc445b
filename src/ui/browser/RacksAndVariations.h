#pragma once

#include "ui/common/ProgramServices.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace vux
{

class RackSpace;
class RackSpacesTreeView;
class SimpleProgressBar;

/** The rackspace navigator: the first page of the left pane. Under a "Rackspaces" header
    with a "New rackspace" and a "More..." button it shows the rackspace tree in navigation
    mode and, while predictive loading is on, a thin bar that reports it.

    It also owns what the main window's commands and the tree's rows ask for: the navigator
    menu, removing the current rackspace or variation after a question, the property
    dialogs, and writing the current rackspace back into the saved show or restoring it from
    there. All of it acts on the services it is handed. Message thread.
*/
class RacksAndVariations : public juce::Component,
                           public juce::DragAndDropContainer,
                           public juce::ActionListener,
                           public juce::Button::Listener
{
public:
    explicit RacksAndVariations (const ProgramServices& services);
    ~RacksAndVariations() override;

    /** The menu, attached to the button, or at the mouse without one. */
    void showMoreMenu (juce::Button* button);

    /** The navigator menu as it is shown: the main window's commands and the items handled
        here, the revert and save items enabled only with a current rackspace. */
    static juce::PopupMenu createMenu (const ProgramServices& services, bool hasCurrentRackSpace);

    /** The "Rackspace Properties" dialog for the rackspace; nothing for none. "MSG_RACK_SPACE_CHANGED"
        follows when it was applied. */
    static void showRackspaceProperties (const ProgramServices& services, RackSpace* rackSpace,
                                         juce::Component* centreOn = nullptr);

    /** Asks, then removes the active rackspace or its current variation. */
    static void removeCurrentRackspace (const ProgramServices& services);
    static void removeCurrentVariation (const ProgramServices& services);

    /** The "Variation Properties" dialog; nothing for a negative rackspace index. */
    static void showVariationProperties (const ProgramServices& services, juce::Component* centreOn,
                                         int rackSpaceIndex, int variationIndex);

    /** Restores the current rackspace from the show's own saved file, after a question. */
    static void revertCurrentRackspace (const ProgramServices& services);

    /** Replaces the current rackspace's element in the show's own saved file. */
    static void saveCurrentRackspaceToFile (const ProgramServices& services);

    /** Shows the predictive-loading bar exactly while "dynamicLoading" is on; installs the
        progress callback, or leaves the bar reading "|-O-|" full. */
    void updateDynamicLoadingUI (bool installCallback);

    /** The predictive-loading progress as the show reports it. */
    void showLoadingProgress (bool busy, double progress);

    RackSpacesTreeView& getTree() noexcept                  { return *pnlRackSpaces; }
    SimpleProgressBar& getProgressBar() noexcept            { return *progressBar; }

    juce::Label lblRackSpaces;
    juce::ImageButton btnAddRackSpace, btnMore;
    static constexpr int progressBarHeight = 24;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;
    void actionListenerCallback (const juce::String& message) override;

private:
    /** The menu's own items. */
    enum MenuItem { revertItem = 5, saveItem = 6, updateRecallItem = 10, enableRecallItem = 11, disableRecallItem = 12 };

    /** Carries out the menu's own items; the widget items act on the rackspace that was
        current when the menu opened. */
    static void handleMenuResult (const ProgramServices& services, int result, const juce::String& rackSpaceUid);

    const ProgramServices services;
    std::unique_ptr<RackSpacesTreeView> pnlRackSpaces;
    std::unique_ptr<SimpleProgressBar> progressBar;
    juce::Image backgroundImage;
    bool ownsProgressCallback = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RacksAndVariations)
};

} // namespace vux
