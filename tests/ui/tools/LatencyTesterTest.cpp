// The latency tester: the latencies a device reports, five runs averaged, the failures, and
// a real loop from the program's first output to its first input on the JACK server.
#include "support/CommandTestSupport.h"
#include "support/JackTestClient.h"
#include "support/MessageLoop.h"
#include "support/NullAudioDevice.h"

#include "app/Globals.h"
#include "app/VuxAudioDeviceManager.h"
#include "ui/tools/LatencyMeter.h"
#include "ui/tools/LatencyTesterComponent.h"

#include <gtest/gtest.h>

namespace vux
{
namespace
{
using test::ModalAnswers;

TEST (LatencyTesterLogic, ReportedLatencyAddsTheBufferRoundedToATenth)
{
    struct Case { int samples, buffer; double rate; bool excludeBuffer; double expected; };
    for (const auto& c : { Case { 64, 256, 48000.0, false, 6.6 }, Case { 64, 256, 48000.0, true, 1.3 },
                           Case { 0, 256, 48000.0, false, 5.3 }, Case { 0, 128, 44100.0, false, 2.9 },
                           Case { 64, 256, 0.0, false, 0.0 } })
        EXPECT_DOUBLE_EQ (getReportedLatency (c.samples, c.buffer, c.rate, c.excludeBuffer), c.expected)
            << c.samples << " samples, " << c.buffer << " @ " << c.rate;

    EXPECT_EQ (getReportedInputLatency (nullptr, false), 0.0);
}

/** The application's audio device manager on the null device, whose inputs hear silence. */
struct LatencyTesterTest : ::testing::Test
{
    LatencyTesterTest()
    {
        opened = test::NullAudioDeviceType::openOn (devices);
        test::NullAudioDeviceType::getProbe().inputAmplitude = 0.0f;
    }

    ~LatencyTesterTest() override
    {
        panel.reset();
        devices.closeAudioDevice();
    }

    LatencyTesterComponent& open()
    {
        panel = std::make_unique<LatencyTesterComponent> (devices);
        return *panel;
    }

    juce::AudioDeviceManager& devices = Globals::getInstance().getAudioDeviceManager();
    bool opened = false;
    std::unique_ptr<LatencyTesterComponent> panel;
};

TEST_F (LatencyTesterTest, TheReadyStateShowsTheDeviceAndItsReportedLatencies)
{
    ASSERT_TRUE (opened);
    auto& tester = open();
    EXPECT_EQ (tester.getDeviceText(), "Current device: Null Device\n256 samples @ 48000Hz (5.3ms)");
    EXPECT_EQ (tester.getInputText(), "5.3ms");
    EXPECT_EQ (tester.getOutputText(), "5.3ms");
    EXPECT_EQ (tester.getRoundTripText(), "10.6ms");
    EXPECT_EQ (tester.getInputTooltip(), "Device reports input latency of 0ms. Buffer latency is: 5.3ms");
    EXPECT_EQ (tester.getStatusText(), "READY.");
    EXPECT_EQ (tester.getMeasuredText(), "-- ms");
    EXPECT_EQ (tester.getMeasureButton().getBounds(), juce::Rectangle<int> (152, 72, 200, 24));
}

TEST_F (LatencyTesterTest, FiveRunsAreAveragedToATenth)
{
    ASSERT_TRUE (opened);
    auto& tester = open();
    tester.getMeter().timeout = 600000;   // the results below come from the test, not the meter
    tester.startTest();
    EXPECT_FALSE (tester.getMeasureButton().isEnabled()) << "no second test while one runs";
    EXPECT_EQ (tester.getStatusText(), "MEASURING...");

    for (auto result : { 9.36f, 9.38f, 9.41f, 9.39f, 9.40f })
        tester.handleResult (result);

    EXPECT_EQ (tester.getMeasuredText(), "9.4ms");
    EXPECT_TRUE (tester.getMeasureButton().isEnabled());
    EXPECT_EQ (tester.getStatusText(), "READY.");
}

TEST_F (LatencyTesterTest, NoSignalEndsTheTestWithAnErrorOneSecondAfterTheRunBegan)
{
    ASSERT_TRUE (opened);
    auto& tester = open();
    ModalAnswers answers;
    answers.then (test::click ("OK"));

    tester.startTest();
    tester.handleResult (9.3f);   // two runs succeed; the third hears nothing
    const auto thirdStarted = juce::Time::getMillisecondCounterHiRes();
    tester.handleResult (9.3f);

    ASSERT_TRUE (test::dispatchUntil ([&] { return answers.allAnswered(); }));
    EXPECT_GE (juce::Time::getMillisecondCounterHiRes() - thirdStarted, 990.0);
    EXPECT_EQ (answers.getTitlesSeen(), juce::StringArray ({ "Error" }));
    EXPECT_EQ (tester.getLatencySum(), 0.0f) << "the first two runs are dropped";
    EXPECT_EQ (tester.getRunsLeft(), 0);
    EXPECT_EQ (tester.getMeasuredText(), "-- ms");
    EXPECT_TRUE (tester.getMeasureButton().isEnabled());
}

TEST_F (LatencyTesterTest, WithoutChannelsNothingStarts)
{
    devices.closeAudioDevice();
    auto& tester = open();
    EXPECT_EQ (tester.getDeviceText(), "");
    EXPECT_EQ (tester.getInputText(), "0ms");

    ModalAnswers answers;
    answers.then (test::click ("OK"));
    tester.getMeasureButton().triggerClick();
    ASSERT_TRUE (test::dispatchUntil ([&] { return answers.allAnswered(); }));
    EXPECT_EQ (answers.getTitlesSeen(), juce::StringArray ({ "Cannot perform measurement" }));
    EXPECT_TRUE (tester.getMeasureButton().isEnabled());
}

//==============================================================================
bool jackConnect (const juce::String& from, const juce::String& to)
{
    juce::ChildProcess connect;
    return connect.start (juce::StringArray { "jack_connect", from, to }) && connect.waitForProcessToFinish (10000)
           && connect.getExitCode() == 0;
}

TEST (LatencyTesterOnJack, ALoopFromTheFirstOutputToTheFirstInputMeasuresOnePeriod)
{
    test::JackTestClient peer;

    if (! peer.open())
        GTEST_SKIP() << "no JACK server";

    juce::AudioDeviceManager devices;
    ASSERT_EQ (peer.becomeAudioDeviceOf (devices), "");
    auto* device = devices.getCurrentAudioDevice();
    ASSERT_NE (device, nullptr);
    const auto period = device->getCurrentBufferSizeSamples() / device->getCurrentSampleRate() * 1000.0;

    // Other programs on the server may carry the same client name with a number added: the
    // port that feeds the peer's first input is this program's own first output.
    const auto out = peer.getFirstSource();
    ASSERT_TRUE (out.endsWith (":out_1")) << out;
    const auto in = out.upToLastOccurrenceOf (":", true, false) + "in_1";
    ASSERT_TRUE (jackConnect (out, in));

    {
        LatencyTesterComponent tester (devices);
        EXPECT_TRUE (tester.getDeviceText().endsWith (juce::String (device->getCurrentBufferSizeSamples()) + " samples @ "
                                                      + juce::String (device->getCurrentSampleRate()) + "Hz ("
                                                      + juce::String (std::floor (period * 10.0 + 0.5) / 10.0) + "ms)"))
            << tester.getDeviceText();

        ModalAnswers answers;
        answers.then (test::click ("OK"));   // an "Error" box, which the check below reports
        tester.startTest();
        ASSERT_TRUE (test::dispatchUntil ([&] { return tester.getMeasureButton().isEnabled(); }));
        test::runPendingMessages();
        EXPECT_TRUE (answers.getTitlesSeen().isEmpty()) << answers.getTitlesSeen().joinIntoString (", ");
        // One period on a quiet machine, as jack_iodelay measures this loop (5.3 ms). The
        // part measured by the clock follows the dummy server's cycles, which come late and
        // then early again on a busy machine, so only "arrived within the next cycles, well
        // before the one-second time-out" is checked here.
        EXPECT_GT (tester.getAverageLatency(), 0.0f);
        EXPECT_LT (tester.getAverageLatency(), 2.0 * period + 1.0);
        EXPECT_EQ (tester.getMeasuredText(), juce::String (tester.getAverageLatency()) + "ms");
    }

    devices.closeAudioDevice();
}

} // namespace
} // namespace vux
