// The Scripting page: its three switches come from the settings and go back on every close.
#include "OptionsPageTestSupport.h"
#include "ui/options/OptionsScripting.h"

#include <gtest/gtest.h>

namespace vux
{
namespace
{
// Each row pairs a control's component name with the settings key it must write. The first two
// tests loop over this table, so a row added here is covered by both; the layout test names its
// controls itself.
const char* const switches[][2] = {
    { "cbLogIncludesRackspace", "VXScript_PrefixLogEntriesWithRackspaceName" },
    { "cbIgnoreScriptErrorsWhenLoading", "VXScript_IgnoreScriptErrorsWhenLoading" },
    { "cbAllowExternalPrograms", "VXScript_AllowExternalPrograms" },
};

TEST (OptionsScriptingPage, WithNothingStoredEverySwitchIsOffAndClosingWritesThemOff)
{
    test::userSettings().clear();
    {
        // The inner scope is the closing: the page's destructor writes the settings, so the checks
        // on the keys must stand after the brace.
        OptionsScripting page (AppSettings::getInstance());

        for (const auto& [name, key] : switches)
            EXPECT_FALSE (test::control<juce::ToggleButton> (page, name).getToggleState()) << name;
    }

    for (const auto& [name, key] : switches)
    {
        // Presence is checked apart from the value, and the fallback below is true, so a key that
        // was not written cannot pass as off.
        EXPECT_TRUE (test::userSettings().containsKey (key)) << key;
        EXPECT_FALSE (test::userSettings().getBoolValue (key, true)) << key;
    }
}

TEST (OptionsScriptingPage, EachSwitchGoesToItsOwnKey)
{
    // One switch on at a time: a switch wired to the wrong key shows here.
    for (const auto& [onName, onKey] : switches)
    {
        test::userSettings().clear();
        {
            OptionsScripting page (AppSettings::getInstance());
            test::control<juce::ToggleButton> (page, onName).setToggleState (true, juce::sendNotification);
        }

        // With the first switch on, the three keys must read true, false, false. The reopened page
        // below closes at the end of the pass and writes again, which the clear at the top of the
        // next pass wipes.
        for (const auto& [name, key] : switches)
            EXPECT_EQ (test::userSettings().getBoolValue (key, false), key == onKey) << onName << " -> " << key;

        // Read back the same way on the next opening.
        OptionsScripting reopened (AppSettings::getInstance());

        for (const auto& [name, key] : switches)
            EXPECT_EQ (test::control<juce::ToggleButton> (reopened, name).getToggleState(), key == onKey) << name;
    }
}

TEST (OptionsScriptingPage, TheExternalProgramsSwitchSitsBelowTheOtherTwo)
{
    OptionsScripting page (AppSettings::getInstance());
    EXPECT_EQ (page.getBounds().getWidth(), 580);
    test::placeLikeTheDialog (page);
    auto& allow = test::control<juce::ToggleButton> (page, "cbAllowExternalPrograms");
    EXPECT_EQ (allow.getBounds(), juce::Rectangle<int> (8, 72, 368, 24));
    EXPECT_EQ (allow.getButtonText(), "Allow scripts to run external programs");
    // Rows are 24 high with 8 between them: 8, then 8 + 24 + 8 = 40, then 72 for the external
    // programs.
    EXPECT_EQ (test::control<juce::ToggleButton> (page, "cbLogIncludesRackspace").getBounds(), juce::Rectangle<int> (8, 8, 368, 24));
    EXPECT_EQ (test::control<juce::ToggleButton> (page, "cbIgnoreScriptErrorsWhenLoading").getBounds(), juce::Rectangle<int> (8, 40, 368, 24));
}

} // namespace
} // namespace vux
