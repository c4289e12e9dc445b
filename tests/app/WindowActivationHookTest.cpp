#include "app/WindowActivationHook.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

namespace vux
{
namespace
{
class PlainWindow final : public juce::DocumentWindow
{
public:
    explicit PlainWindow (const juce::String& name)
        : juce::DocumentWindow (name, juce::Colours::black, juce::DocumentWindow::closeButton)
    {
        setUsingNativeTitleBar (false);
        centreWithSize (200, 100);
        setVisible (true);
    }
};

/** Brings the window to the front until the condition holds: other tests' windows share the
    X server and may take its focus meanwhile, so one request is not always enough. */
template <typename Condition>
bool raiseUntil (juce::TopLevelWindow& window, Condition&& condition)
{
    for (int attempt = 0; attempt < 10; ++attempt)
    {
        window.toFront (true);

        if (test::dispatchUntil (condition, 3000))
            return true;
    }

    return false;
}

TEST (WindowActivationHook, ReportsEveryTopLevelWindowWhoseActiveStateChanged)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "needs an X display (scripts/test starts Xvfb)";

    PlainWindow first ("first"), second ("second");
    test::dispatchUntil ([&] { return first.isOnDesktop() && second.isOnDesktop(); });

    juce::StringArray reports;
    WindowActivationHook hook ([&] (juce::TopLevelWindow& window)
    {
        reports.add (window.getName() + (window.isActiveWindow() ? " active" : " inactive"));
    });

    ASSERT_TRUE (raiseUntil (first, [&] { return reports.contains ("first active"); })) << reports.joinIntoString (", ");

    reports.clear();
    ASSERT_TRUE (raiseUntil (second, [&] { return reports.contains ("second active") && reports.contains ("first inactive"); }))
        << reports.joinIntoString (", ");

    reports.clear();
    hook.checkNow();
    EXPECT_TRUE (reports.isEmpty()) << "nothing changed: " << reports.joinIntoString (", ");
}

TEST (WindowActivationHook, BringingAWindowToTheFrontShowsNoHiddenWindow)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "needs an X display (scripts/test starts Xvfb)";

    // A hidden tool window of the program, as the MIDI monitor and the script logger are.
    PlainWindow front ("front"), shown ("shown"), hidden ("hidden");
    hidden.setVisible (false);
    test::dispatchUntil ([&] { return front.isOnDesktop() && shown.isOnDesktop() && hidden.isOnDesktop(); });

    WindowActivationHook::bringToFrontOfTheOthers (front);
    test::runPendingMessages();

    EXPECT_FALSE (hidden.isVisible());
    EXPECT_TRUE (shown.isVisible());
    EXPECT_TRUE (front.isVisible());
}

} // namespace
} // namespace vux
