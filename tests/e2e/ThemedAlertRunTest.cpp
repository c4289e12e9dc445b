// Runs the real Vuxstage executable whose saved audio interface is missing: the start-up
// question shows in the application's theme, and answering "Continue" by clicking it lets the
// main window appear.
#include "support/AppProcess.h"
#include "support/PrivateJackServer.h"

#include <juce_graphics/juce_graphics.h>
#include <gtest/gtest.h>

namespace vux
{
namespace
{
/** Runs a tool to its end, for 30 s at the most; its standard output. */
juce::String run (const juce::StringArray& command)
{
    juce::ChildProcess process;

    if (! process.start (command))
        return {};

    if (! process.waitForProcessToFinish (30000))
    {
        process.kill();
        return {};
    }

    return process.readAllProcessOutput().trim();
}

/** The first shown window whose title holds the text, as xdotool finds it. */
juce::String findWindow (const juce::String& title)
{
    juce::String id;
    test::waitFor ([&]
    {
        id = run ({ "xdotool", "search", "--onlyvisible", "--name", title }).upToFirstOccurrenceOf ("\n", false, false);
        return id.isNotEmpty();
    }, 60000);
    return id;
}

/** Where the window is on the screen. */
juce::Rectangle<int> windowArea (const juce::String& windowId)
{
    juce::StringPairArray values;

    for (const auto& line : juce::StringArray::fromLines (run ({ "xdotool", "getwindowgeometry", "--shell", windowId })))
        values.set (line.upToFirstOccurrenceOf ("=", false, false), line.fromFirstOccurrenceOf ("=", false, false));

    return { values["X"].getIntValue(), values["Y"].getIntValue(), values["WIDTH"].getIntValue(), values["HEIGHT"].getIntValue() };
}

/** The window as a screenshot of the whole screen shows it. The root window always exists,
    so the screenshot never waits for someone to pick a window. */
juce::Image screenshot (const juce::String& windowId, const juce::File& file)
{
    const auto area = windowArea (windowId);
    run ({ "import", "-silent", "-window", "root", file.getFullPathName() });
    const auto screen = juce::ImageFileFormat::loadFrom (file);

    if (! screen.isValid() || area.isEmpty() || ! screen.getBounds().contains (area))
        return {};

    return screen.getClippedImage (area).createCopy();
}

class ThemedAlertRun : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
            GTEST_SKIP() << "needs an X display (scripts/test starts Xvfb)";

        ASSERT_TRUE (jack.start()) << jack.getStartFailure();
        home = juce::File::createTempFile ("vuxstage-alert");
        ASSERT_TRUE (home.getChildFile (".config/Vuxstage").createDirectory());

        juce::XmlElement root ("PROPERTIES");
        auto* value = root.createNewChildElement ("VALUE");
        value->setAttribute ("name", "audioDeviceState");
        value->setAttribute ("val", "<DEVICESETUP deviceType=\"JACK\" audioOutputDeviceName=\"Studio Interface 9000\""
                                    " audioInputDeviceName=\"Studio Interface 9000\"/>");
        ASSERT_TRUE (root.writeTo (home.getChildFile (".config/Vuxstage/Vuxstage.settings")));
    }

    void TearDown() override { home.deleteRecursively(); }

    test::PrivateJackServer jack;
    juce::File home;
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
    run ({ "xdotool", "mousemove", "--window", alert, juce::String (continueCentre), juce::String (row) });
    run ({ "xdotool", "click", "1" });

    EXPECT_TRUE (findWindow ("Vuxstage").isNotEmpty());
    ASSERT_TRUE (test::waitFor ([&] { return run ({ "xdotool", "search", "--name", "Audio Interface not found" }).isEmpty(); }, 30000));

    ASSERT_TRUE (app.waitUntilItHandlesTermination()) << app.getOutput();
    app.sendTerminationRequest();
    EXPECT_EQ (app.waitForExit(), std::optional<int> (0)) << app.getOutput();
}

} // namespace
} // namespace vux
