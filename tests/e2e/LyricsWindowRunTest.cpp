// The real Vuxstage executable under the test display opens a show whose active song has a
// lyrics file; Ctrl+E shows the lyrics window, which renders the song into a page file and
// shows it in its web view, and quitting removes the page files again.
#include "support/AppProcess.h"
#include "support/DesktopTools.h"
#include "support/ScopedEnvironmentVariable.h"
#include "support/SettingsFileReader.h"

#include "document/RackSpaceManager.h"
#include "setlist/SetlistManager.h"

#include <gtest/gtest.h>

namespace vux
{
namespace
{
using test::runTool;

const char* const amazingGrace =
    "{title: Amazing Grace}\n"
    "[G]Amazing [G7]grace, how [C]sweet the [G]sound\n"
    "That [G]saved a wretch like [D]me\n";

/** The text of a page with its character references decoded. */
juce::String decodeReferences (const juce::String& html)
{
    juce::String text;

    for (int i = 0; i < html.length(); ++i)
    {
        if (html.substring (i, i + 2) == "&#")
        {
            const auto end = html.indexOfChar (i, ';');
            const auto number = html.substring (i + 2, end);
            text += juce::String::charToString ((juce::juce_wchar) (number.startsWithIgnoreCase ("x") ? number.substring (1).getHexValue32()
                                                                                                      : number.getIntValue()));
            i = end;
        }
        else
        {
            text += html[i];
        }
    }

    return text.replace ("&nbsp;", " ");
}

class LyricsWindowRun : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
            GTEST_SKIP() << "needs an X display (scripts/test starts Xvfb)";

        ASSERT_TRUE (lyrics.createDirectory());
        ASSERT_TRUE (temporary.createDirectory());
        ASSERT_TRUE (lyrics.getChildFile ("Amazing.cho").replaceWithText (amazingGrace));
        ASSERT_TRUE (test::writeStoredValues (home.getChildFile (".config/Vuxstage/Vuxstage.settings"),
                                              { { "chordFolder", lyrics.getFullPathName() },
                                                { "scanPluginsOnStart", "0" } }));
    }

    void TearDown() override { home.deleteRecursively(); }

    /** One rackspace and one song, active, whose lyrics are "/Amazing.cho". */
    juce::File writeShow() const
    {
        auto& manager = RackSpaceManager::createInstance();
        manager.prompts.showProgressWindow = false;
        manager.newDocument();

        auto& master = SetlistManager::createInstance().getMasterList();
        auto* song = master.createSong ("Amazing Grace");
        song->songCordsLyrics = "/Amazing.cho";
        master.activeSong = master.songs.indexOf (song);

        const auto show = home.getChildFile ("Lyrics.vux");
        EXPECT_TRUE (manager.createXml (false)->writeTo (show));
        manager.removeAllRackSpaces (true);
        return show;
    }

    juce::File newestPage() const
    {
        juce::File newest;

        for (const auto& page : temporary.getChildFile ("vxchordprotemp").findChildFiles (juce::File::findFiles, false, "temp_*.html"))
            if (newest == juce::File() || page.getLastModificationTime() > newest.getLastModificationTime())
                newest = page;

        return newest;
    }

    const juce::File home { juce::File::createTempFile ("vuxstage-lyrics") };
    const juce::File lyrics { home.getChildFile ("Lyrics") };
    const juce::File temporary { home.getChildFile ("tmp") };
};

TEST_F (LyricsWindowRun, CtrlEShowsTheActiveSongsLyrics)
{
    // The file is real ChordPro: chordii formats it.
    const auto postscript = home.getChildFile ("amazing.ps");
    runTool ({ "chordii", "-o", postscript.getFullPathName(), lyrics.getChildFile ("Amazing.cho").getFullPathName() });
    EXPECT_TRUE (postscript.getSize() > 0) << "chordii could not format the file";

    const test::ScopedEnvironmentVariable tmpdir ("TMPDIR", temporary.getFullPathName());
    test::AppProcess app ({ writeShow().getFullPathName() }, home);
    ASSERT_TRUE (app.isStarted());
    ASSERT_TRUE (app.waitUntilItHandlesTermination()) << app.getOutput();

    const auto mainWindow = test::findWindow ("Vuxstage");
    ASSERT_TRUE (mainWindow.isNotEmpty()) << app.getOutput();
    juce::Thread::sleep (4000);   // the splash screen goes

    runTool ({ "xdotool", "windowfocus", "--sync", mainWindow });
    runTool ({ "xdotool", "key", "--clearmodifiers", "ctrl+e" });
    const auto lyricsWindow = test::findWindow ("Song Lyrics/Chords Editor", 30000);
    ASSERT_TRUE (lyricsWindow.isNotEmpty()) << app.getOutput();

    juce::String page;
    EXPECT_TRUE (test::waitFor ([&]
    {
        page = decodeReferences (newestPage().loadFileAsString());
        return page.contains ("<div class=title>Amazing Grace</div>");
    }, 30000)) << page;
    EXPECT_TRUE (page.contains ("Amazing")) << page;

    // The web view drew the page: the area below the tabs is not one plain colour.
    juce::Thread::sleep (3000);
    const auto shownWindow = test::findWindow ("Song Lyrics/Chords Editor", 10000);
    const auto shot = test::screenshot (shownWindow, home.getChildFile ("lyrics.png"));
    ASSERT_TRUE (shot.isValid()) << "window " << shownWindow << " at " << test::windowArea (shownWindow).toString()
                                 << ", screen " << juce::ImageFileFormat::loadFrom (home.getChildFile ("lyrics.png")).getBounds().toString();

    if (const auto keep = juce::SystemStats::getEnvironmentVariable ("VUX_KEEP_SCREENSHOTS", {}); keep.isNotEmpty())
        home.getChildFile ("lyrics.png").copyFileTo (juce::File (keep).getChildFile ("lyrics-window.png"));

    const auto pageArea = shot.getClippedImage (shot.getBounds().withTrimmedTop (90).reduced (10));
    const auto corner = pageArea.getPixelAt (0, 0);
    auto differing = 0;

    for (int y = 0; y < pageArea.getHeight(); y += 2)
        for (int x = 0; x < pageArea.getWidth(); x += 2)
            differing += pageArea.getPixelAt (x, y) != corner ? 1 : 0;

    EXPECT_GT (differing, 50) << "the page area is blank";

    app.sendTerminationRequest();
    EXPECT_EQ (app.waitForExit(), std::optional<int> (0)) << app.getOutput();
    EXPECT_FALSE (temporary.getChildFile ("vxchordprotemp").exists()) << "the page files are removed at the end";

    // The web view's page process (this program started again) ends with it.
    EXPECT_TRUE (test::waitFor ([]
    {
        return runTool ({ "pgrep", "-f", juce::String (VUX_APP_EXECUTABLE) + " --juce-gtkwebkitfork-child" }).isEmpty();
    }, 10000)) << "a page process outlived the program";
}

} // namespace
} // namespace vux
