// The LV2 plug-ins' own X11 editors started through the LV2 project's UI host, on Debian's
// real x42 plug-ins, whose editors refuse the class library's host: the editor is found in
// the plug-in's bundle, starts under its whole address, draws, and passes control values both
// ways (a parameter set by the host shows in the editor; a control moved in the editor sets
// the parameter).
#include "plugins/LV2PluginUI.h"
#include "plugins/LV2SuilEditor.h"
#include "support/DesktopTools.h"
#include "support/MessageLoop.h"

#include "plugins/PluginTestSupport.h"

#include <gtest/gtest.h>

#ifndef VUX_SANITIZED
 #define VUX_SANITIZED 0
#endif

namespace vux
{
namespace
{
constexpr const char* fil4Stereo = "http://gareus.org/oss/lv2/fil4#stereo";

/** Lets the message loop run (the editor's idle timer among it) for a while. */
void runSuilTestLoopFor (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

TEST (LV2PluginUI, TheX11EditorIsFoundInTheBundleOrAmongAllAndItsAbsenceIsSaid)
{
    if (! juce::File ("/usr/lib/lv2/fil4.lv2").isDirectory())
        GTEST_SKIP() << "x42-plugins is not installed";

    for (const auto& bundle : { juce::File ("/usr/lib/lv2/fil4.lv2"), juce::File() })
    {
        SCOPED_TRACE (bundle.getFullPathName());
        juce::String whyNot;
        const auto ui = LV2PluginUI::find (fil4Stereo, bundle, whyNot);
        ASSERT_NE (ui, nullptr) << whyNot;
        EXPECT_TRUE (whyNot.isEmpty());
        EXPECT_EQ (ui->pluginUri, fil4Stereo);
        EXPECT_TRUE (ui->uiUri.startsWith ("http://gareus.org/oss/lv2/fil4#ui")) << ui->uiUri;
        EXPECT_EQ (ui->uiTypeUri, "http://lv2plug.in/ns/extensions/ui#X11UI");
        EXPECT_TRUE (juce::File (ui->binaryPath).existsAsFile()) << ui->binaryPath;
        EXPECT_TRUE (juce::File (ui->bundlePath).isDirectory()) << ui->bundlePath;

        const auto* enable = ui->findControlPort ("enable");
        ASSERT_NE (enable, nullptr);
        EXPECT_TRUE (enable->isEnable);
        EXPECT_EQ (ui->findControlPort (enable->index), enable);
        const auto* gain = ui->findControlPort ("gain");
        ASSERT_NE (gain, nullptr);
        EXPECT_FALSE (gain->isEnable);
        EXPECT_LT (gain->minimum, gain->maximum);
    }

    struct Case
    {
        const char* uri;
        const char* reason;
    };

    for (const auto& c : { Case { "http://drobilla.net/plugins/mda/EPiano", "it has no editor for an X11 window" },
                           Case { "http://example.org/no-such-plugin", "the plug-in is not in its bundle" } })
    {
        juce::String whyNot;
        EXPECT_EQ (LV2PluginUI::find (c.uri, {}, whyNot), nullptr) << c.uri;
        EXPECT_EQ (whyNot, c.reason) << c.uri;
    }
}

/** One x42 plug-in with its editor started through the UI host and shown on the desktop. */
struct SuilTestPlugin
{
    const char* uri;
    const char* shownControl; // the symbol of a control input its editor draws
};

void PrintTo (const SuilTestPlugin& plugin, std::ostream* os)
{
    *os << plugin.uri;
}

class LV2SuilEditorOnDisplay : public ::testing::TestWithParam<SuilTestPlugin>
{
protected:
    void SetUp() override
    {
        if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
            GTEST_SKIP() << "needs an X display (scripts/test starts Xvfb)";

        // As for the class library's own host of these editors: their library keeps a little
        // memory when it is unloaded, which the leak checker cannot tell from ours.
        if (VUX_SANITIZED)
            GTEST_SKIP() << "the x42 editor's own leak cannot be told apart under the leak checker";

        plugin = test::makeLV2Instance (GetParam().uri);

        if (plugin == nullptr)
            GTEST_SKIP() << "x42-plugins is not installed";

        juce::String whyNot;
        editor = LV2SuilEditor::create (*plugin, {}, whyNot);
        ASSERT_NE (editor, nullptr) << whyNot;
        ASSERT_GT (editor->getWidth(), 10);
        ASSERT_GT (editor->getHeight(), 10);

        // In a corner of the screen where the windows of the tests running beside this one
        // (which open theirs at the top left or in the middle) seldom come.
        const auto screen = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->totalArea;
        editor->setTopLeftPosition (screen.getRight() - editor->getWidth(), screen.getBottom() - editor->getHeight());
        editor->addToDesktop (juce::ComponentPeer::windowIsTemporary);
        editor->setVisible (true);
        windowId = "0x" + juce::String::toHexString ((juce::pointer_sized_int) editor->getPeer()->getNativeHandle());
    }

    void TearDown() override
    {
        editor.reset();
        plugin.reset();
    }

    juce::Image pictureOfEditor() const
    {
        return test::screenshot (windowId, juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("lv2-suil-editor.png"));
    }

    /** Pixels (of every fourth row and column) that differ from the top-left one. */
    static int pixelsOfOtherColours (const juce::Image& picture)
    {
        int count = 0;

        for (int y = 0; y < picture.getHeight(); y += 4)
            for (int x = 0; x < picture.getWidth(); x += 4)
                count += picture.getPixelAt (x, y) != picture.getPixelAt (0, 0) ? 1 : 0;

        return count;
    }

    /** The picture once the editor has drawn and the picture has stopped changing (the
        editor draws on its idle calls). */
    juce::Image settledPicture() const
    {
        auto last = pictureOfEditor();
        juce::Image now;

        test::dispatchUntil ([&]
        {
            runSuilTestLoopFor (200);
            now = pictureOfEditor();
            const auto settled = pixelsOfOtherColours (now) > 50 && test::sharePixelsAlike (now, last) == 1.0;
            last = now;
            return settled;
        }, 20000);

        if (const auto shots = juce::SystemStats::getEnvironmentVariable ("VUX_SCREENSHOT_DIR", {}); shots.isNotEmpty())
            juce::PNGImageFormat().writeImageToStream (now, *juce::File (shots).getChildFile ("lv2-suil-" + juce::String (++pictures) + ".png")
                                                                 .createOutputStream());

        return now;
    }

    juce::AudioProcessorParameter* findParameter (const juce::String& id) const
    {
        for (auto* p : plugin->getParameters())
            if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (p); hosted != nullptr && hosted->getParameterID() == id)
                return p;

        return nullptr;
    }

    std::vector<float> parameterValues() const
    {
        std::vector<float> values;

        for (auto* p : plugin->getParameters())
            values.push_back (p->getValue());

        return values;
    }

    std::unique_ptr<juce::AudioPluginInstance> plugin;
    std::unique_ptr<LV2SuilEditor> editor;
    juce::String windowId;
    mutable int pictures = 0;
};

TEST_P (LV2SuilEditorOnDisplay, TheEditorDrawsAndShowsAParameterTheHostChanges)
{
    const auto first = settledPicture();
    ASSERT_TRUE (first.isValid()) << test::describeWindows();

    // The editor drew something of its own: not one colour all over.
    EXPECT_GT (pixelsOfOtherColours (first), 50);

    // A control the host moves far shows where it went in the editor.
    auto* parameter = findParameter ("sym:" + juce::String (GetParam().shownControl));
    ASSERT_NE (parameter, nullptr);
    parameter->setValueNotifyingHost (parameter->getValue() < 0.5f ? 0.9f : 0.1f);
    EXPECT_LT (test::sharePixelsAlike (settledPicture(), first), 1.0);
}

TEST_P (LV2SuilEditorOnDisplay, AControlMovedInTheEditorSetsTheParameter)
{
    settledPicture();
    const auto before = parameterValues();
    const auto size = editor->getLocalBounds();
    bool changed = false;

    // The mouse wheel over the editor's knobs, the way a user turns them, until one turns:
    // the lower half first, where x42's editors have their knobs.
    std::vector<int> rows;

    for (int y = size.getHeight() / 2; y < size.getHeight(); y += 30)
        rows.push_back (y);

    for (int y = size.getHeight() / 2 - 30; y > 0; y -= 30)
        rows.push_back (y);

    for (auto y : rows)
    {
        if (changed)
            break;

        for (int x = 20; x < size.getWidth() && ! changed; x += 30)
        {
            test::runTool ({ "xdotool", "mousemove", "--window", windowId, juce::String (x), juce::String (y), "click", "4", "click", "4" });
            runSuilTestLoopFor (1000 / LV2SuilEditor::idleHz * 3);
            changed = parameterValues() != before;
        }
    }

    EXPECT_TRUE (changed) << "no parameter moved under the wheel anywhere in the editor";
}

INSTANTIATE_TEST_SUITE_P (X42, LV2SuilEditorOnDisplay,
                          ::testing::Values (SuilTestPlugin { fil4Stereo, "enable" },
                                             SuilTestPlugin { "http://gareus.org/oss/lv2/darc#stereo", "threshold" }),
                          [] (const ::testing::TestParamInfo<SuilTestPlugin>& info)
                          { return juce::String (info.param.uri).fromLastOccurrenceOf ("/", false, false).replaceCharacter ('#', '_').toStdString(); });

} // namespace
} // namespace vux
