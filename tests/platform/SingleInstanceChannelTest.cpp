/*
 * Drives both ends of the channel in one process: a SingleInstanceChannel claims a rendezvous file
 * and becomes the running instance, and handOver finds it through that file and sends a command
 * line. The tests then dispatch messages on their own thread until the handler has recorded the
 * line, because a true result from handOver does not show that the handler has run. Rendezvous
 * paths are made fresh, so tests do not meet on one lock or port.
 */
#include "platform/SingleInstanceChannel.h"

#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace vux
{
namespace
{
using test::dispatchUntil;

// A bare JUCE connection that reaches the channel's port without going through handOver, so it can
// send a message of its own making. The destructor disconnects because JUCE's connection thread
// could otherwise call the overrides of an object already half destroyed.
struct Intruder final : public juce::InterprocessConnection
{
    Intruder() : juce::InterprocessConnection (false, 0x56555853) {}
    ~Intruder() override { disconnect(); }
    void connectionMade() override {}
    void connectionLost() override {}
    void messageReceived (const juce::MemoryBlock&) override {}
};

class SingleInstanceChannelTest : public ::testing::Test
{
protected:
    juce::File rendezvous (const juce::String& name) const
    {
        return juce::File (juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {}))
            .getChildFile ("Vuxstage").getChildFile (name + "-" + juce::Uuid().toString());
    }

    /** Starts the running instance's channel, recording what it is handed. */
    void startRunning()
    {
        running = std::make_unique<SingleInstanceChannel> (file);
        ASSERT_TRUE (running->isRunningInstance());
        running->onCommandLineReceived ([this] (const juce::String& commandLine) { received.add (commandLine); });
    }

    const juce::File file { rendezvous ("running") };
    std::unique_ptr<SingleInstanceChannel> running;
    juce::StringArray received;
};

TEST_F (SingleInstanceChannelTest, LaterStartHandsItsCommandLineToTheRunningOne)
{
    ASSERT_NO_FATAL_FAILURE (startRunning());

    EXPECT_TRUE (SingleInstanceChannel::handOver (file, "\"/shows/My Show.vux\""));
    EXPECT_TRUE (SingleInstanceChannel::handOver (file, "second"));

    // Each later start is its own connection, so the two may arrive in either order.
    ASSERT_TRUE (dispatchUntil ([&] { return received.size() == 2; }));
    // Sorted with letter case, the quote mark comes before 's', which gives the order expected
    // below.
    received.sort (false);
    EXPECT_EQ (received, juce::StringArray ({ "\"/shows/My Show.vux\"", "second" }));
}

TEST_F (SingleInstanceChannelTest, AHandOverThatRunsTheMessageLoopOutlivesItsConnection)
{
    // Opening a handed-over show runs the message loop while the show loads ("Loading
    // Vux..."); meanwhile the later start disconnects and its connection is deleted.
    running = std::make_unique<SingleInstanceChannel> (file);
    ASSERT_TRUE (running->isRunningInstance());
    running->onCommandLineReceived ([this] (const juce::String& commandLine)
    {
        // The line is recorded after the nested loop, so it arrives intact only if commandLine and
        // the handler's captures outlive the connection that brought them.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (500);
        received.add (commandLine);
    });

    EXPECT_TRUE (SingleInstanceChannel::handOver (file, "first.vux"));
    ASSERT_TRUE (dispatchUntil ([&] { return received.size() == 1; }));
    EXPECT_TRUE (SingleInstanceChannel::handOver (file, "second.vux"));
    ASSERT_TRUE (dispatchUntil ([&] { return received.size() == 2; }));

    // The deleted connections' last calls are delivered too.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
    EXPECT_EQ (received, juce::StringArray ({ "first.vux", "second.vux" }));
}

TEST_F (SingleInstanceChannelTest, MessagesWithoutTheTokenAreDropped)
{
    ASSERT_NO_FATAL_FAILURE (startRunning());

    // The file's text starts with the port and a space: "40123 abc" would give 40123.
    const auto port = file.loadFileAsString().upToFirstOccurrenceOf (" ", false, false).getIntValue();
    Intruder intruder;
    ASSERT_TRUE (intruder.connectToSocket ("127.0.0.1", port, 5000));
    const juce::String forged ("guess\n/etc/passwd");
    EXPECT_TRUE (intruder.sendMessage (juce::MemoryBlock (forged.toRawUTF8(), forged.getNumBytesAsUTF8())));

    EXPECT_TRUE (SingleInstanceChannel::handOver (file, "genuine"));
    ASSERT_TRUE (dispatchUntil ([&] { return received.contains ("genuine"); }));
    // The genuine line may overtake the forged one, so dispatch a little longer to let a wrongly
    // accepted one show up.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    EXPECT_EQ (received, juce::StringArray ({ "genuine" }));

    struct stat info {};
    ASSERT_EQ (::stat (file.getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_EQ (info.st_mode & 0777, 0600u) << "the token is for its user only";
}

TEST_F (SingleInstanceChannelTest, HandOverWithoutARunningInstanceFails)
{
    EXPECT_FALSE (SingleInstanceChannel::handOver (rendezvous ("nobody"), "x", 200));
}

TEST_F (SingleInstanceChannelTest, SeparateFilesRunSideBySideAndTheLockIsFreedOnExit)
{
    const auto first = rendezvous ("a"), second = rendezvous ("b");

    {
        // Each file has its own lock, so both channels run at once; leaving the scope must remove
        // the file and free the path for a new claim.
        const SingleInstanceChannel a (first), b (second);
        EXPECT_TRUE (a.isRunningInstance());
        EXPECT_TRUE (b.isRunningInstance());
    }

    EXPECT_FALSE (first.exists());
    const SingleInstanceChannel again (first);
    EXPECT_TRUE (again.isRunningInstance());
}

} // namespace
} // namespace vux
