#include "platform/MessageLoop.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <functional>
#include <vector>

namespace vux
{
namespace
{

/** Pipes whose read ends have callbacks on the message loop; each callback counts the bytes
    it reads and then runs what the test gives it. */
class ReadablePipes
{
public:
    explicit ReadablePipes (size_t count) : pipes (count), bytesRead (count, 0), afterRead (count)
    {
        for (size_t i = 0; i < count; ++i)
        {
            if (::pipe2 (pipes[i].data(), O_NONBLOCK | O_CLOEXEC) != 0)
                continue;

            juce::LinuxEventLoop::registerFdCallback (pipes[i][0], [this, i] (int fd)
            {
                char byte = 0;

                while (::read (fd, &byte, 1) == 1)
                    ++bytesRead[i];

                if (afterRead[i])
                    std::exchange (afterRead[i], nullptr)();
            });
            registered.push_back (pipes[i][0]);
        }
    }

    ~ReadablePipes()
    {
        for (const auto fd : registered)
            juce::LinuxEventLoop::unregisterFdCallback (fd);

        for (const auto& ends : pipes)
            for (const auto fd : ends)
                ::close (fd);
    }

    bool isComplete() const { return registered.size() == pipes.size(); }
    void makeReadable (size_t i) const { [[maybe_unused]] const auto written = ::write (pipes[i][1], "x", 1); }
    int readEnd (size_t i) const { return pipes[i][0]; }

    void unregister (int fd)
    {
        if (const auto it = std::find (registered.begin(), registered.end(), fd); it != registered.end())
        {
            juce::LinuxEventLoop::unregisterFdCallback (fd);
            registered.erase (it);
        }
    }

    std::vector<std::array<int, 2>> pipes;
    std::vector<int> bytesRead;
    std::vector<std::function<void()>> afterRead;

private:
    std::vector<int> registered;
};

// The outer loop finds two descriptors ready at once; the first one's callback makes many more
// ready and runs a loop of its own, as a dialog or a settle after a load does, which handles
// them. The class library's loop then went on to the second through a list the inner loop had
// grown (a freed one: a crash, or under the address sanitizer a use after free).
TEST (MessageLoop, ALoopRunInsideACallbackLeavesTheOuterOneSoundWhicheverLoopItIs)
{
    for (const auto innerIsTheLibrarys : { true, false })
    {
        SCOPED_TRACE (innerIsTheLibrarys ? "the inner loop is the class library's" : "the inner loop is ours");
        constexpr size_t count = 12;
        ReadablePipes pipes (count);
        ASSERT_TRUE (pipes.isComplete());

        pipes.afterRead[0] = [&]
        {
            for (size_t i = 2; i < count; ++i)
                pipes.makeReadable (i);

            if (innerIsTheLibrarys)
                juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
            else
                MessageLoop::runFor (20);
        };

        pipes.makeReadable (0);
        pipes.makeReadable (1);
        EXPECT_TRUE (MessageLoop::runFor (50));

        for (size_t i = 0; i < count; ++i)
            EXPECT_EQ (pipes.bytesRead[i], 1) << "pipe " << i;
    }
}

TEST (MessageLoop, ACallbackTakenAwayByAnEarlierOneOfTheSameRoundIsNotCalled)
{
    ReadablePipes pipes (2);
    ASSERT_TRUE (pipes.isComplete());
    // Descriptors are handled in their order; the first one's callback takes the second away.
    const auto first = pipes.readEnd (0) < pipes.readEnd (1) ? 0u : 1u;
    const auto second = 1u - first;
    pipes.afterRead[first] = [&] { pipes.unregister (pipes.readEnd (second)); };

    pipes.makeReadable (0);
    pipes.makeReadable (1);
    EXPECT_TRUE (MessageLoop::dispatchReady (100));

    EXPECT_EQ (pipes.bytesRead[first], 1);
    EXPECT_EQ (pipes.bytesRead[second], 0);
}

TEST (MessageLoop, RunningForNoTimeStillHandlesWhatIsWaiting)
{
    bool delivered = false;
    juce::MessageManager::callAsync ([&] { delivered = true; });
    EXPECT_TRUE (MessageLoop::runFor (0));
    EXPECT_TRUE (delivered);
}

} // namespace
} // namespace vux
