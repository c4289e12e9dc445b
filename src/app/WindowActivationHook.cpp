/*
 * Detects activation changes by comparing the active state of JUCE's top-level windows with a
 * stored snapshot. Construction takes the first snapshot and then registers for focus changes;
 * each notice scans the windows, replaces the snapshot and only then calls back. A window that has
 * closed drops out of the snapshot without a call.
 */
#include "app/WindowActivationHook.h"

namespace vux
{

WindowActivationHook::WindowActivationHook (Callback callbackToUse)
    : callback (std::move (callbackToUse))
{
    // Without this first snapshot, a window already active would be reported as a change at the
    // next check.
    for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
        if (auto* window = juce::TopLevelWindow::getTopLevelWindow (i))
            lastActiveState[window] = window->isActiveWindow();

    juce::Desktop::getInstance().addFocusChangeListener (this);
}

WindowActivationHook::~WindowActivationHook()
{
    juce::Desktop::getInstance().removeFocusChangeListener (this);
}

void WindowActivationHook::checkNow()
{
    std::map<juce::TopLevelWindow*, bool> current;
    // Safe pointers turn null when an earlier callback deletes a window further down the list.
    juce::Array<juce::Component::SafePointer<juce::TopLevelWindow>> changed;

    for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
    {
        auto* window = juce::TopLevelWindow::getTopLevelWindow (i);

        if (window == nullptr)
            continue;

        const auto active = window->isActiveWindow();
        const auto previous = lastActiveState.find (window);
        current[window] = active;

        // A window seen for the first time counts as having been inactive.
        if (active != (previous != lastActiveState.end() && previous->second))
            changed.add (window);
    }

    // Stored before the callbacks run, so a check started from inside one does not report the same
    // changes again.
    lastActiveState = std::move (current);

    // The callback may reorder, open or close windows: call it only after the scan.
    for (auto& window : changed)
        if (window != nullptr && callback)
            callback (*window);
}

void WindowActivationHook::bringToFrontOfTheOthers (juce::TopLevelWindow& window)
{
    window.toFront (true);

    for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
        if (auto* other = juce::TopLevelWindow::getTopLevelWindow (i); other != nullptr && other != &window && other->isVisible())
            other->toBehind (&window);
}

} // namespace vux
