#pragma once

#include "engine/AudioProcessorGraph.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vux
{

/** The "Channel and Bus Layout" editor of a plug-in block: the processor's input and output
    buses, each with the channel layout that will be applied, and a menu of the other layouts
    the plug-in supports for that bus.

    Nothing reaches the processor here: the caller reads getPendingLayout() after the dialog
    ended with "Apply" (result 1) and applies it; "Cancel" ends with 0. Message thread.
*/
class BusArrangementComponent : public juce::Component,
                                private juce::Button::Listener
{
public:
    explicit BusArrangementComponent (AudioProcessorGraph::Node& node);
    ~BusArrangementComponent() override;

    const juce::AudioProcessor::BusesLayout& getPendingLayout() const noexcept { return pendingLayout; }

    /** The layouts a bus can take, in order of channel count; `differs` tells whether one of
        them differs from the bus's current layout. With skipCurrent the current one is left out. */
    static juce::Array<juce::AudioChannelSet> getAvailableLayouts (const juce::AudioProcessor::Bus& bus, bool skipCurrent,
                                                                    bool& differs);

    /** Runs the editor in its modal dialog over the parent; the result code. */
    static int runModal (BusArrangementComponent& editor, juce::Component* parent);

    class BusListBox;

    BusListBox& getList (bool isInput) noexcept      { return isInput ? *inputList : *outputList; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void buttonClicked (juce::Button* button) override;

    AudioProcessorGraph::Node& node;
    juce::AudioProcessor::BusesLayout pendingLayout;
    std::unique_ptr<BusListBox> inputList, outputList;
    juce::Component lbxInputBusList, lbxOutputBusList;
    juce::Label lblInputs { "lblInputs", "Input buses" };
    juce::Label lblBlockName { "lblBlockName", "BLOCK_NAME" };
    juce::TextButton btnClose { "Cancel" };
    juce::Label lblOutputs { "lblOutputs", "Output buses" };
    juce::TextButton btnApply { "Apply" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BusArrangementComponent)
};

/** The buses of one direction; its own model. A click in the layout column opens the menu of
    the layouts the bus supports. */
class BusArrangementComponent::BusListBox : public juce::ListBox,
                                            private juce::ListBoxModel
{
public:
    BusListBox (AudioProcessorGraph::Node& node, bool isInput, juce::AudioProcessor::BusesLayout& pendingLayout);
    ~BusListBox() override;

    const juce::StringArray& getBusNames() const noexcept { return busNames; }

    /** Whether row i shows the mark that a menu is available. */
    bool hasMenuMark (int row) const;

    /** Lets a test answer the layout menu: given the menu's items, it returns the chosen id
        (0 for none). Without it the menu shows on screen. */
    std::function<int (const juce::PopupMenu&)> chooseFromMenu;

    /** A click on row i at x, as the list box passes it. */
    void clickRow (int row, int x);

    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

    static constexpr int nameColumnWidth = 192;
    static constexpr int layoutColumnWidth = 150;
    static constexpr int outlineThickness = 6;

private:
    juce::AudioProcessor::Bus* getBus (int row) const;
    juce::AudioChannelSet getPendingSet (int row) const;

    AudioProcessorGraph::Node& node;
    const bool isInput;
    juce::AudioProcessor::BusesLayout& pendingLayout;
    juce::StringArray busNames;
    const juce::String emptyText { "No buses" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BusListBox)
};

} // namespace vux
