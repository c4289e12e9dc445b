#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <map>

namespace vux
{

/** The process-wide window activation hook: calls back with every top-level window whose
    active state changed, whichever class the window is (the program's own, a plug-in's or
    an alert).

    The class library keeps the active state of its top-level windows itself and offers no
    program-wide notice of it, so the hook compares each window's state with the last one
    it saw. The class library changes those states in one place only, which then tells the
    focus listeners: the hook compares on that notice, on the message thread, and costs
    nothing while no window changes.
*/
class WindowActivationHook : private juce::FocusChangeListener
{
public:
    using Callback = std::function<void (juce::TopLevelWindow&)>;

    explicit WindowActivationHook (Callback callbackToUse);
    ~WindowActivationHook() override;

    /** One comparison now, as a change of the active window makes it. */
    void checkNow();

    /** Brings the window to the front with every other shown window of the program behind
        it. Hidden windows stay hidden: the class library's Linux windows show themselves
        when they are put behind another. */
    static void bringToFrontOfTheOthers (juce::TopLevelWindow& window);

private:
    void globalFocusChanged (juce::Component*) override { checkNow(); }

    Callback callback;
    std::map<juce::TopLevelWindow*, bool> lastActiveState;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WindowActivationHook)
};

} // namespace vux
