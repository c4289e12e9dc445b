// The real Vuxstage opens a show whose second rackspace has a script that does not compile:
// the show opens whole, and a warning box names the rackspace and where the error is.
#include "support/AppProcess.h"

#include <gtest/gtest.h>

namespace vux
{
namespace
{
/** The ids of the windows whose title is the text, as `xdotool search --name` finds them. */
juce::StringArray findWindows (const juce::String& title)
{
    juce::ChildProcess search;

    if (! search.start (juce::StringArray { "xdotool", "search", "--name", title }))
        return {};

    const auto output = search.readAllProcessOutput();
    return juce::StringArray::fromLines (output.trim());
}

class ScriptShowRun : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
            GTEST_SKIP() << "needs an X display (scripts/test starts Xvfb)";

        home = juce::File::createTempFile ("vuxstage-script");
        ASSERT_TRUE (home.getChildFile (".config/Vuxstage").createDirectory());

        juce::XmlElement settings ("PROPERTIES");
        auto* value = settings.createNewChildElement ("VALUE");
        value->setAttribute ("name", "scanPluginsOnStart");
        value->setAttribute ("val", "0");
        ASSERT_TRUE (settings.writeTo (home.getChildFile (".config/Vuxstage/Vuxstage.settings")));
    }

    void TearDown() override { home.deleteRecursively(); }

    juce::File writeShow() const
    {
        juce::XmlElement root ("VUXRACK");
        root.setAttribute ("version", 3.4);
        root.setAttribute ("activeRackSpace", 0);

        const auto addRackSpace = [&root] (const char* name, const char* script)
        {
            auto* rackSpace = root.createNewChildElement ("RACKSPACE");
            rackSpace->setAttribute ("name", name);
            rackSpace->createNewChildElement ("SCRIPT_CONTENT")->addTextElement (script);
        };

        addRackSpace ("Fine", "var x : Integer\nOn Activate x = 1 End");
        addRackSpace ("Broken", "var x : Integer\nvar y : Integer\nvar End");

        const auto show = home.getChildFile ("Scripts.vux");
        EXPECT_TRUE (root.writeTo (show));
        return show;
    }

    juce::File home;
};

TEST_F (ScriptShowRun, ABrokenScriptBringsUpItsWarningAndTheShowStaysOpen)
{
    test::AppProcess app ({ writeShow().getFullPathName() }, home);
    ASSERT_TRUE (app.isStarted());

    EXPECT_TRUE (test::waitFor ([] { return ! findWindows ("Script error in rackspace: Broken").isEmpty(); }, 60000))
        << app.getOutput();
    EXPECT_TRUE (findWindows ("Script error in rackspace: Fine").isEmpty());

    // The program goes on with the show while the box is up; the test ends it.
    EXPECT_FALSE (app.waitForExit (500).has_value()) << app.getOutput();
}

} // namespace
} // namespace vux
