// The main window's smaller parts on their own: the master volume label, the splash screen's
// layout, the split bar, the activity light, instance names, and the window's title and
// volume display over the program's real globals.
#include "app/AppSettings.h"
#include "app/Globals.h"
#include "app/InstanceNames.h"
#include "app/SplitComponent.h"
#include "application/ApplicationStartup.h"
#include "application/VXSplashScreen.h"
#include "support/MainWindowFixture.h"
#include "support/MessageLoop.h"
#include "ui/common/ActivityIndicatorComponent.h"
#include "ui/window/MasterVolumeDisplay.h"
#include "app/MasterVolumeCurve.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace vux
{
namespace
{
bool hasDisplay()
{
    return juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty();
}

TEST (MasterVolumeLabel, TextsAndColoursAroundUnityAndSilence)
{
    struct Row { float decibels; const char* text; juce::uint32 background; };

    const auto cut = juce::Colours::steelblue.darker (0.4f).getARGB();
    const Row rows[] =
    {
        { 0.0f,   "0dB",     juce::Colours::darkgrey.darker (0.65f).getARGB() },
        { -6.0f,  "-6dB",    cut },
        { -90.0f, "-90dB",   cut },
        { -90.1f, "-\xe2\x88\x9e", cut },
        { -100.0f, "-\xe2\x88\x9e", cut },
        { 0.5f,   "+0.5dB",  0xff8b0000 },
        { 6.0f,   "+6dB",    0xff8b0000 },
    };

    for (const auto& row : rows)
    {
        const auto display = MasterVolumeDisplay::forLevel (row.decibels);
        EXPECT_EQ (display.text, juce::String (juce::CharPointer_UTF8 (row.text))) << row.decibels;
        EXPECT_EQ (display.background.getARGB(), row.background) << row.decibels;
    }

    EXPECT_EQ (MasterVolumeDisplay::forLevel (0.0f).textColour, juce::Colours::grey) << "unity is shown in grey";
}

TEST (InstanceNameCheck, OnlySinglePathComponentsOfTheAllowedCharactersAreStarted)
{
    for (const char* good : { "live", "Stage_2", "a-b", "abcdefghijklmnopqrstuvwxy" })
        EXPECT_TRUE (InstanceNames::isValid (good)) << good;

    for (const char* bad : { "", "../x", "a;b", "a b", "x/y", "$(id)", "settings", "abcdefghijklmnopqrstuvwxyz", "\xc3\x85" "bo" })
        EXPECT_FALSE (InstanceNames::isValid (juce::CharPointer_UTF8 (bad))) << bad;

    // Nothing is started for a refused name: the program named would fail the test if run.
    InstanceNames::setProgram (juce::File ("/bin/false"));
    EXPECT_FALSE (launchInstance (AppSettings::getInstance(), "../x", true));
    EXPECT_FALSE (launchInstance (AppSettings::getInstance(), "a;b", false));
}

TEST (SplashScreen, LabelsSitInTheRightHalfAndTheBarOnlyWhileScanning)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs an X display (scripts/test starts Xvfb)";

    for (const bool scanning : { true, false })
    {
        auto splash = std::make_unique<VXSplashScreen> (scanning);
        EXPECT_EQ (splash->getWidth(), 512);
        EXPECT_EQ (splash->getTitleLabel().getBounds(), juce::Rectangle<int> (256, 30, 256, 32));
        EXPECT_EQ (splash->getProgressLabel().getBounds(), juce::Rectangle<int> (256, 110, 256, 64));
        EXPECT_EQ (splash->getProgressBar().getBounds(), juce::Rectangle<int> (256, 174, 244, 6));
        EXPECT_EQ (splash->getProgressBar().isVisible(), scanning);

        // Painted while start-up still holds the message thread, not once it is over.
        splash->showNow (10000);
        EXPECT_TRUE (splash->hasBeenPainted());

        splash->setStatus ("Scanning MDA ePiano", 0.5);
        EXPECT_EQ (splash->getProgressLabel().getText(), "Scanning MDA ePiano");
        EXPECT_DOUBLE_EQ (splash->getProgress(), 0.5);
    }
}

// Start-up leaves what the splash does not draw (the theme's pictures) until the splash is on
// the screen: the work handed to the start-up parts runs once, after the splash's first paint.
TEST (SplashScreen, WorkTheSplashDoesNotNeedRunsOnceAfterItsFirstPaint)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs an X display (scripts/test starts Xvfb)";

    const auto shownSplash = []() -> VXSplashScreen*
    {
        for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
            if (auto* splash = dynamic_cast<VXSplashScreen*> (juce::Desktop::getInstance().getComponent (i)))
                return splash;

        return nullptr;
    };

    int runs = 0;
    bool paintedFirst = false;
    ApplicationStartup startup (AppSettings::getInstance(), [&]
    {
        ++runs;
        const auto* splash = shownSplash();
        paintedFirst = splash != nullptr && splash->isShowing() && splash->hasBeenPainted();
    });

    const std::unique_ptr<juce::Component> splash (&startup.showSplashScreen (false).getComponent());
    EXPECT_EQ (runs, 1);
    EXPECT_TRUE (paintedFirst) << "the work ran before the splash was painted";
}

TEST (SplitBar, DraggingStopsAtTheLeastWidthButCodeMayGoLower)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs an X display (scripts/test starts Xvfb)";

    juce::Component parent, left, right;
    parent.setBounds (0, 0, 1000, 600);
    SplitComponent split (&left, &right, 600);
    parent.addAndMakeVisible (split);
    split.setSplitPosition (300);

    auto& bar = split.getBar();
    const auto source = juce::Desktop::getInstance().getMainMouseSource();
    const juce::Point<float> start (1.0f, 10.0f);
    const auto down = juce::Time::getCurrentTime();

    auto drag = [&] (float dx)
    {
        const juce::MouseEvent event (source, start.translated (dx, 0.0f), juce::ModifierKeys::leftButtonModifier,
                                      1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &bar, &bar, down, start, down, 1, false);
        bar.mouseDrag (event);
    };

    const juce::MouseEvent press (source, start, juce::ModifierKeys::leftButtonModifier, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                  &bar, &bar, down, start, down, 1, false);
    bar.mouseDown (press);

    drag (-250.0f);   // to 50
    EXPECT_EQ (split.getSplitPosition(), SplitComponent::minimumDragPosition);
    drag (500.0f);    // beyond the maximum
    EXPECT_EQ (split.getSplitPosition(), 600);
    EXPECT_EQ (left.getWidth(), 600);

    split.setSplitPosition (50);
    EXPECT_EQ (split.getSplitPosition(), 50) << "only dragging keeps the least width";
}

TEST (ActivityLight, ABurstOfFlashesLightsItOnce)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs an X display (scripts/test starts Xvfb)";

    ActivityIndicatorComponent light (juce::Colours::limegreen, juce::Colours::black, juce::Colours::grey);
    int timesLit = 0;
    bool wasLit = false;

    auto watch = [&]
    {
        if (light.isLit() && ! wasLit)
            ++timesLit;

        wasLit = light.isLit();
    };

    // 100 flashes from another thread within 100 ms, as a MIDI input would send them.
    std::atomic<bool> done { false };
    const auto started = juce::Time::getMillisecondCounterHiRes();
    double lastFlash = 0.0;
    std::thread sender ([&]
    {
        for (int i = 0; i < 100; ++i)
        {
            light.flash();
            juce::Thread::sleep (1);
        }

        lastFlash = juce::Time::getMillisecondCounterHiRes();
        done = true;
    });

    while (! done)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (2);
        watch();
    }

    sender.join();
    EXPECT_TRUE (test::dispatchUntil ([&] { watch(); return ! light.isLit(); }, 2000)) << "it goes dark again";
    EXPECT_GE (timesLit, 1);

    // A loaded machine may stretch the burst beyond one blink; within it, one light only.
    if (lastFlash - started < ActivityIndicatorComponent::defaultBlinkPeriod)
        EXPECT_EQ (timesLit, 1);
}

// The class library's timer thread, asleep for up to 100 ms when few timers run, fired a hold
// started meanwhile early by as long as it had slept: the light went out after a blink of
// 60 ms instead of 150. Each flash comes after a different quiet time.
TEST (ActivityLight, AFlashFromAnotherThreadStaysLitForItsWholeHoldAfterAnyQuietTime)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs an X display (scripts/test starts Xvfb)";

    ActivityIndicatorComponent light (juce::Colours::limegreen, juce::Colours::black, juce::Colours::grey);

    for (const int quietMilliseconds : { 20, 45, 70, 95, 120 })
    {
        juce::Thread::sleep (quietMilliseconds);
        // The light lights once the message thread has taken the flash: later than this.
        const auto flashedAt = juce::Time::getMillisecondCounterHiRes();
        std::thread ([&] { light.flash(); }).join();

        ASSERT_TRUE (test::dispatchUntil ([&] { return light.isLit(); }, 5000)) << "a flash lights the light";

        while (light.isLit() && juce::Time::getMillisecondCounterHiRes() < flashedAt + 5000)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);

        EXPECT_FALSE (light.isLit()) << "it goes dark again";
        EXPECT_GE (juce::Time::getMillisecondCounterHiRes() - flashedAt, (double) ActivityIndicatorComponent::defaultBlinkPeriod)
            << "after " << quietMilliseconds << " ms of quiet";
    }
}

//==============================================================================
using MainWindowLook = test::MainWindowFixture;

TEST_F (MainWindowLook, TitleAndMasterVolumeLabel)
{
    EXPECT_EQ (window->getName(), "Vuxstage3");

    auto& label = panel().getMasterVolumeLabel();
    Globals::getInstance().setMasterVolume (1.0f);
    EXPECT_EQ (label.getText(), "+6dB");
    Globals::getInstance().setMasterVolume (0.0f);
    EXPECT_EQ (label.getText(), juce::String (juce::CharPointer_UTF8 ("-\xe2\x88\x9e")));
}

TEST_F (MainWindowLook, AVeryLowMasterVolumeBlinksOncePerSecond)
{
    auto& label = panel().getMasterVolumeLabel();
    const auto background = [&label] { return label.findColour (juce::Label::backgroundColourId); };
    const auto darkRed = juce::Colour (0xff8b0000);
    const auto dimBlue = juce::Colours::steelblue.darker (0.4f);

    /** Runs one second of the window's 100 ms timer. */
    const auto oneSecond = [this] { for (int tick = 0; tick < 10; ++tick) window->timerCallback(); };

    Globals::getInstance().setMasterVolume (MasterVolumeCurve::positionForGain (juce::Decibels::decibelsToGain (-20.0)));
    oneSecond();
    EXPECT_EQ (background(), dimBlue) << "-20 dB is not low enough to warn";
    oneSecond();
    EXPECT_EQ (background(), dimBlue);

    Globals::getInstance().setMasterVolume (MasterVolumeCurve::positionForGain (juce::Decibels::decibelsToGain (-30.0)));
    ASSERT_LE (Globals::getInstance().getMasterGain(), MasterVolumeDisplay::lowVolumeGain);

    for (int ticks = 1; ticks < 10; ++ticks)
        window->timerCallback();

    EXPECT_EQ (background(), dimBlue) << "nothing changes within the first second";

    const juce::Colour expected[] { darkRed, dimBlue, darkRed };

    window->timerCallback();
    EXPECT_EQ (background(), expected[0]) << "after one second";
    oneSecond();
    EXPECT_EQ (background(), expected[1]) << "after two seconds";
    oneSecond();
    EXPECT_EQ (background(), expected[2]) << "after three seconds";
}

} // namespace
} // namespace vux
