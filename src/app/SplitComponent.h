#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vux
{

/** Two panes side by side with a bar between them that the user drags to move the split.
    It always takes its parent's full size. The panes are not owned.

    The split position is the bar's x coordinate. Dragging keeps it between 128 and the
    maximum (and inside the component); setSplitPosition() only keeps it between 0 and the
    maximum. A resize re-applies the last position given, so narrowing and widening the
    component brings the bar back where it was.
*/
class SplitComponent : public juce::Component
{
public:
    SplitComponent (juce::Component* firstComponent, juce::Component* secondComponent, int maximumPosition);
    ~SplitComponent() override;

    void setSplitPosition (int position);
    int getSplitPosition() const noexcept;

    void resized() override;
    void parentSizeChanged() override;
    void parentHierarchyChanged() override;

    static constexpr int barThickness = 4;
    static constexpr int minimumDragPosition = 128;

    class SplitBar : public juce::Component
    {
    public:
        SplitBar (SplitComponent& owner, bool vertical, int maximumPosition);

        void mouseDown (const juce::MouseEvent& event) override;
        void mouseDrag (const juce::MouseEvent& event) override;
        void paint (juce::Graphics& g) override;

    private:
        SplitComponent& owner;
        const bool vertical;
        int dragStart = 0;
        const int maximumPosition;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SplitBar)
    };

    SplitBar& getBar() noexcept { return bar; }

private:
    void layOutPanes();
    void fillParent();

    const bool vertical = true;
    const bool fillsParent = true;
    const int maximumPosition;
    juce::Component* const first;
    juce::Component* const second;
    SplitBar bar;
    int lastPosition = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SplitComponent)
};

} // namespace vux
