// The checks of OSC addresses and target IP addresses typed by the user, and the warning a
// refused text brings up when asked for.
#include "osc/OSCAddressValidation.h"
#include "support/MessageLoop.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <gtest/gtest.h>

namespace vux
{
namespace
{
// Tables of accepted and refused texts go through the two validators with warnings off, and a last
// test turns the warnings on and looks at the modal box that results. That test needs a display
// and a running message loop, so the tables are kept apart from it and run anywhere.
TEST (AddressValidation, OSCAddressesAreSlashSeparatedWordsOfLettersAndDigits)
{
    const struct { const char* text; bool valid; } cases[] {
        { "/a", true }, { "/Rack1/Knob2", true }, { "/x/y/z9", true },
        { "/", false }, { "//a", false }, { "/a/", false }, { "/a-b", false }, { "a/b", false }, { "", false },
        { "/a b", false }, { "/a/*", false }, { "/\xc3\xa5", false },
    };

    // The last entry holds a letter outside ASCII, so the text has to be decoded as UTF-8; that
    // letter is refused.
    for (const auto& c : cases)
        EXPECT_EQ (validateOSCAddress (juce::String::fromUTF8 (c.text), false), c.valid) << c.text;
}

TEST (AddressValidation, TargetsAreFourNumbersWithAnOptionalPort)
{
    // A colon demands a port, and surrounding spaces are not trimmed. 65535 is the highest port,
    // and leading zeros do not hide a value that is too large: 0000080000 is still 80000.
    const struct { const char* text; bool valid; } cases[] {
        { "192.168.1.20", true }, { "192.168.1.20:8000", true }, { "127.0.0.1:65535", true },
        { "localhost:8000", false }, { "192.168.1", false }, { "192.168.1.20:", false },
        { "1.2.3.4.5", false }, { "1.2.3.4:8000:1", false }, { " 1.2.3.4", false },
        // Numbers no address or port can have, which would only fail later when sending.
        { "999.1.1.1", false }, { "1.2.3.4:70000", false }, { "1.2.3.4:0000080000", false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (validateIPAddressAndPort (c.text, false), c.valid) << c.text;
}

TEST (AddressValidation, ARefusedTextIsReportedOnlyWhenAsked)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "needs an X display (scripts/test starts Xvfb)";

    // Returns the name of the box on screen, or an empty string if there is none, and closes it so
    // that the next check starts without one.
    const auto shownBox = []
    {
        test::runPendingMessages();
        auto* modal = juce::Component::getCurrentlyModalComponent();
        const auto name = modal != nullptr ? modal->getName() : juce::String();

        if (modal != nullptr)
            modal->exitModalState (0);

        // Closing is completed on the message loop, so it has to run once more before the next
        // validator call.
        test::runPendingMessages();
        return name;
    };

    EXPECT_FALSE (validateOSCAddress ("/a-b", false));
    EXPECT_EQ (shownBox(), "");
    EXPECT_FALSE (validateOSCAddress ("/a-b", true));
    EXPECT_EQ (shownBox(), "Invalid OSC address pattern");
    EXPECT_FALSE (validateIPAddressAndPort ("localhost", true));
    EXPECT_EQ (shownBox(), "Invalid IP address");
    EXPECT_TRUE (validateIPAddressAndPort ("10.0.0.1:9000", true));
    EXPECT_EQ (shownBox(), "");
}

} // namespace
} // namespace vux
