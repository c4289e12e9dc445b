// Runs the real Vuxstage executable on a display of its own, with and without a window
// manager, on a show holding every plug-in of Debian's x42 set that has an X11 editor: a
// script opens and closes each one's editor on an OSC request. The program must stay up
// throughout, and each window shows the plug-in's own editor (an X window of the plug-in's
// inside ours; the generic editor is drawn in ours alone), those whose address the class
// library's host would cut short through the LV2 project's UI host.
#include "support/DesktopTools.h"
#include "support/PrivateDisplay.h"
#include "support/ProgramWaits.h"
#include "support/OSCProgramRun.h"
#include "support/ShowOnJack.h"

#include "document/RackSpaceManager.h"
#include "document/RackSpace.h"
#include "plugins/PluginDescription.h"

#include <gtest/gtest.h>

namespace vux
{
namespace
{
using test::runTool;

/** The x42 plug-ins of the system with an X11 editor, as the LV2 tools list them. */
juce::StringArray findX42PluginsWithX11Editors()
{
    juce::StringArray uris;

    for (const auto& uri : juce::StringArray::fromLines (runTool ({ "lv2ls" })))
        if (uri.startsWith ("http://gareus.org/oss/lv2/") && runTool ({ "lv2info", uri }).contains ("extensions/ui#X11UI"))
            uris.add (uri);

    return uris;
}

/** How many windows the X window holds, as xwininfo lists its children. */
int countChildWindows (const juce::String& windowId)
{
    for (const auto& line : juce::StringArray::fromLines (runTool ({ "xwininfo", "-children", "-id", windowId })))
        if (line.trim().endsWith ("children:") || line.trim().endsWith ("child:"))
            return line.trim().getIntValue();

    return 0;
}

/** A window title pattern that matches the text as it is. */
juce::String literally (const juce::String& text)
{
    juce::String pattern;

    for (auto c : text)
        pattern << (juce::CharacterFunctions::isLetterOrDigit (c) || c == ' ' ? juce::String::charToString (c) : juce::String ("."));

    return pattern;
}

class LV2EditorRun : public test::OSCProgramRun,
                     public ::testing::WithParamInterface<bool>
{
protected:
    void SetUp() override
    {
        OSCProgramRun::SetUp();

        if (! IsSkipped() && ! HasFatalFailure())
            writeOscSettings();
    }

    /** One rackspace "Editors" with a block "p<i>" for each plug-in, and a script that opens
        block i's editor on "/open<i>" and closes it on "/close<i>", answering each. */
    juce::File writeShow (const juce::StringArray& uris, juce::StringArray& names) const
    {
        auto& manager = RackSpaceManager::createInstance();
        manager.prompts.showProgressWindow = false;
        manager.newDocument();
        auto& r = *manager.getRackSpace (0);
        r.name = "Editors";

        juce::LV2PluginFormat lv2;
        juce::String script;

        for (int i = 0; i < uris.size(); ++i)
        {
            juce::OwnedArray<juce::PluginDescription> found;
            lv2.findAllTypesForFile (found, uris[i]);
            EXPECT_FALSE (found.isEmpty()) << uris[i];

            if (found.isEmpty())
                return {};

            const PluginDescription description (*found[0]);
            const auto id = r.addPluginFromDescription (&description, 0);
            EXPECT_NE (id, RackSpace::invalidNodeId) << uris[i];
            const auto handle = "p" + juce::String (i);
            EXPECT_TRUE (r.setNodeHandleName (id, handle).wasOk());
            r.setNodeScriptEnabled (id, true);
            names.add (description.name);

            script << "var " << handle << " : PluginBlock\n";

            for (auto [request, call] : { std::pair { "open", "OpenPlugin" }, std::pair { "close", "ClosePlugin" } })
                script << "On OSCMessageReceived(m : OSCMessage) Matching \"/" << request << i << "\"\n"
                       << "    " << call << "(" << handle << ")\n"
                       << "    OSC_SetAddress(m, \"/done\")\n    OSC_ClearArgs(m)\n    OSC_AppendStringArg(m, \"" << request << i << "\")\n"
                       << "    OSC_Send(m)\nEnd\n";
        }

        r.scriptText = script;
        auto root = manager.createXml (false);
        root->setAttribute ("activeRackSpace", 0);
        const auto show = home.getChildFile ("Editors.vux");
        EXPECT_TRUE (root->writeTo (show));
        manager.removeAllRackSpaces (true);
        return show;
    }

    /** Sends the request until the script answers that it ran it. */
    bool ask (const juce::String& request)
    {
        const auto reply = "/done s \"" + request + "\"";
        return test::askOverOsc (dump, listeningPort, { "/" + request }, [&] (const juce::String& line) { return line == reply; }, seen, 30000)
               == reply;
    }

    int seen = 0;
};

TEST_P (LV2EditorRun, EveryX42EditorOpensDrawsAndClosesAsItsOwn)
{
    const auto uris = findX42PluginsWithX11Editors();

    if (uris.isEmpty())
        GTEST_SKIP() << "x42-plugins (and lilv-utils) are not installed";

    // The show is made first: the plug-ins made for it connect the test process to the
    // display there is, which outlives the test's own.
    juce::StringArray names;
    const auto show = writeShow (uris, names);
    ASSERT_EQ (names.size(), uris.size());

    // These editors draw with OpenGL, here the system's software renderer, which hands each
    // frame to the X server through a shared memory segment. On a loaded Xvfb that hand-over
    // now and then fails with an X error on the editor's own connection, after which that
    // editor's frames never reach its window (a GPU driver has no such path). So the display
    // here offers no shared memory: every frame goes over the connection.
    test::PrivateDisplay display (GetParam(), test::PrivateDisplay::ImageTransfer::copied);
    ASSERT_TRUE (display.start()) << display.getStartFailure();

    test::AppProcess app ({ show.getFullPathName() }, home);
    ASSERT_TRUE (app.isStarted());
    ASSERT_EQ (test::askOverOsc (dump, listeningPort, { "/Vuxstage/ListAllRackspaces" },
                                 [] (const juce::String& line) { return line == "/Rackspace is 0 \"Editors\""; }, seen),
               "/Rackspace is 0 \"Editors\"") << app.getOutput();

    const auto shots = juce::SystemStats::getEnvironmentVariable ("VUX_SCREENSHOT_DIR", {});

    // The screen before any editor opened: each editor must show something else where it is
    // (a screen taken between two editors may still hold the last one's picture).
    const auto pictureFile = home.getChildFile ("screen.png");
    const auto before = test::waitForStillScreen ({ 0, 0, test::PrivateDisplay::width, test::PrivateDisplay::height }, pictureFile);

    juce::StringArray openedTwice;

    for (int i = 0; i < uris.size(); ++i)
    {
        SCOPED_TRACE (uris[i] + " (" + names[i] + ")");
        const test::WindowQuery editorWindow { "^Editors : " + literally (names[i]) + "$", &app };
        juce::String window;
        double alike = 1.0;

        // An editor that shows no picture of its own is closed and opened once more, as a
        // musician would, and named (with shared memory, above, about one opening in eighty
        // under a heavy load stayed undrawn for good). Undrawn twice is a failure.
        for (int opening = 0; opening < 2 && alike > 0.5; ++opening)
        {
            if (opening > 0)
            {
                openedTwice.add (names[i]);
                ASSERT_TRUE (ask ("close" + juce::String (i))) << app.getOutput();
                EXPECT_TRUE (test::waitForWindowToGo (editorWindow, 30000));
            }

            ASSERT_TRUE (ask ("open" + juce::String (i))) << (app.hasEnded() ? "the program " + app.describeEnd() : "") << "\n" << app.getOutput();

            window = test::waitForWindow (editorWindow, 30000);
            EXPECT_TRUE (window.isNotEmpty()) << app.getOutput();

            // No editor gives way to the generic one (which would say so in the log, by the
            // plug-in's name), and the plug-in's own is there: a window of its own inside ours.
            for (const auto& fallback : { " cannot be shown safely", " did not start" })
                EXPECT_FALSE (app.getOutput().contains ("the editor of " + names[i] + fallback)) << app.getOutput();

            if (window.isEmpty())
                break;

            EXPECT_TRUE (test::waitFor ([&] { return countChildWindows (window) > 0; }, 10000, 100))
                << "the window holds no window of the plug-in's editor";

            // The editor draws itself (some take a while): below the header, the window
            // shows something other than what was there before it opened.
            // (Raised first: without a window manager the main window now and then comes up
            // over a plug-in window that has just opened, and hides what it shows.)
            const auto content = test::waitForSettledArea ([&] { return test::windowArea (window); }).withTrimmedTop (48);
            runTool ({ "xdotool", "windowraise", window });
            alike = test::waitForScreenChangeOrNot (content, before, 0.5, pictureFile, 30000);

            if (shots.isNotEmpty() && alike > 0.5)
                pictureFile.copyFileTo (juce::File (shots).getChildFile ("lv2-editor-undrawn-" + juce::String (i) + ".png"));
        }

        if (window.isNotEmpty())
            EXPECT_LE (alike, 0.5) << "the editor showed no picture of its own, opened twice: its area stayed " << alike
                                   << " alike to the screen before it opened";

        if (shots.isNotEmpty() && window.isNotEmpty())
            test::waitForStillScreen (test::windowArea (window),
                                      juce::File (shots).getChildFile ("lv2-editor-" + juce::String (GetParam() ? "wm-" : "") + juce::String (i) + ".png"), 10000);

        ASSERT_FALSE (app.hasEnded()) << "the program " << app.describeEnd() << "\n" << app.getOutput();
        ASSERT_TRUE (ask ("close" + juce::String (i))) << (app.hasEnded() ? "the program " + app.describeEnd() : "") << "\n" << app.getOutput();
        EXPECT_TRUE (test::waitForWindowToGo (editorWindow, 30000));
    }

    if (! openedTwice.isEmpty())
        std::cout << "[   NOTE   ] drew only when opened a second time: " << openedTwice.joinIntoString (", ") << std::endl;

    EXPECT_FALSE (app.hasEnded()) << "the program " << app.describeEnd() << "\n" << app.getOutput();
}

INSTANTIATE_TEST_SUITE_P (Display, LV2EditorRun, ::testing::Bool(),
                          [] (const ::testing::TestParamInfo<bool>& info) { return info.param ? "WithWindowManager" : "WithoutWindowManager"; });

} // namespace
} // namespace vux
