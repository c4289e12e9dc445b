#pragma once

#include "app/StartupServices.h"

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <memory>
#include <thread>

namespace vux
{

class ScriptCallbackScheduler;

/** The program's own start-up parts above the services: its splash screen, its master volume
    knob, the script callback thread and the show. The application registers one with
    Globals before start-up; Globals keeps it for the program's whole run.
*/
class ApplicationStartup final : public StartupServices
{
public:
    /** afterSplashShown runs once the splash has been painted (or given up on): what the
        splash does not need waits there rather than keeping the splash from the screen. */
    explicit ApplicationStartup (std::function<void()> afterSplashShown = {});
    ~ApplicationStartup() override;

    StartupSplash& showSplashScreen (bool showProgressBar) override;
    void createMasterVolumeKnob (std::function<void (float)> onPositionChange) override;
    VuxRackKnob* getMasterVolumeKnob() const noexcept override { return masterVolumeKnob.get(); }
    void showMasterVolume (float position) override;
    void createScriptScheduler() override;
    void createShow() override;

private:
    /** The master volume knob's film strip, decoded into the image cache while start-up
        opens the audio device, so that the main window's first paint finds it there. */
    void decodeKnobPictureAhead();
    void waitForKnobPicture();

    std::function<void()> afterSplashShown;
    std::thread knobPictureDecoder;
    juce::Image knobPicture;
    const void* knobPictureData = nullptr;
    std::unique_ptr<VuxRackKnob> masterVolumeKnob;
    std::unique_ptr<ScriptCallbackScheduler> scriptScheduler;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ApplicationStartup)
};

} // namespace vux
