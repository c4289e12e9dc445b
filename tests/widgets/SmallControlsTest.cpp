// The progress bar of the predictive-loading indicators and the colour button of the inspector.
#include "ThemeFixture.h"

#include "support/MessageLoop.h"
#include "widgets/SimpleProgressBar.h"
#include "widgets/VXColorButton.h"

namespace vux
{
namespace
{
using test::Canvas;
using test::coloursMatch;

const juce::Colour darkGreen (0xff006400), darkRed (0xff8b0000), whiteSmoke (0xfff5f5f5);

TEST (SimpleProgressBar, ProgressColourUntilDoneThenTheCompleteColour)
{
    SimpleProgressBar bar (darkGreen, darkRed, whiteSmoke);
    bar.setSize (100, 20);

    // Each case gives the progress, the fill colour and the number of filled columns out of 100.
    // 0.9999 fills 99 columns and keeps the progress colour, since only a finished bar may show
    // the complete colour.
    const std::tuple<double, juce::Colour, int> cases[] = { { 0.5, darkRed, 50 }, { 0.9999, darkRed, 99 }, { 1.0, darkGreen, 100 } };

    for (const auto& [progress, colour, filled] : cases)
    {
        bar.setProgress (progress);
        Canvas canvas (100, 20);
        bar.paint (canvas.g);
        EXPECT_TRUE (coloursMatch (canvas.at (filled - 1, 1), colour)) << progress;

        // Column filled itself is the boundary and is left out. Only the 0.5 case gets here and
        // reads column 51; for 99 and 100 there is no column left to the right.
        if (filled + 1 < 100)
        {
            EXPECT_TRUE (coloursMatch (canvas.at (filled + 1, 1), colour.darker (0.4f).darker (0.4f))) << progress;
        }
    }

    // The empty part takes its shade from the complete colour here, not from the progress colour
    // as at 0.5.
    bar.setProgress (std::nan (""));
    Canvas canvas (100, 20);
    bar.paint (canvas.g);
    EXPECT_TRUE (coloursMatch (canvas.at (50, 1), darkGreen.darker (0.4f).darker (0.4f))) << "not a number fills nothing";
}

TEST (SimpleProgressBar, TextIsDrawnCentred)
{
    SimpleProgressBar bar (darkGreen, darkRed, whiteSmoke);
    bar.setSize (200, 20);
    bar.setText ("Predicting...");
    EXPECT_EQ (bar.getText(), "Predicting...");

    // The text at rest reads the same from both ends, so its ink is centred whatever the font.
    bar.setText ("|-O-|");
    Canvas canvas (200, 20);
    bar.paint (canvas.g);

    // Both limits start at the opposite ends, so if no text is drawn left stays 200 and right
    // stays 0, and the check that left is below right fails.
    int left = 200, right = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 200; ++x)
            if (canvas.at (x, y).getRed() > 200)
            {
                left = juce::jmin (left, x);
                right = juce::jmax (right, x);
            }

    EXPECT_LT (left, right);
    // The ink's middle may lie up to 4 pixels from 100, the middle of the 200 pixel bar.
    EXPECT_NEAR ((left + right) / 2, 100, 4);
}

struct ColourButtonDisplay : ::testing::Test
{
    // Skipping in SetUp keeps the test body from running, which matters because the bodies put
    // real windows on the desktop.
    void SetUp() override
    {
        if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
            GTEST_SKIP() << "needs an X display (scripts/test starts Xvfb)";
    }
};

TEST_F (ColourButtonDisplay, PickedColoursReachTheOwnerWithTheirAlpha)
{
    auto& theme = test::theme();
    juce::LookAndFeel::setDefaultLookAndFeel (&theme);

    juce::Component window;
    window.setSize (300, 100);
    window.addToDesktop (0);
    window.setVisible (true);

    VXColorButton button ("Fill Color");
    window.addAndMakeVisible (button);
    button.setBounds (10, 10, 120, 40);

    int messages = 0;
    // Counts callbacks through a reference to the local counter, so the dispatch condition below
    // can watch the number change.
    struct Counter : juce::ChangeListener
    {
        explicit Counter (int& n) : count (n) {}
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
        int& count;
    } counter (messages);
    button.addChangeListener (&counter);

    // The colour is set before the click because the selector opens with the button's current
    // colour.
    button.colour = juce::Colour (0xff102030);
    // triggerClick only posts a message, so the loop has to run until the selector exists.
    button.triggerClick();
    ASSERT_TRUE (test::dispatchUntil ([&] { return button.getOpenSelector() != nullptr; }));

    auto* selector = button.getOpenSelector();
    EXPECT_EQ (selector->getCurrentColour(), juce::Colour (0xff102030));
    EXPECT_EQ (selector->getName(), "Color");

    selector->setCurrentColour (juce::Colour (0x80ff8000));
    // Change messages are delivered asynchronously as well. The loop runs until the first one
    // arrives, and the count must then be exactly one.
    ASSERT_TRUE (test::dispatchUntil ([&] { return messages > 0; }));
    EXPECT_EQ (button.colour, juce::Colour (0x80ff8000)) << "alpha arrives unchanged";
    EXPECT_EQ (messages, 1);

    // The picked colour is half transparent, so what shows depends on what lies beneath it. The
    // checks therefore ask only for a strong red and a blue below half of it, not for an exact
    // colour.
    Canvas swatch (120, 40);
    button.paint (swatch.g);
    EXPECT_GT (swatch.at (60, 32).getRed(), 150) << "the swatch strip shows the colour";
    EXPECT_LT (swatch.at (60, 32).getBlue(), swatch.at (60, 32).getRed() / 2);

    // The counter was declared after the button and is destroyed before it, so it is unregistered
    // first. The open call-out and the default look and feel are global state, and are reset for
    // the tests that follow.
    button.removeChangeListener (&counter);
    juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}

TEST_F (ColourButtonDisplay, AButtonDeletedWhileItsSelectorIsOpenIsNeverCalledBack)
{
    juce::Component window;
    window.setSize (300, 100);
    window.addToDesktop (0);
    window.setVisible (true);

    auto button = std::make_unique<VXColorButton> ("Outline Color");
    window.addAndMakeVisible (*button);
    button->setBounds (10, 10, 120, 40);
    button->triggerClick();
    ASSERT_TRUE (test::dispatchUntil ([&] { return button->getOpenSelector() != nullptr; }));

    // A SafePointer turns null when its component is deleted, so it shows whether the selector
    // outlived the button.
    juce::Component::SafePointer<juce::ColourSelector> selector (button->getOpenSelector());
    button.reset();

    // The change is broadcast asynchronously. Running the loop for 100 ms gives it time to arrive,
    // and a listener left registered by the deleted button would be called during that time.
    selector->setCurrentColour (juce::Colours::red);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    EXPECT_NE (selector.getComponent(), nullptr) << "the call-out box still shows it, unharmed";
    juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
}

} // namespace
} // namespace vux
