#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace vux
{

struct WidgetStyleInfo;

/** The widget palette's list: the registered widget styles of one category (all of them
    while the filter is empty), one row each with its preview picture and name. A row is
    dragged onto a panel to make a widget of that style. Message thread.
*/
class WidgetListBox : public juce::ListBox,
                      private juce::ListBoxModel
{
public:
    WidgetListBox();
    ~WidgetListBox() override;

    /** The text of the entry that stands for every category. */
    static constexpr const char* allEntryText = "<All Widgets>";

    /** Shows the styles of that category, or all of them for an empty text. */
    void setCategoryFilter (const juce::String& category);
    const juce::String& getCategoryFilter() const noexcept { return categoryFilter; }

    /** Reads the registered styles again. */
    void refresh();

    /** The styles shown, in row order. */
    const std::vector<const WidgetStyleInfo*>& getShownStyles() const noexcept { return shown; }

    /** What a dragged row carries: the style's category, name, style number and type, and
        whether a drawbar drops as the nine drawbars of an organ. */
    juce::var getDragSourceDescription (const juce::SparseSet<int>& rows) override;

    /** A drawbar dropped on a panel makes an organ's nine drawbars; switched with the
        list's right-click menu. */
    bool dropNineAtOnce = false;

    /** With no style to show, the list says "empty" rather than staying blank. */
    void paintOverChildren (juce::Graphics& g) override;

private:
    void listBoxItemClicked (int row, const juce::MouseEvent& e) override;
    void backgroundClicked (const juce::MouseEvent& e) override;
    void showOptionsMenu();

    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected) override;

    juce::String categoryFilter;
    std::vector<const WidgetStyleInfo*> shown;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WidgetListBox)
};

} // namespace vux
