/*
 * Lays out two panes from one number, the bar's x coordinate. A drag goes from the bar's mouse
 * handlers to setSplitPosition(), which moves the bar and stores the position in lastPosition;
 * resized() places the bar from that stored value. Both end in layOutPanes(), which reads the bar,
 * so the bar has to be moved first.
 */
#include "app/SplitComponent.h"

namespace vux
{

SplitComponent::SplitComponent (juce::Component* firstComponent, juce::Component* secondComponent, int maximum)
    : maximumPosition (maximum),
      first (firstComponent),
      second (secondComponent),
      bar (*this, vertical, maximum)
{
    fillParent();

    bar.setBounds (getWidth() / 4, 0, barThickness, getHeight());
    lastPosition = bar.getX();

    for (auto* pane : { first, second })
        if (pane != nullptr)
            addAndMakeVisible (pane);

    addAndMakeVisible (bar);
}

SplitComponent::~SplitComponent()
{
    // The panes belong to whoever made them.
    removeAllChildren();
}

void SplitComponent::setSplitPosition (int position)
{
    position = juce::jmax (0, juce::jmin (position, maximumPosition));
    // Moving a child does not call this component's resized(), so the panes have to be laid out
    // explicitly below.
    bar.setTopLeftPosition (position, 0);
    lastPosition = position;
    layOutPanes();
}

int SplitComponent::getSplitPosition() const noexcept
{
    return bar.getX();
}

void SplitComponent::resized()
{
    bar.setBounds (juce::jlimit (0, maximumPosition, lastPosition), 0, bar.getWidth(), getHeight());
    layOutPanes();
}

void SplitComponent::parentSizeChanged()
{
    fillParent();
}

void SplitComponent::parentHierarchyChanged()
{
    // Joining a parent does not change the parent's size, so parentSizeChanged() alone would miss
    // it.
    fillParent();
}

void SplitComponent::fillParent()
{
    if (auto* parent = getParentComponent(); parent != nullptr && fillsParent)
        setBounds (0, 0, parent->getWidth(), parent->getHeight());
}

void SplitComponent::layOutPanes()
{
    // With a width of 800 and the 4 pixel bar at 200, the second pane starts at 204 and is 596
    // wide.
    const auto barRight = bar.getX() + bar.getWidth();

    if (first != nullptr)
        first->setBounds (0, 0, bar.getX(), getHeight());

    if (second != nullptr)
        second->setBounds (barRight, 0, getWidth() - barRight, getHeight());
}

//==============================================================================
SplitComponent::SplitBar::SplitBar (SplitComponent& ownerToUse, bool isVertical, int maximum)
    : owner (ownerToUse), vertical (isVertical), maximumPosition (maximum)
{
    // paint() passes the hover and pressed states to the look-and-feel, so a change of either
    // needs a repaint.
    setRepaintsOnMouseActivity (true);
    setMouseCursor (juce::MouseCursor::LeftRightResizeCursor);
}

void SplitComponent::SplitBar::mouseDown (const juce::MouseEvent&)
{
    // Stays fixed for the whole drag, as mouseDrag() adds the total mouse offset to it: a bar at
    // 200 with the mouse 30 to the right asks for 230.
    dragStart = getX();
}

void SplitComponent::SplitBar::mouseDrag (const juce::MouseEvent& event)
{
    // Measured on the screen: the bar itself moves under the mouse while it is dragged.
    auto position = juce::roundToInt ((float) dragStart + event.getScreenPosition().x - event.getMouseDownScreenPosition().x);
    position = juce::jmax (0, position);
    position = juce::jmin (position, owner.getWidth() - getWidth());
    position = position > maximumPosition ? maximumPosition : juce::jmax (position, minimumDragPosition);

    if (position != dragStart)
        owner.setSplitPosition (position);
}

void SplitComponent::SplitBar::paint (juce::Graphics& g)
{
    getLookAndFeel().drawStretchableLayoutResizerBar (g, getWidth(), getHeight(), vertical,
                                                      isMouseOver(), isMouseButtonDown());
}

} // namespace vux
