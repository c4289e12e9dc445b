// What the main window keeps between runs: its place, the split bar and the renderer, stored
// on the way out and taken up again by the next window (unless Ctrl is held at its start).
#include "app/AppSettings.h"
#include "app/ModifierKeyState.h"
#include "app/SplitComponent.h"
#include "support/MainWindowFixture.h"
#include "support/SettingsFileReader.h"

#include <dlfcn.h>
#include <link.h>

namespace vux
{
namespace
{
class MainWindowState : public test::MainWindowFixture
{
protected:
    void TearDown() override
    {
        setModifierKeySource ({});
        MainWindowFixture::TearDown();
    }

    static juce::String storedOnDisk (const juce::String& key)
    {
        return test::readStoredValue (AppSettings::getInstance().userSettings->getFile(), key).value_or ("<absent>");
    }

    /** Keeps the system's OpenGL driver, which the renderer loaded, in memory until the process
        ends. The driver keeps memory for ever, and is unloaded with the display before the
        sanitized build's leak check at the end: its memory would then be reported as leaked
        from code without a name, which no suppression can tell from ours. */
    static void keepOpenGLDriverLoaded()
    {
        dl_iterate_phdr ([] (dl_phdr_info* info, size_t, void*)
        {
            if (juce::String (info->dlpi_name).endsWith ("_dri.so"))
                ::dlopen (info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);

            return 0;
        }, nullptr);
    }
};

TEST_F (MainWindowState, QuittingWritesThePlaceTheSplitBarAndTheRendererToDisk)
{
    window->setBounds (40, 50, 900, 600);
    window->setVisible (true);
    window->getMainPanel()->getSplitter().setSplitPosition (300);
    window->saveWindowState();

    EXPECT_NE (storedOnDisk ("mainWindowState"), "<absent>");
    EXPECT_EQ (storedOnDisk ("mainSplitterPos"), "300");
    EXPECT_EQ (storedOnDisk ("renderingEngine"), "Software Renderer");
}

TEST_F (MainWindowState, TheOpenGLRendererReturnsAtTheNextStartUnlessCtrlIsHeld)
{
    window->setVisible (true);
    const auto engines = window->getRenderingEngines();
    ASSERT_EQ (engines, juce::StringArray ("Software Renderer", "OpenGL Renderer"));
    EXPECT_EQ (window->getActiveRenderingEngine(), 0);

    window->setRenderingEngine (1);
    keepOpenGLDriverLoaded();
    EXPECT_EQ (window->getActiveRenderingEngine(), 1);
    window->saveWindowState();
    ASSERT_EQ (storedOnDisk ("renderingEngine"), "OpenGL Renderer");

    window.reset();
    createWindow();
    EXPECT_EQ (window->getActiveRenderingEngine(), 1) << "taken up again";

    window.reset();
    setModifierKeySource ([] { return juce::ModifierKeys (juce::ModifierKeys::ctrlModifier); });
    createWindow();
    EXPECT_EQ (window->getActiveRenderingEngine(), 0) << "Ctrl held: the software renderer, to get out of a renderer that fails";

    window->setRenderingEngine (0);
    EXPECT_EQ (window->getActiveRenderingEngine(), 0);
}

} // namespace
} // namespace vux
