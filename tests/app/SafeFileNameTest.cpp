// Names that become path components: whatever a name holds, it becomes one file name inside
// the folder meant for it, and a "Save As" starts there.
#include "app/FileChoosers.h"
#include "app/SafeFileName.h"

#include <gtest/gtest.h>

namespace vux
{
namespace
{
// Each character outside the allowed set becomes one underscore, without merging neighbours:
// "../x" has three such characters and gives "___x". Different names can therefore end up as the
// same file name, as "My Pad" and "My-Pad" do.
TEST (SafeFileName, OnlyAsciiLettersAndDigitsSurviveSoEachNameIsOneFileInTheFolder)
{
    const auto longName = juce::String::repeatedString ("a", 300);

    // The literal with \x85 is split before "bo" because b is a hex digit and would otherwise be
    // read as part of the escape. Those two bytes are one character and give one underscore.
    const struct { juce::String name; juce::String file; } cases[] {
        { "My Pad",                               "My_Pad" },
        { "My-Pad",                               "My_Pad" },
        { juce::String::fromUTF8 ("\xc3\x85" "bo"), "_bo" },      // a letter outside ASCII
        { "../x",                                 "___x" },     // never a way out of the folder
        { "a;b",                                  "a_b" },
        { "Lead 2",                               "Lead_2" },
        { ".",                                    "_" },
        { "..",                                   "__" },
        { "...",                                  "___" },
        { "/",                                    "_" },
        { juce::String::fromUTF8 ("a\0b", 3),     "a" },        // the text ends at the NUL
        { "",                                     "_" },
        { "\t\n",                                 "__" },
        { longName,                               longName.substring (0, SafeFileName::maxLength) },
    };

    const auto folder = juce::File ("/music/shows");

    for (const auto& c : cases)
    {
        const auto safe = SafeFileName::make (c.name);
        EXPECT_EQ (safe, c.file) << c.name;
        // getChildFile resolves dots and slashes, so the parent stays the same folder only if the
        // name is a single path component.
        EXPECT_EQ (folder.getChildFile (safe + ".rackspace").getParentDirectory(), folder) << c.name;
        // Common file systems limit a name to 255 bytes. The extension with a copy number takes 15
        // of them, which leaves at most 240 for the name itself.
        EXPECT_LE (safe.getNumBytesAsUTF8() + (int) std::strlen (".rackspace (99)"), 255) << c.name;
    }
}

TEST (SafeFileName, SaveAsStartsInTheDocumentsFolderOrBesideThePreviousFile)
{
    juce::TemporaryFile folder;
    ASSERT_TRUE (folder.getFile().createDirectory());
    // This file is never created: only its folder matters for the suggestion.
    const auto previous = folder.getFile().getChildFile ("old.vux");
    const auto documents = FileChoosers::getDocumentsFolder();

    // Taken as a path, "a/../../b" would climb out of the starting folder and land beside it.
    for (const auto* title : { "..", ".", "...", "/", "a/../../b" })
    {
        SCOPED_TRACE (title);
        const auto beside = SafeFileName::saveAsSuggestion (previous, title, ".vux");
        EXPECT_EQ (beside.getParentDirectory(), folder.getFile()) << beside.getFullPathName();
        EXPECT_EQ (beside.getFileExtension(), ".vux");

        // Without a previous file the suggestion falls back to the documents folder.
        const auto fresh = SafeFileName::saveAsSuggestion ({}, title, ".rackspace");
        EXPECT_EQ (fresh.getParentDirectory(), documents) << fresh.getFullPathName();
    }

    // With "Keys.vux" really on disk, the suggestion has to move on to a numbered name.
    ASSERT_TRUE (folder.getFile().getChildFile ("Keys.vux").replaceWithText ("x"));
    EXPECT_EQ (SafeFileName::saveAsSuggestion (previous, "Keys", ".vux").getFileName(), "Keys(2).vux")
        << "never an existing file";
}
} // namespace
} // namespace vux
