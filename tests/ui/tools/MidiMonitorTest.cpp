// The MIDI monitor: its lock-free queue, the panel's cap and clearing, and the window that
// the MIDI control listener feeds from the MIDI input thread while it is shown.
#include "control/MIDIControlTestFixture.h"
#include "app/AppSettings.h"
#include "app/Globals.h"
#include "engine/AllocationCounter.h"
#include "support/ModalAnswers.h"

#include "ui/tools/MIDIMonitorPanel.h"
#include "ui/tools/MidiMonitorQueue.h"
#include "ui/tools/MIDIMonitorWindow.h"

#include <thread>

namespace vux
{
namespace
{
using juce::MidiMessage;

// The tests work upwards through three layers: the queue alone, with two producer threads and one
// consumer; the panel, which takes messages from other threads and moves them to its list; and the
// window, fed through a virtual MIDI input. The window tests take the waiting messages explicitly
// before they read the list. This helper builds controller 7 messages whose value wraps at 128, so
// message number 500 carries 116, and the time stamp is in seconds.
MidiMessage controller (int value, double time = 1.0)
{
    return MidiMessage::controllerEvent (1, 7, value % 128).withTimeStamp (time);
}

TEST (MidiMonitorQueue, TwoProducersLoseNothingAndKeepTheirOwnOrder)
{
    // There is room for 4096 records, while the two producers push 2 x 1500 = 3000 in all.
    MidiMonitorQueue queue (4096);
    constexpr int perProducer = 1500;
    std::atomic<bool> producing { true };
    std::vector<int> seen[2];

    const auto produce = [&queue] (int producer)
    {
        const juce::String source (producer == 0 ? "MIDI" : "Audio");

        for (int i = 0; i < perProducer; ++i)
        {
            // The second byte tells the consumer which producer sent the record. The third wraps
            // at 128, so the full count travels in the time stamp instead.
            const juce::uint8 data[] = { 0xb0, (juce::uint8) producer, (juce::uint8) (i % 128) };

            // A full queue drops; the consumer keeps up here, so try again.
            while (! queue.push (source, data, 3, (double) i))
                std::this_thread::yield();
        }
    };

    std::thread midi (produce, 0), audio (produce, 1);
    // A third thread waits for both producers and only then lowers the flag, which leaves this
    // thread free to keep emptying the queue meanwhile.
    std::thread stop ([&] { midi.join(); audio.join(); producing = false; });

    const auto take = [&] (const MidiMonitorQueue::Record& record)
    {
        const auto producer = record.data[1];
        EXPECT_STREQ (record.source, producer == 0 ? "MIDI" : "Audio");
        seen[producer].push_back ((int) record.timeStamp);
    };

    while (producing.load())
        queue.popAll (take);

    stop.join();
    // Records pushed after the last popAll() in the loop but before the flag fell are still
    // waiting, so one more pass is needed for the counts to come out at 1500.
    queue.popAll (take);

    for (const auto& times : seen)
    {
        ASSERT_EQ ((int) times.size(), perProducer);
        EXPECT_TRUE (std::is_sorted (times.begin(), times.end())) << "each producer's messages arrive in order";
    }
}

TEST (MidiMonitorQueue, AFullQueueDropsAndCountsAndLongMessagesKeepTheirStart)
{
    // Ten pushes into eight places: the first eight stay and the last two are refused and counted.
    MidiMonitorQueue queue (8);
    const juce::uint8 note[] = { 0x90, 60, 100 };

    for (int i = 0; i < 10; ++i)
        queue.push ("Keys", note, 3, i);

    EXPECT_EQ (queue.getNumDropped(), 2);
    EXPECT_EQ (queue.popAll ([] (const auto&) {}), 8);

    juce::HeapBlock<juce::uint8> sysex (400);

    // After the 0xf0 start byte each byte holds its own index modulo 128, so byte 127 must read
    // 127 if the start of the message was kept.
    for (int i = 0; i < 400; ++i)
        sysex[i] = (juce::uint8) (i == 0 ? 0xf0 : i % 0x80);

    // The name is 5 x 40 = 200 characters long, which is cut so that the last byte of the field is
    // left for the terminator.
    queue.push (juce::String::repeatedString ("Port ", 40), sysex, 400, 0.0);
    queue.popAll ([] (const MidiMonitorQueue::Record& record)
    {
        EXPECT_EQ (record.size, MidiMonitorQueue::maxMessageBytes);
        EXPECT_EQ (record.data[127], 127);
        EXPECT_EQ (std::strlen (record.source), (size_t) MidiMonitorQueue::maxSourceBytes - 1) << "cut and terminated";
    });

    queue.push ("Keys", note, 3, 0.0);
    queue.discardAll();
    EXPECT_EQ (queue.popAll ([] (const auto&) {}), 0);
}

TEST (MidiMonitorPanel, AddingFromAnAudioThreadNeitherLocksNorAllocates)
{
    if (! test::AllocationCounter::isAvailable())
        GTEST_SKIP() << "the allocator belongs to the sanitizer";

    MIDIMonitorPanel panel;
    // The string and the message are made before counting starts, since building a string may
    // allocate and only addMessage() is being measured.
    const juce::String source ("MIDI Monitor");
    const auto message = MidiMessage::noteOn (1, 60, (juce::uint8) 100);
    const auto before = test::AllocationCounter::getCount();

    std::thread audio ([&]
    {
        // Counting starts inside the thread, so that the allocation std::thread makes for its own
        // start is left out.
        test::AllocationCounter::startCounting();

        for (int i = 0; i < 500; ++i)
            panel.addMessage (source, message);

        test::AllocationCounter::stopCounting();
    });
    audio.join();

    EXPECT_EQ (test::AllocationCounter::getCount() - before, 0);
    panel.takePendingMessages();
    // All 500 are listed because this is one below the 501 entries that the list keeps.
    EXPECT_EQ (panel.getList().getNumEntries(), 500);
}

TEST (MidiMonitorPanel, HidingTheSourceStartsTheDescriptionAt74)
{
    MIDIMonitorPanel panel;
    auto& list = panel.getList();
    // With the source column shown, the description starts at 74 + (int) (522 * 0.4) = 74 + 208 =
    // 282.
    EXPECT_EQ (list.getDescriptionX (600), 74 + (int) ((600 - 78) * 0.4));

    list.hideSource = true;
    EXPECT_EQ (list.getDescriptionX (600), 74);

    EXPECT_EQ (list.getBounds(), juce::Rectangle<int> (8, 40, 600 - 17, 400 - 50));
}

//==============================================================================
struct MidiMonitorWindowTest : test::MIDIControlTest
{
    // The window must stay declared first: the two references below are taken from it, and members
    // are initialised in the order of declaration.
    MIDIMonitorWindow window { Globals::getInstance(), AppSettings::getInstance() };
    MIDIMonitorPanel& panel = window.getPanel();
    MIDIMonitorPanel::MIDIItemsListBox& list = panel.getList();

    int entriesAfterTaking()
    {
        panel.takePendingMessages();
        return list.getNumEntries();
    }
};

TEST_F (MidiMonitorWindowTest, MidiThreadAndAudioThreadTogetherLeaveThe501Newest)
{
    window.setVisible (true);
    ASSERT_TRUE (window.isShown());

    std::thread input ([] {
        for (int i = 0; i < 600; ++i)
            devices().sendFromVirtualInput ("Keys", controller (i, 10.0 + i * 0.001));
    });
    // Joining here before the second thread starts fixes the order in the queue: 600 messages from
    // the input, then 401 from the block.
    input.join();

    const juce::String block ("MIDI Monitor");
    std::thread audio ([&] {
        for (int i = 0; i < 401; ++i)
            panel.addMessage (block, controller (i, 20.0 + i * 0.001));
    });
    audio.join();

    // Of 1001 messages the first 500 go. Entries 0 to 99 are the input's numbers 500 to 599, and
    // entries 100 to 500 are the block's 0 to 400.
    ASSERT_EQ (entriesAfterTaking(), 501);
    EXPECT_EQ (list.getEntry (0).source, "Keys");
    EXPECT_EQ (list.getEntry (0).message.getControllerValue(), 500 % 128) << "the oldest kept is the MIDI thread's 501st";
    EXPECT_EQ (list.getEntry (500).source, "MIDI Monitor");
    EXPECT_EQ (list.getEntry (500).message.getControllerValue(), 400 % 128);
    // The queue held all 1001 at once; trimming the list to 501 does not count as dropping.
    EXPECT_EQ (panel.getNumDropped(), 0);
}

TEST_F (MidiMonitorWindowTest, OpeningClosingAndClearEmptyItAndTheNextMessageIsTimeZero)
{
    // Times are shown in milliseconds since the first message after a clear, so 5.0 and 5.25
    // seconds read as 0 and 250. Each call uses another start to show that the old zero point is
    // gone.
    const auto sendTwo = [this] (double start)
    {
        send (controller (1, start));
        send (controller (2, start + 0.25));
        ASSERT_EQ (entriesAfterTaking(), 2);
        EXPECT_EQ (list.getTimeText (0), "0");
        EXPECT_EQ (list.getTimeText (1), "250");
    };

    window.setVisible (true);
    sendTwo (5.0);

    window.closeButtonPressed();
    EXPECT_FALSE (window.isVisible());
    EXPECT_EQ (list.getNumEntries(), 0) << "closing clears";

    window.setVisible (true);
    sendTwo (9.0);

    // A message still waiting in the queue when "Clear" is pressed goes too.
    send (controller (3, 9.5));
    test::ModalAnswers::clickButton (panel, "Clear");
    test::runPendingMessages();   // a click is delivered later, as a user's is
    EXPECT_EQ (entriesAfterTaking(), 0);
    sendTwo (12.0);

    // Shown again while still shown: nothing is cleared.
    window.setVisible (true);
    EXPECT_EQ (list.getNumEntries(), 2);
}

TEST_F (MidiMonitorWindowTest, AHiddenWindowAddsNothing)
{
    send (controller (1));
    EXPECT_EQ (entriesAfterTaking(), 0);

    window.setVisible (true);
    send (controller (2));
    // Hiding this way, unlike the close button, keeps what was already queued: message 2 is still
    // taken below, while message 3 never gets in.
    window.setVisible (false);
    send (controller (3));
    ASSERT_EQ (entriesAfterTaking(), 1);
    EXPECT_EQ (list.getEntry (0).message.getControllerValue(), 2);
}

TEST_F (MidiMonitorWindowTest, OnlyAShownWindowIsOnTheDesktopAndItShowsAgainWhereItWas)
{
    // A native window costs its repaint timer even hidden.
    EXPECT_FALSE (window.isOnDesktop()) << "built hidden";

    window.setVisible (true);
    ASSERT_TRUE (window.isOnDesktop());
    EXPECT_TRUE (window.isUsingNativeTitleBar());
    // The bounds are set while the window is on the desktop. Hiding takes it off, so the place has
    // to survive without a native window.
    window.setBounds (100, 120, 320, 700);

    window.setVisible (false);
    EXPECT_FALSE (window.isOnDesktop());

    window.setVisible (true);
    EXPECT_TRUE (window.isOnDesktop());
    EXPECT_TRUE (window.isShowing());
    EXPECT_EQ (window.getBounds(), juce::Rectangle<int> (100, 120, 320, 700));
}

TEST_F (MidiMonitorWindowTest, TheWindowKeepsItsPlaceAndLimits)
{
    EXPECT_EQ (window.getName(), "MIDI Monitor");
    EXPECT_EQ (window.getScreenPosition(), juce::Point<int> (60, 60));

    window.setVisible (true);
    // The width is below the lower limit and the height above the upper one.
    // setBoundsConstrained() applies the limits, which a plain setBounds() would pass by.
    window.setBoundsConstrained ({ 100, 120, 200, 2000 });
    EXPECT_EQ (window.getWidth(), 300) << "no narrower than 300";
    EXPECT_EQ (window.getHeight(), 1500) << "no taller than 1500";

    window.setBoundsConstrained ({ 100, 120, 320, 700 });
    const auto stored = AppSettings::getInstance().userSettings->getValue ("midiWindowPos");
    EXPECT_TRUE (stored.isNotEmpty());

    // The first window is still open, so its place must have been stored when it moved and not
    // only when it is destroyed.
    MIDIMonitorWindow second { Globals::getInstance(), AppSettings::getInstance() };
    EXPECT_EQ (second.getBounds(), window.getBounds()) << "a new window comes back where the last one was";
}

} // namespace
} // namespace vux
