// Which hosted LV2 editors the class library can show safely, on Debian's real plug-ins: an
// x42 plug-in addressed with a fragment would reach its editor under another address, so its
// editor would not start and the program would end on the next call into it.
#include "plugins/LV2EditorHosting.h"

#include "plugins/PluginTestSupport.h"

#include <gtest/gtest.h>

#ifndef VUX_SANITIZED
 #define VUX_SANITIZED 0
#endif

namespace vux
{
namespace
{
TEST (LV2EditorHosting, AnAddressThatTheEditorWouldGetOtherwiseIsRefusedAndSaysWhy)
{
    struct Case
    {
        const char* uri;
        bool showable;
    };

    for (const auto& c : { Case { "http://gareus.org/oss/lv2/fil4#stereo", false }, Case { "http://gareus.org/oss/lv2/darc#mono", false },
                           Case { "http://gareus.org/oss/lv2/balance", true }, Case { "http://drobilla.net/plugins/mda/EPiano", true },
                           Case { "urn:zamaudio:ZamComp", true } })
    {
        SCOPED_TRACE (c.uri);
        const auto reason = LV2EditorHosting::whyOwnEditorCannotBeShown (juce::String (c.uri));
        EXPECT_EQ (reason.isEmpty(), c.showable) << reason;

        if (! c.showable)
            EXPECT_TRUE (reason.contains (c.uri) && reason.contains (juce::String (c.uri).upToFirstOccurrenceOf ("#", false, false) + "\""))
                << reason;
    }
}

TEST (LV2EditorHosting, AHostedX42PluginWithAFragmentIsRefusedAndOthersAreNot)
{
    for (const auto& [uri, showable] : { std::pair { "http://gareus.org/oss/lv2/fil4#stereo", false },
                                         std::pair { "http://gareus.org/oss/lv2/balance", true } })
    {
        SCOPED_TRACE (uri);
        const auto instance = test::makeLV2Instance (uri);

        if (instance == nullptr)
            GTEST_SKIP() << "x42-plugins is not installed";

        EXPECT_TRUE (instance->hasEditor());
        EXPECT_EQ (LV2EditorHosting::whyOwnEditorCannotBeShown (*instance).isEmpty(), showable);
    }

    juce::AudioProcessorGraph notAPlugin;
    EXPECT_TRUE (LV2EditorHosting::whyOwnEditorCannotBeShown (notAPlugin).isEmpty());
}

TEST (LV2EditorHosting, AnEditorTheClassLibraryWouldRefuseIsShownThroughTheUIHostWhenItHasAnX11One)
{
    const auto fil4 = test::makeLV2Instance ("http://gareus.org/oss/lv2/fil4#stereo");
    const auto epiano = test::makeLV2Instance ("http://drobilla.net/plugins/mda/EPiano");

    if (fil4 == nullptr || epiano == nullptr)
        GTEST_SKIP() << "x42-plugins and mda-lv2 are needed";

    juce::AudioProcessorGraph notAPlugin;
    struct Case
    {
        const juce::AudioProcessor& processor;
        const char* whyNot;
    };

    for (const auto& c : { Case { *fil4, "" }, Case { *epiano, "it has no editor for an X11 window" },
                           Case { notAPlugin, "it is not an LV2 plug-in" } })
    {
        SCOPED_TRACE (c.processor.getName());
        juce::String whyNot;
        EXPECT_EQ (LV2EditorHosting::canShowThroughUIHost (c.processor, nullptr, whyNot), juce::String (c.whyNot).isEmpty());
        EXPECT_EQ (whyNot, c.whyNot);
    }
}

// The class library's own editor for an x42 plug-in whose editor refused to start has no
// view; one that started has the view's size. (The refused one is deleted at once: the class
// library would call into the editor it never got on its next timer tick.)
TEST (LV2EditorHosting, AnEditorWhoseViewNeverCameIsToldApartFromOneThatStarted)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "needs an X display (scripts/test starts Xvfb)";

    // The x42 editor keeps a little memory of its own library's when it goes, and the class
    // library unloads that library before the leak check could name it.
    if (VUX_SANITIZED)
        GTEST_SKIP() << "the x42 editor's own leak cannot be told apart under the leak checker";

    for (const auto& [uri, started] : { std::pair { "http://gareus.org/oss/lv2/fil4#stereo", false },
                                        std::pair { "http://gareus.org/oss/lv2/balance", true } })
    {
        SCOPED_TRACE (uri);
        const auto instance = test::makeLV2Instance (uri);

        if (instance == nullptr)
            GTEST_SKIP() << "x42-plugins is not installed";

        const std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        EXPECT_EQ (LV2EditorHosting::cameWithoutView (*instance, *editor), ! started)
            << editor->getWidth() << " x " << editor->getHeight();
    }
}

} // namespace
} // namespace vux
