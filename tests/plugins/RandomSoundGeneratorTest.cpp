// The random sound generator of a plug-in window: building the group by touching parameters
// in the add and remove modes, the instructions for an empty group, and the values drawn.
#include "support/ModalAnswers.h"
#include "ui/plugin/PluginWindowTestSupport.h"

namespace vux
{
namespace
{
// Gives each test one block with its generic window and records what the generator reports, so
// that tests can compare the messages as one joined string.
struct RandomSoundGenerator : test::PluginWindowFixture
{
    void SetUp() override
    {
        PluginWindowFixture::SetUp();
        node = addTestBlock ("SynthX", 10);
        window = PluginWindow::getWindowFor (node, PluginWindow::generic);
        ASSERT_NE (window, nullptr);
        // Stores text and colour together with the alpha digits included, for example "Added Knob
        // 4@FF006400", so a wrong colour fails the same comparison as a wrong text.
        window->onRandomMessage = [this] (const juce::String& text, juce::Colour colour) { messages.add (text + "@" + colour.toDisplayString (true)); };
    }

    /** Moves a parameter and lets the window take the notice, as a knob turned in the editor. */
    void touch (int index, float value)
    {
        node->getProcessor()->getParameters()[index]->setValueNotifyingHost (value);
        // Handles the notice at once, so the tests can check the messages right after a touch
        // without running the message loop.
        window->handlePendingParameterTouches();
    }

    /** Waits until the header has shown the pending number: later touches count anew. */
    void waitForNumber()
    {
        // The assertion leaves only this helper when it fails; the test itself goes on and reports
        // its own failures.
        ASSERT_TRUE (test::dispatchUntil ([this] { return window->getHeader()->getLabelText().startsWith ("Param#"); }));
    }

    float value (int index) const { return node->getProcessor()->getParameters()[index]->getValue(); }

    AudioProcessorGraph::Node* node = nullptr;
    PluginWindow* window = nullptr;
    juce::StringArray messages;
};

TEST_F (RandomSoundGenerator, AddModeAddsATouchedParameterOnce)
{
    window->setRandomMode (PluginWindow::RandomMode::add);
    // The first touch adds the knob, the second falls into the pending time and gives no message,
    // and the third comes after the wait and is answered with "Already added". The list therefore
    // holds 4 once.
    touch (4, 0.1f);
    touch (4, 0.2f); // still pending: ignored
    waitForNumber();
    touch (4, 0.3f);
    EXPECT_EQ (messages.joinIntoString ("|"), "Added Knob 4@FF006400|Already added@FF000000");
    EXPECT_EQ (window->getRandomParameters(), juce::Array<int> ({ 4 }));

    messages.clear();
    window->setRandomMode (PluginWindow::RandomMode::remove);
    // Knob 7 was never added, so removing it is reported and changes nothing. Knob 4 is then taken
    // out, which leaves the list empty.
    touch (7, 0.5f);
    waitForNumber();
    touch (4, 0.6f);
    EXPECT_EQ (messages.joinIntoString ("|"), "Was not on the list@FF000000|Removed Knob 4@FF8B0000");
    EXPECT_TRUE (window->getRandomParameters().isEmpty());

    // Without a mode touching changes nothing.
    messages.clear();
    window->setRandomMode (PluginWindow::RandomMode::none);
    touch (2, 0.5f);
    EXPECT_TRUE (messages.isEmpty());
}

TEST_F (RandomSoundGenerator, AnEmptyGroupExplainsTheToolAndEndsAddMode)
{
    window->setRandomMode (PluginWindow::RandomMode::add);
    test::ModalAnswers answers;
    // The answer has to be queued before randomizeParameters is called, because the box opens and
    // is answered within that call.
    answers.then ([] (juce::Component& box) { test::ModalAnswers::clickButton (box, "OK"); });

    window->randomizeParameters();
    EXPECT_EQ (answers.getNumAnswered(), 1);
    EXPECT_EQ (answers.getTitlesSeen()[0], "Random Sound/FX Generator");
    EXPECT_EQ (window->getRandomMode(), PluginWindow::RandomMode::none);
}

TEST_F (RandomSoundGenerator, RandomValuesFallOnHundredthsAndOnlyForTheGroup)
{
    window->setRandomMode (PluginWindow::RandomMode::add);
    touch (1, 0.5f);
    // The wait ends the pending time of the first touch. None is needed after the second, as the
    // list already holds it when touch returns.
    waitForNumber();
    touch (3, 0.5f);
    ASSERT_EQ (window->getRandomParameters(), juce::Array<int> ({ 1, 3 }));

    // 0.505 lies halfway between two hundredths, so a drawn value differs from it by at least
    // 0.005, far above the 1.0e-4 used below. The values bypass touch(), which would have the
    // window take them as touches while add mode is on.
    for (int i = 0; i < 10; ++i)
        node->getProcessor()->getParameters()[i]->setValueNotifyingHost (0.505f);

    bool anyChanged = false;

    for (int round = 0; round < 20; ++round)
    {
        window->randomizeParameters();
        // Drawing values ends add mode in the first round, and the later rounds must leave it off.
        EXPECT_EQ (window->getRandomMode(), PluginWindow::RandomMode::none);

        for (int i = 0; i < 10; ++i)
        {
            if (i == 1 || i == 3)
            {
                // A float seldom holds a hundredth exactly, so the value times 100 is compared
                // with its nearest whole number: 0.37 gives about 37 and passes, while 0.375 gives
                // 37.5 and fails.
                EXPECT_NEAR (value (i) * 100.0f, std::round (value (i) * 100.0f), 1.0e-3f) << value (i);
                anyChanged = anyChanged || std::abs (value (i) - 0.505f) > 1.0e-4f;
            }
            else
            {
                // The eight parameters outside the group must keep their starting value through
                // all the rounds.
                EXPECT_FLOAT_EQ (value (i), 0.505f) << i;
            }
        }
    }

    EXPECT_TRUE (anyChanged);
}

TEST_F (RandomSoundGenerator, TheButtonLooksFollowTheMode)
{
    // The reference stays in use across the mode changes: the same button is given a new tooltip
    // for each mode, and going back to none must bring the general text back.
    auto& button = window->getHeader()->getRandomButton();
    window->setRandomMode (PluginWindow::RandomMode::add);
    EXPECT_EQ (button.getTooltip(), "Modify a parameter to add to the list.");
    window->setRandomMode (PluginWindow::RandomMode::remove);
    EXPECT_EQ (button.getTooltip(), "Modify a parameter to remove from the list");
    window->setRandomMode (PluginWindow::RandomMode::none);
    EXPECT_EQ (button.getTooltip(), "Random Sound/FX Generator.\nClick to generate new parameter values.");
}

} // namespace
} // namespace vux
