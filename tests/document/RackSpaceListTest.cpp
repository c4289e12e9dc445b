// The show's list of rackspaces: the names new and copied rackspaces are given, and a
// rackspace file brought into the show, read or refused.
#include "ShowFixture.h"

namespace vux
{
namespace
{
using test::ShowFixture;

struct RackSpaceList : ShowFixture
{
    /** The show holds rackspaces of exactly these names, in this order. */
    void nameRackSpaces (const juce::StringArray& names)
    {
        manager.removeAllRackSpaces (true);

        for (const auto& name : names)
            manager.getRackSpace (manager.createNewRackSpace (true))->name = name;
    }
};

TEST_F (RackSpaceList, UniqueNamesCountFromOneAfterTheBase)
{
    struct Case
    {
        juce::StringArray taken;
        const char* asked;
        const char* given;
    };

    const Case cases[] = {
        { {}, "Piano", "Piano" },
        { { "piano" }, "Piano", "Piano_1" },
        { { "Piano", "Piano_1" }, "Piano", "Piano_2" },
        { { "Piano_3" }, "Piano_3", "Piano_1" },
        { { "Piano_1" }, "Piano_3", "Piano_3" },
        { { "Piano_3", "Piano_1" }, "Piano_3", "Piano_2" },
        { { "Rackspace" }, "", "Rackspace_1" },
        { {}, "", "Rackspace" },
        // A number above 0 after the last "_" goes, read as a C library reads a number:
        // white space and a sign before the digits, anything after them.
        { { "Piano_+3" }, "Piano_+3", "Piano_1" },
        { { "Piano_ 3" }, "Piano_ 3", "Piano_1" },
        { { "Piano_3b" }, "Piano_3b", "Piano_1" },
        { { "Bass_2_7" }, "Bass_2_7", "Bass_2_1" },
        { { "_2" }, "_2", "_1" },
        // Anything else after the "_" stays with the base.
        { { "Take_0" }, "Take_0", "Take_0_1" },
        { { "Take_-2" }, "Take_-2", "Take_-2_1" },
        { { "Take_x" }, "Take_x", "Take_x_1" },
        { { "Take_" }, "Take_", "Take__1" },
    };

    for (const auto& c : cases)
    {
        nameRackSpaces (c.taken);
        EXPECT_EQ (manager.makeUniqueRackSpaceName (c.asked), juce::String (c.given))
            << "\"" << c.asked << "\" beside " << c.taken.joinIntoString (", ");
    }
}

TEST_F (RackSpaceList, AnImportedRackspaceJoinsTheShowActiveWithTheNextProgramChange)
{
    buildShow (2);
    manager.getRackSpace (1)->name = "Strings";
    const auto exported = file ("Strings.rackspace");
    ASSERT_TRUE (manager.getRackSpace (1)->saveDocument (exported).wasOk());

    manager.importRackSpace (exported.getFullPathName());

    ASSERT_EQ (manager.getNumRackSpaces(), 3);
    EXPECT_EQ (manager.getActiveIndex(), 2);
    EXPECT_EQ (manager.getRackSpace (2)->getName(), "Strings_1") << "named apart from the one it came from";
    EXPECT_EQ (manager.getProgramChangeForVariation (2, 0), 2) << "the key the new rackspace was given stays";
    EXPECT_EQ (manager.getRackSpace (2)->getVariations().size(), 2) << "its variations came with it";
    EXPECT_FALSE (manager.isLoading());
}

TEST_F (RackSpaceList, AFileThatIsNoRackspaceLeavesNoRackspaceBehind)
{
    buildShow (3);
    manager.switchToRackSpace (1, -1, true);

    const juce::String texts[] = { "<VUXRACK/>", "not a file of ours", "" };

    for (const auto& text : texts)
    {
        const auto notARackspace = file ("other.rackspace");
        notARackspace.replaceWithText (text);

        manager.importRackSpace (notARackspace.getFullPathName());

        EXPECT_EQ (manager.getNumRackSpaces(), 3) << text;
        EXPECT_EQ (manager.getActiveIndex(), 2) << "the removal switched to the new last one: " << text;
        EXPECT_EQ (manager.getProgramChangeForVariation (2, 0), 2) << text;
        EXPECT_FALSE (manager.isLoading()) << text;
    }
}

} // namespace
} // namespace vux
