#pragma once

#include "support/ScopedEnvironmentVariable.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <memory>
#include <sys/types.h>

namespace vux::test
{

/** An X display of the test's own (Xvfb, 1600 x 1000 at 24 bits), with or without a window
    manager (openbox) on it: what the test does there meets no other test's windows, and its
    window manager disturbs no other test on the suite's display. Once started, the test
    process and every program it starts use it (DISPLAY). Both servers end with the object,
    and with the test process when that dies. */
class PrivateDisplay
{
public:
    /** How the programs on the display hand the server their images. */
    enum class ImageTransfer
    {
        sharedMemory, ///< as on a desktop: through System V segments (MIT-SHM)
        copied        ///< the server offers no MIT-SHM: every image goes over the connection
    };

    explicit PrivateDisplay (bool withWindowManager, ImageTransfer transfer = ImageTransfer::sharedMemory);
    ~PrivateDisplay();

    /** Starts the X server (and the window manager) and waits until they answer; false when
        one is missing or did not come up (getStartFailure() says why). */
    bool start();

    const juce::String& getStartFailure() const noexcept  { return startFailure; }

    /** ":" and the display number, once started. */
    const juce::String& getName() const noexcept          { return name; }

    static constexpr int width = 1600, height = 1000;

private:
    bool startServer();
    bool startWindowManager();
    void stop();

    bool windowManagerWanted = false;
    ImageTransfer imageTransfer = ImageTransfer::sharedMemory;
    pid_t server = -1, windowManager = -1;
    juce::String name, startFailure;
    std::unique_ptr<ScopedEnvironmentVariable> displayVariable;

    JUCE_DECLARE_NON_COPYABLE (PrivateDisplay)
};

/** The name of a case of a suite whose parameter says whether a window manager runs on the
    test's own display. */
inline std::string windowManagerCaseName (const ::testing::TestParamInfo<bool>& info)
{
    return info.param ? "UnderAWindowManager" : "WithoutAWindowManager";
}

} // namespace vux::test
