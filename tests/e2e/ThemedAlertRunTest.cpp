// Runs the real Vuxstage executable whose saved audio interface is missing: the start-up
// question shows in the application's theme, and answering "Continue" by clicking it lets the
// main window appear.
#include "support/DesktopTools.h"
#include "support/PrivateJackServer.h"
#include "support/ProgramRun.h"

#include <juce_graphics/juce_graphics.h>
#include <gtest/gtest.h>

namespace vux
{
namespace
{
using test::findWindow;
using test::screenshot;
using test::runTool;

class ThemedAlertRun : public test::ProgramRun
{
protected:
    void SetUp() override
    {
        ProgramRun::SetUp();

        if (IsSkipped() || HasFatalFailure())
            return;

        ASSERT_TRUE (jack.start()) << jack.getStartFailure();
        writeSettings ({ { "audioDeviceState", "<DEVICESETUP deviceType=\"JACK\" audioOutputDeviceName=\"Studio Interface 9000\""
                                               " audioInputDeviceName=\"Studio Interface 9000\"/>" } });
    }

    test::PrivateJackServer jack;
};

TEST_F (ThemedAlertRun, MissingInterfaceIsAskedAboutInTheThemeAndContinueOpensTheMainWindow)
{
    test::AppProcess app ({}, home);
    ASSERT_TRUE (app.isStarted());

    const auto alert = findWindow ("Audio Interface not found");
    ASSERT_TRUE (alert.isNotEmpty()) << app.getOutput();

    // The window is found as soon as it exists: wait until it is on screen and painted.
    juce::Image shot;
    const auto painted = [&shot]
    {
        return shot.isValid()
                && shot.getPixelAt (shot.getWidth() / 2, shot.getHeight() / 2 + 8).withAlpha ((juce::uint8) 255) == juce::Colour (0xff303030);
    };

    EXPECT_TRUE (test::waitFor ([&] { shot = screenshot (alert, home.getChildFile ("alert.png")); return painted(); }, 30000))
        << "the theme's alert background";
    ASSERT_TRUE (shot.isValid());
    const auto w = shot.getWidth(), h = shot.getHeight();

    // The icon with its warning badge in the top left corner.
    int badgePixels = 0, iconPixels = 0;
    for (int y = 0; y < 90; ++y)
        for (int x = 0; x < 90; ++x)
        {
            const auto c = shot.getPixelAt (x, y);
            badgePixels += std::abs (c.getRed() - 0xff) < 12 && std::abs (c.getGreen() - 0x47) < 24 && c.getBlue() < 60 ? 1 : 0;
            iconPixels += c.getBlue() > c.getRed() + 40 ? 1 : 0;
        }

    EXPECT_GT (badgePixels, 50);
    EXPECT_GT (iconPixels, 500);

    // The buttons sit on one row near the bottom: "Quit", then "Continue".
    const auto row = h - 22;
    int start = -1, continueCentre = -1;
    for (int x = 0; x < w; ++x)
    {
        const auto isButton = shot.getPixelAt (x, row).withAlpha ((juce::uint8) 255) != juce::Colour (0xff303030);
        if (isButton && start < 0)
            start = x;
        if (! isButton && start >= 0)
        {
            if (x - start > 30)
                continueCentre = (start + x) / 2;
            start = -1;
        }
    }

    ASSERT_GT (continueCentre, w / 2) << "two buttons, the second on the right";
    runTool ({ "xdotool", "mousemove", "--window", alert, juce::String (continueCentre), juce::String (row) });
    runTool ({ "xdotool", "click", "1" });

    EXPECT_TRUE (findWindow ("Vuxstage").isNotEmpty());
    ASSERT_TRUE (test::waitForWindowToGo ({ "Audio Interface not found" }, 30000));

    quit (app);
}

} // namespace
} // namespace vux
