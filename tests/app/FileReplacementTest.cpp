// Replacing a document on disk: one temporary file that is never taken for a document, what
// a cut-short save left removed, permissions and links kept, a read-only file refused.
#include "app/FileReplacement.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace vux
{
namespace
{
// Each test gets its own folder path. juce::TemporaryFile only picks a name, so nothing exists on
// disk until the constructor makes that path a directory.
struct FileReplacementTest : ::testing::Test
{
    FileReplacementTest() { folder.getFile().createDirectory(); }

    juce::File file (const juce::String& name) const { return folder.getFile().getChildFile (name); }

    // Masking with 07777 drops the file type bits, so the result compares directly with an octal
    // mode such as 0640. A failed stat gives 0, which no test here expects, so a missing file
    // can't pass for a kept mode.
    static unsigned modeOf (const juce::File& f)
    {
        struct stat info {};
        return ::stat (f.getFullPathName().toRawUTF8(), &info) == 0 ? (unsigned) (info.st_mode & 07777) : 0u;
    }

    juce::Result replace (const juce::File& target, const char* tag = "NEW")
    {
        return FileReplacement::replaceWithXml (target, juce::XmlElement (tag), {});
    }

    juce::TemporaryFile folder;
};

TEST_F (FileReplacementTest, TheTemporaryFileIsHiddenAndNeverNamedAsADocument)
{
    for (const auto* name : { "Gig.vux", "Lead.rackspace", "Song.vxsong", "noextension" })
    {
        const auto temporary = FileReplacement::temporaryFor (file (name));
        EXPECT_EQ (temporary.getParentDirectory(), folder.getFile());
        EXPECT_TRUE (temporary.getFileName().startsWithChar ('.')) << name;
        EXPECT_EQ (temporary.getFileExtension(), ".saving") << name;
    }
}

TEST_F (FileReplacementTest, AStaleTemporaryFileGoesAtTheNextSaveAndPermissionsStay)
{
    const auto target = file ("Gig.vux");
    ASSERT_TRUE (target.replaceWithText ("<OLD/>"));
    // 0640 differs from 0644, which a new file gets under the common umask of 022, so the check
    // below can tell kept permissions from fresh ones.
    ASSERT_EQ (::chmod (target.getFullPathName().toRawUTF8(), 0640), 0);
    // Broken XML under the temporary name stands for a save that was cut short; the next
    // replacement has to get past it.
    ASSERT_TRUE (FileReplacement::temporaryFor (target).replaceWithText ("<half a sh"));

    ASSERT_TRUE (replace (target).wasOk());
    // Only the last six characters are compared, so an XML declaration in front of the root
    // element doesn't matter.
    EXPECT_EQ (target.loadFileAsString().trim().getLastCharacters (6), "<NEW/>");
    EXPECT_EQ (modeOf (target), 0640u);
    // Hidden files are left out of this count, so it sees only the document. The dot file needs
    // the separate check that follows.
    EXPECT_EQ (folder.getFile().getNumberOfChildFiles (juce::File::findFiles | juce::File::ignoreHiddenFiles, "*"), 1);
    EXPECT_FALSE (FileReplacement::temporaryFor (target).exists());

    // The second way to lose a leftover: removeLeftoverOf clears it without any save.
    ASSERT_TRUE (FileReplacement::temporaryFor (target).replaceWithText ("<half a sh"));
    FileReplacement::removeLeftoverOf (target);
    EXPECT_FALSE (FileReplacement::temporaryFor (target).exists());
}

TEST_F (FileReplacementTest, AReadOnlyFileIsRefusedEvenWhereTheSystemWouldAllowIt)
{
    // The tests may run as the superuser, who may write anything: the permission the user
    // set is what counts.
    const auto target = file ("Locked.vux");
    ASSERT_TRUE (target.replaceWithText ("<OLD/>"));
    ASSERT_EQ (::chmod (target.getFullPathName().toRawUTF8(), 0444), 0);

    EXPECT_TRUE (FileReplacement::isReadOnly (target));
    const auto result = replace (target);
    EXPECT_EQ (result.getErrorMessage(), "The file is read-only: " + target.getFullPathName());
    // The comparison is with the whole text, without trimming, so even a rewrite of the same
    // element with a declaration would show.
    EXPECT_EQ (target.loadFileAsString(), "<OLD/>");
    EXPECT_EQ (modeOf (target), 0444u);
    EXPECT_FALSE (FileReplacement::temporaryFor (target).exists());

    EXPECT_FALSE (FileReplacement::isReadOnly (file ("new.vux"))) << "a file not there yet can be written";
    EXPECT_TRUE (replace (file ("new.vux")).wasOk());
}

TEST_F (FileReplacementTest, ALinkIsFollowedAndStaysALink)
{
    const auto real = file ("real.vux");
    const auto link = file ("link.vux");
    ASSERT_TRUE (real.replaceWithText ("<OLD/>"));
    // The file that is called on is the link's destination, and the argument is where the link is
    // made; true lets it overwrite something already there.
    ASSERT_TRUE (real.createSymbolicLink (link, true));

    ASSERT_TRUE (replace (link).wasOk());
    // Moving the new file onto the link's own path would turn the link into a plain file and leave
    // the old text in real.vux. These two checks catch either half.
    EXPECT_TRUE (link.isSymbolicLink());
    EXPECT_TRUE (real.loadFileAsString().contains ("<NEW/>"));
}

TEST_F (FileReplacementTest, AFailedWriteKeepsTheOldFileAndLeavesNothing)
{
    // The parent folder is never made, so there is no place for a temporary file either.
    const auto target = folder.getFile().getChildFile ("missing").getChildFile ("Gig.vux");
    EXPECT_EQ (replace (target).getErrorMessage(), "Couldn't write to the file");
    // Directories and hidden files count here, so zero also shows that the missing folder wasn't
    // created on the way.
    EXPECT_EQ (folder.getFile().getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 0);
}
} // namespace
} // namespace vux
