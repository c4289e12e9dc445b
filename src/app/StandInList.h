#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace vux
{

/** The content of a pane whose real view is not built yet: a title over a list of names
    that follows the program's notifications, with one row marked as the current one and a
    click that chooses a row. Message thread.
*/
class StandInList : public juce::Component,
                    private juce::ListBoxModel,
                    private juce::ActionListener
{
public:
    struct Source
    {
        std::function<juce::String()> title;
        std::function<juce::StringArray()> names;
        std::function<int()> currentRow;            // -1 none
        std::function<void (int row)> rowClicked;
    };

    explicit StandInList (Source source);
    ~StandInList() override;

    /** Reads the title and the names again. */
    void update();

    const juce::StringArray& getNames() const noexcept { return names; }
    juce::ListBox& getList() noexcept                  { return list; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent&) override;
    void actionListenerCallback (const juce::String&) override;

    Source source;
    juce::Label title;
    juce::ListBox list;
    juce::StringArray names;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StandInList)
};

} // namespace vux
