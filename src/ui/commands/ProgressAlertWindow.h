#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vux
{

/** The window a long command shows while it works: an alert window of the look-and-feel
    with a title, no buttons and no icon, on top of every other window, not modal, and not
    closed by Escape. The export form carries a progress bar that step() advances; the
    waiting form only says to wait. The window goes with the object. Message thread.
*/
class ProgressAlertWindow
{
public:
    /** The export form, titled by its command. */
    explicit ProgressAlertWindow (const juce::String& title, bool withProgressBar = true);
    ~ProgressAlertWindow();

    /** The waiting window of the sorts, given 10 ms to paint before the work starts. */
    static std::unique_ptr<ProgressAlertWindow> showWaiting();

    /** Before the work on one of numItems items: "Exporting " and the name, 1 / numItems
        more progress, and the message loop for `stepMilliseconds`. */
    void step (const juce::String& itemName, int numItems);

    double getProgress() const noexcept           { return progress; }
    juce::AlertWindow& getWindow() const noexcept { return *window; }

    /** How long each step lets the message loop run. */
    static int stepMilliseconds;

private:
    double progress = 0.0;
    std::unique_ptr<juce::AlertWindow> window;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProgressAlertWindow)
};

} // namespace vux
