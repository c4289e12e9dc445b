// Where the program finds its scanner and resources, in the build tree and installed.
#include "platform/ProgramFiles.h"

#include <gtest/gtest.h>

namespace vux
{
namespace
{
// Builds a throwaway folder tree with empty files and folders in place of the program, its scanner
// and its resources, then compares the paths the two lookups return. The lookups take the
// program's path as an argument, so a layout can be tried without running anything from it. The
// last test instead asks about the running process itself.
TEST (ProgramFiles, TheBuildTreesFilesBesideTheProgramWinOverAnInstalledLayout)
{
    // Expected paths are relative to the temporary root. In the second row the program is
    // prefix/bin/Vuxstage and the scanner is found one level up from bin, at
    // prefix/lib/vuxstage/vrplscn.
    const struct { bool beside, installed; const char* scanner; const char* resources; } cases[] {
        { true,  false, "prefix/bin/vrplscn",              "prefix/bin/Resources" },
        { false, true,  "prefix/lib/vuxstage/vrplscn",     "prefix/share/vuxstage/Resources" },
        { true,  true,  "prefix/bin/vrplscn",              "prefix/bin/Resources" },
        { false, false, "prefix/bin/vrplscn",              "prefix/bin/Resources" },   // named where it was looked for
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ("beside ") + (c.beside ? "yes" : "no") + ", installed " + (c.installed ? "yes" : "no"));
        const juce::TemporaryFile root;
        const auto prefix = root.getFile().getChildFile ("prefix");
        const auto program = prefix.getChildFile ("bin/Vuxstage");
        ASSERT_TRUE (program.create());

        if (c.beside)
        {
            ASSERT_TRUE (program.getSiblingFile ("vrplscn").create());
            ASSERT_TRUE (program.getSiblingFile ("Resources").createDirectory());
        }

        if (c.installed)
        {
            ASSERT_TRUE (prefix.getChildFile ("lib/vuxstage/vrplscn").create());
            ASSERT_TRUE (prefix.getChildFile ("share/vuxstage/Resources").createDirectory());
        }

        EXPECT_EQ (ProgramFiles::findScannerProgramFor (program), root.getFile().getChildFile (c.scanner));
        EXPECT_EQ (ProgramFiles::findResourcesFolderFor (program), root.getFile().getChildFile (c.resources));
        // TemporaryFile's own clean-up does not remove a folder with contents, so the tree is
        // deleted here.
        root.getFile().deleteRecursively();
    }
}

TEST (ProgramFiles, AFolderNamedLikeTheScannerOrAFileNamedLikeTheResourcesIsPassedOver)
{
    const juce::TemporaryFile root;
    const auto program = root.getFile().getChildFile ("bin/Vuxstage");
    ASSERT_TRUE (program.create());
    // The kinds are swapped beside the program, so a lookup that merely asked whether the name
    // exists would stop here instead of going on to the installed layout.
    ASSERT_TRUE (program.getSiblingFile ("vrplscn").createDirectory());
    ASSERT_TRUE (program.getSiblingFile ("Resources").create());
    ASSERT_TRUE (root.getFile().getChildFile ("lib/vuxstage/vrplscn").create());
    ASSERT_TRUE (root.getFile().getChildFile ("share/vuxstage/Resources").createDirectory());

    EXPECT_EQ (ProgramFiles::findScannerProgramFor (program), root.getFile().getChildFile ("lib/vuxstage/vrplscn"));
    EXPECT_EQ (ProgramFiles::findResourcesFolderFor (program), root.getFile().getChildFile ("share/vuxstage/Resources"));
    root.getFile().deleteRecursively();
}

TEST (ProgramFiles, TheExecutableIsTheRunningProgramsRealPathWhateverTheFirstArgumentSaid)
{
    const auto executable = ProgramFiles::getExecutable();
    EXPECT_TRUE (executable.existsAsFile());
    EXPECT_EQ (executable, juce::File ("/proc/self/exe").getLinkedTarget());
    // Ties the test to the name of the test binary: renaming that target means changing this too.
    EXPECT_EQ (executable.getFileName(), "vux_tests");
}

} // namespace
} // namespace vux
