// Program-change maps: assignment and lookup, what list and variation operations do to
// the numbers, bank select, program changes from the MIDI thread, and the snapshot that
// thread reads while the message thread edits the maps.
#include "ShowFixture.h"

#include <limits>
#include <thread>

namespace vux
{
namespace
{
using test::ShowFixture;
using Target = ProgramChangeMap::Target;

// A key is bank * 256 + program, so bank 1 with program 44 is key 300. Programs end at 127, which
// leaves the upper 128 keys of each bank unused.
std::optional<Target> targetOf (const ProgramChangeMap& map, int bank, int program)
{
    return map.find (bank * 256 + program);
}

TEST (ProgramChangeMapTest, LastAssignmentWinsAndMinusOneOnlyClears)
{
    ProgramChangeMap map;
    // The arguments are rackspace, variation, program and bank, in that order.
    map.assign (2, 1, 5, 0);
    // Takes key 5 away from rackspace 2. That was its only number, so the rackspace must also drop
    // out of the set of those with numbers.
    map.assign (3, 0, 5, 0);
    EXPECT_EQ (map.find (5), (Target { 3, 0 }));
    EXPECT_EQ (map.getKey (2, 1), -1);
    EXPECT_FALSE (map.hasNumbers (2));

    map.assign (3, 0, 7, 2);
    EXPECT_EQ (map.getKey (3, 0), 2 * 256 + 7) << "a variation holds one number";
    EXPECT_FALSE (map.find (5).has_value());

    // Program -1 releases the variation's old key and sets no new one, which empties the map here.
    map.assign (3, 0, -1, 0);
    EXPECT_TRUE (map.isEmpty());

    // Programs run from 0 to 127 and banks from 0 to 16383, the 14 bits of two bank-select bytes.
    // Each pair lies one step outside a range, and the map, empty before, has to stay empty.
    for (const auto& [program, bank] : { std::pair { 128, 0 }, { 0, 16384 }, { 3, -1 } })
    {
        map.assign (1, 0, program, bank);
        EXPECT_TRUE (map.isEmpty()) << program << " in bank " << bank << " is no program change";
    }
}

TEST (ProgramChangeMapTest, RenumberingFollowsRemovedAndMovedRackspacesAndVariations)
{
    ProgramChangeMap map;

    // Rackspaces 0..3 hold keys 0..3; removing 1 drops its key and shifts those behind.
    for (int r = 0; r < 4; ++r)
        map.assign (r, 0, r, 0);

    map.rackSpaceRemoved (1);
    EXPECT_FALSE (map.find (1).has_value());
    EXPECT_EQ (map.find (2), (Target { 1, 0 }));
    EXPECT_EQ (map.find (3), (Target { 2, 0 }));

    // Moving rackspace 0 to 3 of 5, with key 0 on rackspace 0 and key 3 on rackspace 3.
    map.clear();
    map.assign (0, 0, 0, 0);
    map.assign (3, 0, 3, 0);
    // Rackspaces 1 to 3 each move down one place to fill the gap, so key 3 ends on rackspace 2.
    // The opposite move below has to restore both.
    map.rackSpaceMoved (0, 3);
    EXPECT_EQ (map.find (0), (Target { 3, 0 }));
    EXPECT_EQ (map.find (3), (Target { 2, 0 }));
    map.rackSpaceMoved (3, 0);
    EXPECT_EQ (map.find (0), (Target { 0, 0 }));
    EXPECT_EQ (map.find (3), (Target { 3, 0 }));

    // Variations 0, 1, 2 with 10, 11, 12: moving 0 to 2.
    map.clear();

    for (int v = 0; v < 3; ++v)
        map.assign (4, v, 10 + v, 0);

    // The order of the numbers becomes 11, 12, 10: the moved one goes to the end and the two
    // behind it move up.
    map.variationMoved (4, 0, 2);
    EXPECT_EQ (map.getKey (4, 2), 10);
    EXPECT_EQ (map.getKey (4, 0), 11);
    EXPECT_EQ (map.getKey (4, 1), 12);

    // Deleting variation 0 of those: its number goes, later ones keep theirs one lower.
    map.variationRemoved (4, 0);
    EXPECT_FALSE (map.find (11).has_value());
    EXPECT_EQ (map.getKey (4, 0), 12);
    EXPECT_EQ (map.getKey (4, 1), 10);
}

TEST (ProgramChangeMapTest, TheMidiThreadReadsWholeSnapshotsWhileTheMapChanges)
{
    ProgramChangeMap map;
    // Both variables are shared between the two threads, hence atomic.
    std::atomic<bool> stop { false };
    std::atomic<int> torn { 0 };

    std::thread reader ([&]
    {
        while (! stop)
        {
            // One snapshot is kept for the whole check. Asking again for the second half could
            // return a newer one, and two good snapshots would then look like a torn one.
            const auto snapshot = map.getSnapshot();

            // Each step of the writer leaves every rackspace with exactly one key.
            std::set<int> rackSpaces;

            for (const auto& [key, target] : snapshot->byKey)
                rackSpaces.insert (target.rackSpace);

            // The set built from byKey must equal the one stored beside it. A snapshot published
            // half way through an edit would have a rackspace in one and not in the other.
            if (rackSpaces != snapshot->rackSpacesWithNumbers)
                ++torn;
        }
    });

    // A variation holds one number, so each step replaces that rackspace's last key. The map never
    // exceeds seven entries while its keys keep changing.
    for (int i = 0; i < 2000; ++i)
        map.assign (i % 7, 0, i % 128, i % 3);

    // The reader's loop ends only on this flag, so it has to be set before join.
    stop = true;
    reader.join();
    EXPECT_EQ (torn.load(), 0);
}

//==============================================================================
struct ProgramChanges : ShowFixture
{
    // Counts the rackspace the show already has, so the loop starts at 1 and 5 means indexes 0 to
    // 4.
    void makeRackSpaces (int count)
    {
        for (int i = 1; i < count; ++i)
            manager.createNewRackSpace (true);
    }

    // The switch itself is only posted, so the pending messages have to run before the active
    // index is read. The result is false when nothing was posted or another rackspace became
    // active.
    bool programChangeSwitchesTo (int program, int expectedIndex)
    {
        const auto posted = manager.switchToProgramNumber (program);
        test::runPendingMessages();
        return posted && manager.getActiveIndex() == expectedIndex;
    }
};

TEST_F (ProgramChanges, NewRackspacesTakeTheNextFreeNumberAcrossBanks)
{
    makeRackSpaces (3);
    EXPECT_EQ (manager.getProgramChangeForVariation (1, 0), 1);
    EXPECT_EQ (manager.getProgramChangeForVariation (2, 0), 2);

    // The used numbers are now 0, 1 and 127. The next one follows the highest and does not fill
    // the gap at 2; as 127 is the last program of bank 0, it is bank 1, program 0, which is key
    // 256.
    manager.assignProgramChange (2, 0, 127, 0, false);
    EXPECT_EQ (manager.getProgramChangeForVariation (manager.createNewRackSpace (true), 0), 256);
}

TEST_F (ProgramChanges, PcNumberFromAFileSelectsBankAndProgram)
{
    const auto target = file ("pc.vux");
    // 300 is bank 1, program 44. 99999999 / 256 gives bank 390624, far above the highest bank of
    // 16383, and -4 is below every key.
    target.replaceWithText ("<VUXRACK><RACKSPACE name=\"A\" activePreset=\"0\"><PRESET name=\"One\"/></RACKSPACE>"
                            "<RACKSPACE name=\"B\" activePreset=\"0\"><PRESET name=\"X\" pcNumber=\"-4\"/><PRESET name=\"Y\" pcNumber=\"300\"/>"
                            "<PRESET name=\"Z\" pcNumber=\"99999999\"/></RACKSPACE></VUXRACK>");
    ASSERT_TRUE (manager.loadFrom (target, false).wasOk());

    EXPECT_EQ (targetOf (manager.getProgramChanges(), 1, 44), (Target { 1, 1 }));
    EXPECT_EQ (manager.getProgramChangeForVariation (1, 0), -1);
    EXPECT_EQ (manager.getProgramChangeForVariation (1, 2), -1) << "a key no bank reaches is dropped";
    EXPECT_EQ (manager.getProgramChangeForVariation (0, 0), -1) << "a variation without pcNumber has none";

    const auto saved = manager.createXml (false);
    EXPECT_EQ (saved->getChildElement (1)->getChildByName ("PRESET")->getNextElementWithTagName ("PRESET")->getIntAttribute ("pcNumber"), 300);
}

TEST_F (ProgramChanges, BankSelectThenProgramChangeFindsItsVariation)
{
    makeRackSpaces (3);
    // Bank 130 is 1 * 128 + 2, the value the two bank-select bytes below add up to.
    manager.assignProgramChange (2, 0, 3, 130, false);

    std::thread midiThread ([this]
    {
        manager.setBankMSB (1);
        manager.setBankLSB (2);
    });
    // Joined before the bank is read, so the checks see both bytes.
    midiThread.join();

    EXPECT_EQ (manager.getBank(), 130);
    EXPECT_TRUE (manager.isProgramChangeUsed (3));
    EXPECT_TRUE (programChangeSwitchesTo (3, 2));
}

TEST_F (ProgramChanges, UnassignedProgramsSelectTheRackspaceAtThatPosition)
{
    makeRackSpaces (5);

    // Selection by position applies only to rackspaces without numbers, so the ones given at
    // creation have to go first.
    for (int r = 0; r < 5; ++r)
        manager.clearProgramChanges (r);

    manager.setBankMSB (7);
    EXPECT_TRUE (programChangeSwitchesTo (4, 4)) << "in any bank";
    EXPECT_FALSE (manager.switchToProgramNumber (200));
    EXPECT_FALSE (manager.switchToProgramNumber (5)) << "past the end of the list";
    // In bank 7 * 128 = 896 the key would be 896 * 256 plus this number, which does not fit in an
    // int.
    EXPECT_FALSE (manager.switchToProgramNumber (std::numeric_limits<int>::max())) << "a number a script may give";
    EXPECT_FALSE (manager.isProgramChangeUsed (std::numeric_limits<int>::max()));

    manager.assignProgramChange (3, 0, 9, 0, false);
    EXPECT_FALSE (manager.isProgramChangeUsed (3)) << "a rackspace with numbers of its own is only reached through them";
    EXPECT_FALSE (manager.switchToProgramNumber (3));

    // Program 1 would otherwise select rackspace 1 by position, so the refusal comes from the
    // loading flag alone.
    manager.setLoading (true);
    EXPECT_FALSE (manager.switchToProgramNumber (1));
    manager.setLoading (false);
}

TEST_F (ProgramChanges, RemovingAndMovingRackspacesRenumbers)
{
    makeRackSpaces (5);  // keys 0..4 on rackspaces 0..4
    const auto* third = manager.getRackSpace (3);

    // The order is now 1, 2, 3, 0, 4, so the former rackspace 3 is found at index 2.
    manager.moveRackSpace (0, 3, false);
    EXPECT_EQ (manager.getRackSpace (2), third);
    EXPECT_EQ (targetOf (manager.getProgramChanges(), 0, 0), (Target { 3, 0 }));
    EXPECT_EQ (targetOf (manager.getProgramChanges(), 0, 3), (Target { 2, 0 }));
    EXPECT_EQ (manager.getActiveIndex(), 3) << "the active rackspace moved with its entry";

    // Index 1 now holds the former rackspace 2, so key 2 goes with it. The keys behind it come
    // down by one: key 3 from 2 to 1, key 0 from 3 to 2.
    manager.removeRackSpace (1);
    EXPECT_FALSE (targetOf (manager.getProgramChanges(), 0, 2).has_value());
    EXPECT_EQ (targetOf (manager.getProgramChanges(), 0, 3), (Target { 1, 0 }));
    EXPECT_EQ (targetOf (manager.getProgramChanges(), 0, 0), (Target { 2, 0 }));
}

TEST_F (ProgramChanges, DeletingAVariationRenumbersLaterOnesAndKeepsTheCurrentOne)
{
    auto& r = *manager.getRackSpace (0);
    r.addVariation ("B");
    r.addVariation ("C");
    manager.assignProgramChange (0, 1, 11, 0, false);
    manager.assignProgramChange (0, 2, 12, 0, false);
    // Adding a variation makes it the current one. The test needs that, because it deletes a
    // variation in front of the current one.
    ASSERT_EQ (r.getCurrentVariation(), 2);

    ASSERT_TRUE (r.deleteVariation (1));
    // The current index has to drop from 2 to 1 with the deletion, or it would point past the end
    // of the list.
    EXPECT_EQ (r.getVariations()[r.getCurrentVariation()]->name, "C");
    EXPECT_EQ (manager.getProgramChangeForVariation (0, 1), 12);
    EXPECT_FALSE (manager.getProgramChanges().find (11).has_value());
    EXPECT_EQ (manager.getProgramChangeForVariation (0, 0), 0);
}

TEST_F (ProgramChanges, MovingAVariationTakesItsNumberAlong)
{
    auto& r = *manager.getRackSpace (0);
    r.addVariation ("B");
    r.addVariation ("C");

    for (int v = 0; v < 3; ++v)
        manager.assignProgramChange (0, v, 10 + v, 0, false);

    // The list and the numbers are moved by two calls with the same positions. Without the second
    // one the numbers would stay with the old indexes.
    r.getVariations().move (0, 2);
    manager.moveVariation (&r, 0, 2);
    EXPECT_EQ (manager.getProgramChangeForVariation (0, 2), 10);
    EXPECT_EQ (manager.getProgramChangeForVariation (0, 0), 11);
    EXPECT_EQ (manager.getProgramChangeForVariation (0, 1), 12);
}

} // namespace
} // namespace vux
