#pragma once

#include <functional>

namespace vux
{

class StartupSplash;
class VuxRackKnob;

/** The parts of start-up that stand above the services: the splash screen, the master
    volume knob, the script callback thread and the show with its first rackspace. The
    application registers its own with Globals::setStartupServices() before start-up, so
    that the services never reach up into the rooms that build them; without them, start-up
    opens the audio and MIDI devices only. Message thread.
*/
class StartupServices
{
public:
    virtual ~StartupServices() = default;

    /** Shows the splash screen at once, with a progress bar while plug-ins are to be
        scanned; the splash deletes itself when asked to. */
    virtual StartupSplash& showSplashScreen (bool showProgressBar) = 0;

    /** Makes the master volume knob at unity; turning it calls back with its position 0..1. */
    virtual void createMasterVolumeKnob (std::function<void (float)> onPositionChange) = 0;

    /** The knob once made, else null. */
    virtual VuxRackKnob* getMasterVolumeKnob() const noexcept = 0;

    /** Puts the knob (when made) at that position 0..1 without calling back. */
    virtual void showMasterVolume (float position) = 0;

    /** Starts the script callback thread unless one runs already. */
    virtual void createScriptScheduler() = 0;

    /** Builds the show document with its background rackspace and the setlists, and a first
        rackspace unless a branding file brought the show's own. */
    virtual void createShow() = 0;
};

} // namespace vux
