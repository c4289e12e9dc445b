// What the main window keeps between runs: its place, the split bar and the renderer, stored
// on the way out and taken up again by the next window (unless Ctrl is held at its start).
#include "app/AppSettings.h"
#include "app/ModifierKeyState.h"
#include "app/SplitComponent.h"
#include "support/MainWindowFixture.h"
#include "support/SettingsFileReader.h"

namespace vux
{
namespace
{
class MainWindowState : public test::MainWindowFixture
{
protected:
    void TearDown() override
    {
        // The key source outlasts the window, so it is cleared here, where it is reached even when
        // a failed assertion ends the test early.
        setModifierKeySource ({});
        MainWindowFixture::TearDown();
    }

    // Reads the file and not the settings in memory, so a value that was set but never saved shows
    // up as "<absent>".
    static juce::String storedOnDisk (const juce::String& key)
    {
        return test::readStoredValue (AppSettings::getInstance().userSettings->getFile(), key).value_or ("<absent>");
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
    // The engine numbers below are places in this list: 0 is the software renderer, 1 is OpenGL.
    ASSERT_EQ (engines, juce::StringArray ("Software Renderer", "OpenGL Renderer"));
    EXPECT_EQ (window->getActiveRenderingEngine(), 0);

    window->setRenderingEngine (1);
    EXPECT_EQ (window->getActiveRenderingEngine(), 1);
    window->saveWindowState();
    ASSERT_EQ (storedOnDisk ("renderingEngine"), "OpenGL Renderer");

    // The first window is gone before the next is made, as between two runs, so engine 1 can reach
    // the new window only through what was stored.
    window.reset();
    createWindow();
    EXPECT_EQ (window->getActiveRenderingEngine(), 1) << "taken up again";

    window.reset();
    // Set before the window is made, because Ctrl counts at its start.
    setModifierKeySource ([] { return juce::ModifierKeys (juce::ModifierKeys::ctrlModifier); });
    createWindow();
    EXPECT_EQ (window->getActiveRenderingEngine(), 0) << "Ctrl held: the software renderer, to get out of a renderer that fails";

    window->setRenderingEngine (0);
    EXPECT_EQ (window->getActiveRenderingEngine(), 0);
}

} // namespace
} // namespace vux
