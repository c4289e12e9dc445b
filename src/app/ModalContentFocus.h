#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vux
{

/** Keyboard focus for a component that runs its own modal loop as the content of a window
    it does not own, as the quick finders do.

    The content's field asks for the focus while the window is still being mapped. Under a
    window manager the window becomes the focused one only later, and the class library then
    gives a window that gains the focus to nobody while the modal content blocks that window:
    what the user types would go nowhere. So the content lets events through to its own
    window (isOwnWindow, from its canModalEventBeSentToComponent), and the window hands the
    focus it gains on to the field (from its focusGained).
*/
struct ModalContentFocus
{
    static bool isOwnWindow (const juce::Component& content, const juce::Component* target) noexcept
    {
        return target != nullptr && target == content.getTopLevelComponent();
    }
};

} // namespace vux
