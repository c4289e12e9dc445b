// The script logger window: lines from any thread in order and always at the end, the show
// flag, clearing, the bound on its length, and its place between runs.
#include "app/AppSettings.h"
#include "script/runtime/RuntimeEngine.h"
#include "support/MessageLoop.h"
#include "ui/common/LogView.h"
#include "ui/script/ScriptLogger.h"

#include <gtest/gtest.h>

#include <thread>

namespace vux
{
namespace
{
// Drives a ScriptLogger both through the static RuntimeEngine log functions and directly. Each
// test gets a new logger, registered as the current ScriptLogSink so that the static calls reach
// it. Text sent that way is read after dispatchUntil has run the message loop, while the test that
// calls displayText itself uses flush(). The window tests check the native window and the stored
// bounds, which go through the AppSettings singleton and so outlive any one logger.
struct Logger : ::testing::Test
{
    void SetUp() override
    {
        // A skip here leaves logger null; GoogleTest then does not run the test body, so the tests
        // need no null check.
        if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
            GTEST_SKIP() << "needs an X display (scripts/test starts Xvfb)";

        logger = std::make_unique<ScriptLogger> (AppSettings::getInstance());
        ScriptLogSink::setCurrent (logger.get());
    }

    juce::String text() { return logger->getLogEditor().getText(); }

    std::unique_ptr<ScriptLogger> logger;
};

TEST_F (Logger, LinesFromSeveralThreadsArriveInTheirOrderAtTheEnd)
{
    EXPECT_FALSE (logger->isVisible());
    RuntimeEngine::DisplayInLogWindow ("first", false);

    // A click and a selection in the box do not decide where lines go.
    logger->getLogEditor().setHighlightedRegion ({ 0, 3 });

    std::vector<std::thread> threads;

    for (int t = 0; t < 3; ++t)
        threads.emplace_back ([t]
        {
            for (int i = 0; i < 200; ++i)
                RuntimeEngine::DisplayInLogWindow ("t" + juce::String (t) + " " + juce::String (i), false);
        });

    for (auto& thread : threads)
        thread.join();

    // The count is "first", 3 x 200 thread lines and the empty string that fromLines adds after
    // the last newline: 1 + 600 + 1 = 602.
    ASSERT_TRUE (test::dispatchUntil ([this] { return juce::StringArray::fromLines (text()).size() >= 602; }));
    const auto lines = juce::StringArray::fromLines (text());
    EXPECT_EQ (lines[0], "first");

    // The threads may interleave in any way, so only the order within each thread is checked.
    // next[t] is the number expected next from thread t.
    int next[3] = {};

    for (int i = 1; i < 601; ++i)
    {
        // The digit after the "t" names the thread: "t2 17" gives 2. It is range checked before it
        // indexes next.
        const int t = lines[i].substring (1, 2).getIntValue();
        ASSERT_TRUE (juce::isPositiveAndBelow (t, 3)) << lines[i];
        EXPECT_EQ (lines[i], "t" + juce::String (t) + " " + juce::String (next[t]++));
    }

    EXPECT_FALSE (logger->isVisible());
}

TEST_F (Logger, TheShowFlagShowsItAndClearingEmptiesIt)
{
    RuntimeEngine::DisplayInLogWindow ("", false);
    RuntimeEngine::DisplayInLogWindow ("hello", true);
    ASSERT_TRUE (test::dispatchUntil ([this] { return logger->isVisible(); }));
    // An empty text still adds its newline, which is the blank first line here.
    EXPECT_EQ (text(), "\nhello\n");

    RuntimeEngine::ClearLogWindow();
    RuntimeEngine::DisplayInLogWindow ("again", false);
    // Only "again" may remain, so the clear has to take effect after the earlier lines and before
    // this one.
    ASSERT_TRUE (test::dispatchUntil ([this] { return text() == "again\n"; }));

    juce::TextButton* clear = nullptr;

    for (auto* child : logger->getLogView().getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child); button != nullptr && button->getButtonText() == "Clear")
            clear = button;

    ASSERT_NE (clear, nullptr);
    // triggerClick() only posts the click, so the messages must run before the text is read.
    clear->triggerClick();
    test::runPendingMessages();
    EXPECT_EQ (text(), "");

    RuntimeEngine::CloseLogWindow();
    ASSERT_TRUE (test::dispatchUntil ([this] { return ! logger->isVisible(); }));
}

TEST_F (Logger, ThePrintingLoopCannotGrowTheLogWithoutBound)
{
    for (int i = 0; i < ScriptLogger::maxLines * 3; ++i)
        logger->displayText ("line " + juce::String (i), false);

    logger->flush();
    const auto lines = juce::StringArray::fromLines (text().trimEnd());
    // The log may exceed maxLines by up to half before it is cut, but a cut must not leave fewer
    // than maxLines. trimEnd() above keeps the final newline from counting as a line.
    EXPECT_LE (lines.size(), ScriptLogger::maxLines + ScriptLogger::maxLines / 2);
    EXPECT_GE (lines.size(), ScriptLogger::maxLines);
    EXPECT_EQ (lines[lines.size() - 1], "line " + juce::String (ScriptLogger::maxLines * 3 - 1));
    // The oldest text goes in whole lines; a cut in mid-line would leave a first line without this
    // prefix.
    EXPECT_TRUE (lines[0].startsWith ("line "));
}

TEST_F (Logger, OnlyAShownLoggerIsOnTheDesktop)
{
    // A native window costs its repaint timer even hidden.
    EXPECT_FALSE (logger->isOnDesktop()) << "built hidden";

    logger->setVisible (true);
    ASSERT_TRUE (logger->isOnDesktop());
    EXPECT_TRUE (logger->isUsingNativeTitleBar());
    EXPECT_TRUE (logger->isResizable());

    logger->setVisible (false);
    EXPECT_FALSE (logger->isOnDesktop());
}

TEST_F (Logger, ThePlaceIsStoredWhenMovedAndRestoredAtTheNextStart)
{
    auto& settings = *AppSettings::getInstance().userSettings;
    logger->setVisible (true);
    logger->setBounds (140, 160, 420, 300);
    const auto state = settings.getValue ("scriptLoggerWindowState");
    EXPECT_TRUE (state.isNotEmpty());

    // Hiding does not write.
    logger->setVisible (false);
    logger->setTopLeftPosition (50, 50);
    EXPECT_EQ (settings.getValue ("scriptLoggerWindowState"), state);
    logger->setVisible (true);
    // Puts the window back where the stored state has it, since the move to (50, 50) was made
    // while hidden.
    logger->setBounds (140, 160, 420, 300);

    // The sink was registered by raw pointer, so it is unregistered before the logger is
    // destroyed. The second logger is never registered.
    ScriptLogSink::setCurrent (nullptr);
    logger.reset();
    logger = std::make_unique<ScriptLogger> (AppSettings::getInstance());
    EXPECT_EQ (logger->getBounds(), juce::Rectangle<int> (140, 160, 420, 300));

    // Ending while hidden keeps the place it was last seen at.
    logger->setBounds (0, 0, 300, 200);
    logger.reset();
    EXPECT_EQ (settings.getValue ("scriptLoggerWindowState"), state);
}

} // namespace
} // namespace vux
