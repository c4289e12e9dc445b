#include "app/WindowPlacement.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vux
{

namespace
{
bool adjusting = false;

juce::Rectangle<int> usableArea (const juce::Component& window, juce::Rectangle<int> bounds)
{
    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (bounds);

    if (display == nullptr)
        return {};

    auto area = display->userArea;

    if (auto* peer = window.getPeer())
    {
        if (const auto frame = peer->getFrameSizeIfPresent())
        {
            area.setX (area.getX() + frame->getLeft());
            area.setY (area.getY() + frame->getTop());
            area.setWidth (juce::jmax (0, area.getWidth() - 2 * frame->getLeft() - frame->getRight()));
            area.setHeight (juce::jmax (0, area.getHeight() - 2 * frame->getTop() - frame->getBottom()));
        }
    }

    return area;
}

int placeAlong (int start, int size, int areaStart, int areaEnd)
{
    return start < areaStart ? areaStart : juce::jmin (start, areaEnd - size);
}
} // namespace

void constrainWindowToScreen (juce::Component* window, bool keepSize)
{
    if (window == nullptr || adjusting)
        return;

    const juce::ScopedValueSetter<bool> inside (adjusting, true);

    const auto bounds = window->getScreenBounds();
    const auto area = usableArea (*window, bounds);

    if (area.isEmpty() || area.contains (bounds))
        return;

    const auto width = juce::jmin (bounds.getWidth(), area.getWidth());
    const auto height = juce::jmin (bounds.getHeight(), area.getHeight());
    const auto x = placeAlong (bounds.getX(), width, area.getX(), area.getRight());
    const auto y = placeAlong (bounds.getY(), height, area.getY(), area.getBottom());

    if (keepSize)
        window->setBounds (x, y, bounds.getWidth(), bounds.getHeight());
    else
        window->setBounds (x, y, width, height);
}

void addToDesktopWithNativeTitleBar (juce::ResizableWindow& window)
{
    window.setUsingNativeTitleBar (true);
    window.addToDesktop();
}

} // namespace vux
