#pragma once

#include "app/StartupServices.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <thread>

namespace vux
{

class AppSettings;
class ScriptCallbackScheduler;
class StartupSplash;

/** The program's own start-up parts above the services: its splash screen, its MIDI monitor
    window, its master volume knob, the script callback thread and the show; it runs the
    program's start-up sequence (ProgramStartup) with them. The application registers one with
    Globals before start-up; Globals keeps it for the program's whole run.
*/
class ApplicationStartup final : public StartupServices
{
public:
    /** Start-up reads the settings given, which outlive it. afterSplashShown runs once the
        splash has been painted (or given up on): what the splash does not need waits there
        rather than keeping the splash from the screen. */
    explicit ApplicationStartup (AppSettings& settings, std::function<void()> afterSplashShown = {});
    ~ApplicationStartup() override;

    void runStartupSequence (Globals& services) override;
    VuxRackKnob* getMasterVolumeKnob() const noexcept override { return masterVolumeKnob.get(); }
    void showMasterVolume (float position) override;
    juce::DocumentWindow* getMidiMonitorWindow() const noexcept override { return midiMonitorWindow.get(); }

    //==============================================================================
    /** Shows the splash screen at once, with a progress bar while plug-ins are to be
        scanned; the splash deletes itself when asked to. */
    StartupSplash& showSplashScreen (bool showProgressBar);

    /** Makes the MIDI monitor window, hidden, through the services' user-interface factory
        (none without one); the window answers the application's command keys. */
    void createMidiMonitorWindow (Globals& services);

    /** Makes the master volume knob at unity; turning it calls back with its position 0..1. */
    void createMasterVolumeKnob (std::function<void (float)> onPositionChange);

    /** Starts the script callback thread unless one runs already. */
    void createScriptScheduler();

    /** Builds the show document with its background rackspace and the setlists, and a first
        rackspace unless a branding file brought the show's own. */
    void createShow();

private:
    /** The master volume knob's film strip, decoded into the image cache while start-up
        opens the audio device, so that the main window's first paint finds it there. */
    void decodeKnobPictureAhead();
    void waitForKnobPicture();

    AppSettings& settings;
    std::function<void()> afterSplashShown;
    std::thread knobPictureDecoder;
    juce::Image knobPicture;
    const void* knobPictureData = nullptr;
    std::unique_ptr<VuxRackKnob> masterVolumeKnob;
    std::unique_ptr<juce::DocumentWindow> midiMonitorWindow;
    std::unique_ptr<ScriptCallbackScheduler> scriptScheduler;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ApplicationStartup)
};

} // namespace vux
