// Where the program's file choosers start on an account whose documents folder does not
// exist yet, and the save chooser that opens with the keyboard in its file name field, so
// that a name typed at once is the name saved.
#include "app/FileChoosers.h"
#include "support/MessageLoop.h"
#include "support/ModalAnswers.h"
#include "support/ScopedEnvironmentVariable.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <optional>

namespace vux
{
namespace
{
/** A home folder of the test's own, with no documents folder in it yet. */
struct FreshHome
{
    FreshHome() { home.createDirectory(); }
    ~FreshHome() { home.deleteRecursively(); }

    juce::File documents() const { return home.getChildFile ("Documents"); }

    const juce::File home { juce::File::createTempFile ("vuxstage-choosers") };
    const test::ScopedEnvironmentVariable homeVariable { "HOME", home.getFullPathName() };

    JUCE_DECLARE_NON_COPYABLE (FreshHome)
};

TEST (FileChoosers, AChooserStartsOnlyInAFolderThatExistsMakingTheDefaultOnes)
{
    struct Case
    {
        const char* wanted;     // below the home folder; empty for nothing asked
        const char* expected;   // below the home folder
        const char* made;       // the folder made, below the home folder; empty for none
    };

    const Case cases[] = {
        { "", "Documents", "Documents" },
        { "Documents/Untitled.vux", "Documents/Untitled.vux", "Documents" },
        { "Documents/Vuxstage Song Lyrics-Chords/Blue Moon.pro", "Documents/Vuxstage Song Lyrics-Chords/Blue Moon.pro",
          "Documents/Vuxstage Song Lyrics-Chords" },
        { "Documents/Vuxstage Recordings", "Documents/Vuxstage Recordings", "Documents/Vuxstage Recordings" },
        { "Documents/VXPluginPresets/Maker/Synth", "Documents/VXPluginPresets/Maker/Synth", "Documents/VXPluginPresets/Maker/Synth" },
        { "Documents/Vuxstage Scripts/Rackspace", "Documents/Vuxstage Scripts/Rackspace", "Documents/Vuxstage Scripts" },
        // Folders of the user's own are never made: the nearest one that exists is taken.
        { "Gone/Deeper/Song.pro", "Song.pro", "" },
        { "Documents/Mine/Show.vux", "Show.vux", "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.wanted);
        const FreshHome fresh;
        const auto wanted = juce::String (c.wanted).isEmpty() ? juce::File() : fresh.home.getChildFile (c.wanted);

        EXPECT_EQ (FileChoosers::getStart (wanted).getFullPathName(), fresh.home.getChildFile (c.expected).getFullPathName());

        if (juce::String (c.made).isNotEmpty())
            EXPECT_TRUE (fresh.home.getChildFile (c.made).isDirectory());
        else
            EXPECT_FALSE (fresh.documents().exists());
    }

    // What exists is taken as it stands.
    const FreshHome fresh;
    const auto file = fresh.home.getChildFile ("Show.vux");
    ASSERT_TRUE (file.replaceWithText ("<VUXRACK/>"));
    EXPECT_EQ (FileChoosers::getStart (file), file);
    EXPECT_EQ (FileChoosers::getStart (fresh.home), fresh.home);
}

TEST (FileChoosers, AFileNameInADefaultFolderIsProposedThereNeverMadeIntoAFolder)
{
    struct Case
    {
        const char* wanted;     // below the home folder
        const char* patterns;   // the chooser's
        bool isFolder;          // what the start is made into
    };

    const Case cases[] = {
        { "Documents/Vuxstage Song Lyrics-Chords/Test Song.pro", "*.pro;*.cho;*.chopro", false },
        { "Documents/Vuxstage Song Lyrics-Chords/Test Song.pro", "", false },
        { "Documents/Vuxstage Scripts/Rackspace.vxscript", "*.vxscript", false },
        // A preset folder named after a plug-in whose name has a point is still a folder.
        { "Documents/VXPluginPresets/Maker/Synth 1.5", "*.fxp;*.vstpreset", true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.wanted) + " " + c.patterns);
        const FreshHome fresh;
        const auto wanted = fresh.home.getChildFile (c.wanted);

        EXPECT_EQ (FileChoosers::getStart (wanted, c.patterns), wanted);
        EXPECT_EQ (wanted.isDirectory(), c.isFolder);
        EXPECT_TRUE (wanted.getParentDirectory().isDirectory()) << "the folder it lies in is made";
    }
}

TEST (FileChoosers, ADefaultFolderThatCannotBeMadeGivesWayToOneThatExists)
{
    // A file where the documents folder should be: no folder can be made there.
    const FreshHome fresh;
    ASSERT_TRUE (fresh.documents().replaceWithText ("not a folder"));

    EXPECT_EQ (FileChoosers::getStart (fresh.documents().getChildFile ("Untitled.vux")), fresh.home.getChildFile ("Untitled.vux"));
    EXPECT_EQ (FileChoosers::getStart (fresh.documents().getChildFile (FileChoosers::lyricsFolderName).getChildFile ("A.pro")),
               fresh.home.getChildFile ("A.pro"));
}

/** The save chooser's window and its file name field, as the user meets them. */
struct SaveChooserOnScreen
{
    explicit SaveChooserOnScreen (juce::Component& modal)
        : browser (test::ModalAnswers::find<juce::FileBrowserComponent> (modal)),
          field (browser != nullptr ? test::ModalAnswers::find<juce::TextEditor> (*browser) : nullptr)
    {
        // Other tests' windows share the X server and can take its focus; the user clicks the
        // chooser's title, which gives the window the keyboard but no component of it.
        if (auto* peer = modal.getPeer(); peer != nullptr && ! peer->isFocused())
        {
            peer->grabFocus();
            test::dispatchUntil ([peer] { return peer->isFocused(); }, 2000);
        }
    }

    /** Types the text where the keyboard is. */
    static void type (juce::Component& modal, const juce::String& text)
    {
        for (auto character : text)
            modal.getPeer()->handleKeyPress (juce::KeyPress (character, {}, character));
    }

    static void pressReturn (juce::Component& modal)
    {
        modal.getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::returnKey));
    }

    juce::FileBrowserComponent* browser;
    juce::TextEditor* field;
};

TEST (FileChoosers, ANameTypedAtOnceIntoASaveChooserIsTheNameSaved)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "needs an X display (scripts/test starts Xvfb)";

    const FreshHome fresh;
    test::ModalAnswers answers;
    juce::File shownFolder;
    bool shownFolderExists = false, fieldHadTheKeyboard = false, fieldGotItBack = false;

    answers.then ([&] (juce::Component& modal)
    {
        const SaveChooserOnScreen chooser (modal);
        ASSERT_NE (chooser.field, nullptr);
        shownFolder = chooser.browser->getRoot();
        shownFolderExists = shownFolder.isDirectory();
        fieldHadTheKeyboard = test::dispatchUntil ([&] { return chooser.field->hasKeyboardFocus (false); }, 5000);
        SaveChooserOnScreen::type (modal, "Mi");

        // The window loses the focus and gets it back, and is brought to the front: at once
        // the keyboard is in the field again, with what was typed.
        modal.getPeer()->handleFocusLoss();
        modal.getPeer()->handleFocusGain();
        modal.toFront (true);
        fieldGotItBack = chooser.field->hasKeyboardFocus (false);
        SaveChooserOnScreen::type (modal, "ne.vux");
        SaveChooserOnScreen::pressReturn (modal);

        // Keys that went elsewhere may leave the chooser open.
        const juce::Component::SafePointer<juce::Component> open (&modal);

        if (! test::dispatchUntil ([&] { return open == nullptr || ! open->isCurrentlyModal(); }, 3000))
            test::ModalAnswers::clickButton (*open, "Cancel");
    });

    const auto chosen = FileChoosers::chooseFileToSave ("Save a test", fresh.documents().getChildFile ("Untitled.vux"), "*.vux");

    EXPECT_EQ (shownFolder.getFullPathName(), fresh.documents().getFullPathName());
    EXPECT_TRUE (shownFolderExists) << "the documents folder is made for the chooser";
    EXPECT_TRUE (fieldHadTheKeyboard);
    EXPECT_TRUE (fieldGotItBack);
    EXPECT_EQ (chosen.getFullPathName(), fresh.documents().getChildFile ("Mine.vux").getFullPathName());
}

} // namespace
} // namespace vux
