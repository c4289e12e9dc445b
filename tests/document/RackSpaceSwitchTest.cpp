// Switching rackspaces and variations: requests from the MIDI and message threads at once,
// variation-only switches, stepping through variations and rackspaces, removal and the
// switch lock, and the global transpose.
#include "ShowFixture.h"
#include "support/LockHeldElsewhere.h"

#include "app/NotificationNames.h"

#include <thread>

namespace vux
{
namespace
{
using test::ShowFixture;

// Switches between five rackspaces and checks which one ends up active and what is announced. The
// fixture listens to the application's action broadcaster and gathers its messages in one list.
// Broadcasts and posted switches are only carried out when pending messages run, so a test
// triggers something, runs the messages and then compares. The list grows until a test clears it.
struct Switching : ShowFixture, juce::ActionListener
{
    Switching()
    {
        // Adds four to the rackspace that the show already has, which gives the indices 0 to 4.
        for (int i = 1; i < 5; ++i)
            manager.createNewRackSpace (true);

        // Messages from the setup are delivered before the fixture starts to listen, so they never
        // reach the list.
        test::runPendingMessages();
        Globals::getInstance().getActionBroadcaster().addActionListener (this);
    }

    // The broadcaster outlives the fixture and must not keep a pointer to it.
    ~Switching() override { Globals::getInstance().getActionBroadcaster().removeActionListener (this); }

    void actionListenerCallback (const juce::String& message) override { messages.add (message); }

    // Action messages are delivered asynchronously, so the list is complete only after the pending
    // ones have run.
    juce::StringArray messagesAfterDelivery()
    {
        test::runPendingMessages();
        return messages;
    }

    juce::StringArray messages;
};

// Makes the two requests overlap at a fixed point, without timing: the knob's change callback runs
// in the middle of the message thread's switch and sends the MIDI request from there.
TEST_F (Switching, TwoRequestsAtOnceFromTheMidiAndMessageThreadsCarryOutExactlyOne)
{
    ASSERT_TRUE (deviceOpen);

    // The MIDI thread's request arrives while the message thread's switch is applying the
    // incoming variation, or the message thread's request while the MIDI one is posted.
    auto& knob = test::addWidget (*manager.getRackSpace (2));
    // The variation must hold the knob's value, so that switching to rackspace 2 applies it and
    // sets off the callback.
    manager.getRackSpace (2)->getVariations()[0]->captureWidgetValues();
    bool midiAccepted = false;

    const auto requestFromMidiThread = [&]
    {
        std::thread midiThread ([&] { midiAccepted = manager.requestSwitch (1, -1); });
        // The message thread waits here, so requestSwitch() must return without needing that
        // thread; otherwise both would hang.
        midiThread.join();
    };

    for (const auto midiFirst : { false, true })
    {
        SCOPED_TRACE (midiFirst ? "MIDI first" : "message thread first");
        ASSERT_TRUE (manager.switchToRackSpace (0, -1, true));
        knob.onValueChange = midiFirst ? std::function<void (float)>() : [&] (float) { requestFromMidiThread(); };

        if (midiFirst)
            requestFromMidiThread();

        const auto messageAccepted = manager.switchToRackSpace (2, -1, true);
        // Detached before the pending messages run, so that a posted switch cannot start another
        // request through the knob.
        knob.onValueChange = nullptr;
        test::runPendingMessages();

        // Exactly one side is accepted, and it is the one that came first.
        EXPECT_NE (midiAccepted, messageAccepted);
        EXPECT_EQ (midiAccepted, midiFirst);
        EXPECT_EQ (manager.getActiveIndex(), midiFirst ? 1 : 2);
    }
}

TEST_F (Switching, RequestsMeetingAPendingOrRunningSwitchAreDropped)
{
    EXPECT_TRUE (manager.requestSwitch (3, -1));
    EXPECT_FALSE (manager.requestSwitch (1, -1)) << "the first is still waiting for the message thread";
    EXPECT_FALSE (manager.switchToRackSpace (2, -1, true));
    test::runPendingMessages();
    EXPECT_EQ (manager.getActiveIndex(), 3);

    {
        // The lock can be entered again by the thread that holds it, so only a second thread finds
        // it busy. The join happens under the lock and would never return if the request waited
        // for it.
        const juce::ScopedLock sl (manager.getSwitchLock());
        // Starts as true so that the check passes only if the request really returned false.
        bool accepted = true;
        std::thread midiThread ([&] { accepted = manager.requestSwitch (1, -1); });
        midiThread.join();
        EXPECT_FALSE (accepted) << "the MIDI thread never waits for a busy switch lock";
    }

    EXPECT_TRUE (manager.requestSwitch (1, -1)) << "a dropped request leaves nothing behind";
}

TEST_F (Switching, RackspaceAndVariationSwitchesAnnounceWhatChanged)
{
    auto& second = *manager.getRackSpace (1);
    second.addVariation ("B");
    second.addVariation ("C");
    manager.switchToRackSpace (0, -1, true);
    // Delivers what the preparation caused before the list is cleared; in the other order those
    // messages would count for the switch below.
    messagesAfterDelivery();
    messages.clear();

    ASSERT_TRUE (manager.switchToRackSpace (1, 0, true));
    EXPECT_TRUE (manager.getRackSpace (1)->isActive());
    EXPECT_FALSE (manager.getRackSpace (0)->isActive());
    EXPECT_TRUE (messagesAfterDelivery().contains (MSG_RACK_SPACE_SWITCHED));
    EXPECT_EQ (second.getCurrentVariation(), 0);

    messages.clear();
    ASSERT_TRUE (manager.switchToRackSpace (1, 2, true));
    EXPECT_EQ (second.getCurrentVariation(), 2);
    const auto variationOnly = messagesAfterDelivery();
    EXPECT_TRUE (variationOnly.contains (MSG_VARIATION_SWITCHED));
    // Moving within the active rackspace must not look like a rackspace switch to listeners, and
    // it starts no dynamic loading either.
    EXPECT_FALSE (variationOnly.contains (MSG_RACK_SPACE_SWITCHED));
    EXPECT_FALSE (manager.isDynamicLoadingTimerRunning());

    // With five rackspaces, 9 lies past the end and -1 before the start. Both are refused and the
    // active rackspace stays.
    EXPECT_FALSE (manager.switchToRackSpace (9, -1, true));
    EXPECT_FALSE (manager.switchToRackSpace (-1, -1, true));
    EXPECT_EQ (manager.getActiveIndex(), 1);
}

TEST_F (Switching, StepsRunThroughVariationsIntoTheNeighbours)
{
    // Rackspace 2 now has variations 0 and 1, so stepping up from rackspace 3 must arrive at 1 and
    // not at 0.
    manager.getRackSpace (2)->addVariation ("B");
    manager.switchToRackSpace (3, 0, true);

    manager.moveUp();
    EXPECT_EQ (manager.getActiveIndex(), 2);
    EXPECT_EQ (manager.getRackSpace (2)->getCurrentVariation(), 1) << "the last variation of the previous rackspace";

    manager.moveDown();
    EXPECT_EQ (manager.getActiveIndex(), 3);
    EXPECT_EQ (manager.getRackSpace (3)->getCurrentVariation(), 0);

    manager.switchToRackSpace (4, 0, true);
    manager.moveDown();
    EXPECT_EQ (manager.getActiveIndex(), 4) << "nothing after the last variation of the last rackspace";

    // Rackspace 3 has a single variation, so with this restriction there is nowhere to step. The
    // setting is shared by the whole application and is therefore reset at the end.
    AppSettings::getInstance().restrictMoveToVariations = true;
    manager.switchToRackSpace (3, 0, true);
    manager.moveUp();
    EXPECT_EQ (manager.getActiveIndex(), 3);
    AppSettings::getInstance().restrictMoveToVariations = false;
}

TEST_F (Switching, RemovingRackspacesKeepsTheActiveOneOrSwitchesToANeighbour)
{
    auto* fourth = manager.getRackSpace (3);
    manager.switchToRackSpace (3, -1, true);

    // Removing index 1 moves the active rackspace from 3 to 2: the index changes, the object does
    // not.
    manager.removeRackSpace (1);
    EXPECT_EQ (manager.getCurrentRackSpace (false), fourth);
    EXPECT_EQ (manager.getActiveIndex(), 2);

    // Four are left, so index 3 is the last one and moves to index 2 when the active one before it
    // goes.
    auto* next = manager.getRackSpace (3);
    manager.removeRackSpace (2);
    EXPECT_EQ (manager.getCurrentRackSpace (false), next) << "the one that took its place";

    manager.removeRackSpace (2);
    EXPECT_EQ (manager.getActiveIndex(), 1) << "the removed one was last: the new last one";

    // Two are left at this point; removing index 0 twice empties the show, which is expressed by
    // index -1 and a null pointer.
    manager.removeRackSpace (0);
    manager.removeRackSpace (0);
    EXPECT_EQ (manager.getNumRackSpaces(), 0);
    EXPECT_EQ (manager.getActiveIndex(), -1);
    EXPECT_EQ (manager.getCurrentRackSpace (false), nullptr);
}

TEST_F (Switching, RemovalGivesUpWhileAnotherThreadHoldsTheSwitchLock)
{
    // Limits how often removal tries for the lock, so the test is not held up while the lock stays
    // busy.
    manager.switchLockAttempts = 3;
    {
        const test::LockHeldElsewhere busy (manager.getSwitchLock());
        manager.removeRackSpace (1);
        EXPECT_FALSE (manager.removeAllRackSpaces (false));
    }

    EXPECT_EQ (manager.getNumRackSpaces(), 5);
    // The announcement goes out before the lock is tried, so the closing message must follow even
    // when nothing was removed; listeners can rely on the pair.
    const auto delivered = messagesAfterDelivery();
    EXPECT_TRUE (delivered.contains (MSG_RACK_SPACE_ABOUT_TO_CHANGE));
    EXPECT_TRUE (delivered.contains (MSG_RACK_SPACE_CHANGED));
}

TEST_F (Switching, GlobalTransposeAcceptsOnlyItsRange)
{
    // 128 and -128 lie one step outside the range and leave 0, while -127 and 12 are taken as they
    // are.
    for (const auto& [value, expected] : { std::pair { 128, 0 }, { -128, 0 }, { -127, -127 }, { 12, 12 } })
    {
        manager.setGlobalTranspose (value, true);
        EXPECT_EQ (manager.getGlobalTranspose(), expected) << value;
    }
}

} // namespace
} // namespace vux
