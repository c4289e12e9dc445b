// The script log's sink changes while scripts print from their thread: the main window
// removes and deletes the script logger when the program quits.
#include "script/runtime/RuntimeEngine.h"
#include "script/runtime/ScriptLogSink.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace vux
{
namespace
{
/** Takes its time over each line, as a sink that waits for its lock does. */
class SlowLogSink final : public ScriptLogSink
{
public:
    void displayText (const juce::String&, bool) override
    {
        ++callsInProgress;
        entered = true;
        std::this_thread::sleep_for (std::chrono::milliseconds (100));
        --callsInProgress;
    }

    void clear() override {}
    void open() override {}
    void close() override {}

    std::atomic<int> callsInProgress { 0 };
    std::atomic<bool> entered { false };
};

TEST (ScriptLogSink, ASinkIsRemovedOnlyOnceNoScriptIsPrintingIntoIt)
{
    auto sink = std::make_unique<SlowLogSink>();
    ScriptLogSink::setCurrent (sink.get());

    std::thread script ([] { RuntimeEngine::DisplayInLogWindow ("a line", false); });

    while (! sink->entered)
        std::this_thread::yield();

    ScriptLogSink::setCurrent (nullptr);
    EXPECT_EQ (sink->callsInProgress.load(), 0) << "the sink could be deleted under the script's call";
    script.join();

    // From now on the lines go nowhere.
    sink.reset();
    RuntimeEngine::DisplayInLogWindow ("dropped", false);
    EXPECT_EQ (ScriptLogSink::getCurrent(), nullptr);
}

} // namespace
} // namespace vux
