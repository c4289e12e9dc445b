#pragma once

#include "app/Globals.h"
#include "support/ProgramServicesForTests.h"
#include "document/RackSpaceManager.h"
#include "setlist/SetlistManager.h"
#include "support/NullAudioDevice.h"
#include "ui/window/MainPanel.h"
#include "ui/commands/CommandDispatcher.h"
#include "ui/window/MainWindow.h"

#include <gtest/gtest.h>

namespace vux::test
{

/** The real main window on the test display, over the program's own show and setlists, with
    its commands registered as the application registers them. Each test runs in a process
    of its own, so every test starts from a fresh program. */
class MainWindowFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
            GTEST_SKIP() << "needs an X display (scripts/test starts Xvfb)";

        // Rackspaces only switch while an audio device runs.
        ASSERT_TRUE (NullAudioDeviceType::openOn (Globals::getInstance().getAudioDeviceManager()));
        RackSpaceManager::createInstance().settleMillisecondsPerRackSpace = 0;
        SetlistManager::createInstance();
        Globals::getInstance().setCommandManager (&commands);
        createWindow();
    }

    void TearDown() override
    {
        window.reset();
        Globals::getInstance().setCommandManager (nullptr);
        Globals::getInstance().getAudioDeviceManager().closeAudioDevice();
    }

    void createWindow()
    {
        window = std::make_unique<MainWindow> (commands, test::programServices(), CommandDispatcher::forWindow);
        commands.registerAllCommandsForTarget (window.get());
    }

    MainPanel& panel() { return *window->getMainPanel(); }
    static RackSpaceManager& show() { return *RackSpaceManager::getInstance(); }
    static SetlistManager& setlists() { return *SetlistManager::getInstance(); }

    /** Runs a command as a menu or a key would: through the command manager, which only
        invokes it while the command table reports it enabled. */
    bool invoke (juce::CommandID id) { return commands.invokeDirectly (id, false); }

    juce::ApplicationCommandManager commands;
    std::unique_ptr<MainWindow> window;
};

} // namespace vux::test
