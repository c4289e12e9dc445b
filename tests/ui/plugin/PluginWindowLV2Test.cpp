// Plug-in windows of Debian's x42 LV2 plug-ins whose editors the class library's host would
// start under a shortened address: the window shows the plug-in's own editor, started
// through the LV2 project's UI host, as the block's own-editor window.
#include "plugins/LV2SuilEditor.h"
#include "plugins/PluginTestSupport.h"
#include "ui/plugin/PluginWindowComponent.h"
#include "ui/plugin/PluginWindowTestSupport.h"

#ifndef VUX_SANITIZED
 #define VUX_SANITIZED 0
#endif

namespace vux
{
namespace
{
struct PluginWindowsOfLV2 : test::PluginWindowFixture
{
};

TEST_F (PluginWindowsOfLV2, AnX42EditorOpensAsTheBlocksOwnThroughTheUIHost)
{
    // As for the class library's own host of these editors: their library keeps a little
    // memory when it is unloaded, which the leak checker cannot tell from ours.
    if (VUX_SANITIZED)
        GTEST_SKIP() << "the x42 editor's own leak cannot be told apart under the leak checker";

    auto plugin = test::makeLV2Instance ("http://gareus.org/oss/lv2/fil4#stereo");

    if (plugin == nullptr)
        GTEST_SKIP() << "x42-plugins is not installed";

    auto* node = addBlock (std::move (plugin));
    ASSERT_NE (node, nullptr);

    auto* window = PluginWindow::getWindowFor (node, PluginWindow::normal);
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (window->getKind(), PluginWindow::normal);

    auto* editor = dynamic_cast<LV2SuilEditor*> (window->getHeader()->getContent());
    ASSERT_NE (editor, nullptr) << "not the plug-in's own editor through the UI host";
    EXPECT_GT (editor->getWidth(), 10);
    EXPECT_GT (editor->getHeight(), 10);
    EXPECT_EQ (window->getHeader()->getWidth(), editor->getWidth()) << "the window is sized after the editor";

    EXPECT_EQ (PluginWindow::getWindowFor (node, PluginWindow::normal), window) << "asked again: the same window";
    EXPECT_EQ (PluginWindow::getNumWindows(), 1);
}

} // namespace
} // namespace vux
