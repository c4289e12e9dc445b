#pragma once

#include <juce_core/juce_core.h>

namespace vux
{

class AppSettings;
class ApplicationStartup;
class Globals;

/** The program's start-up sequence, which Globals::InitializeInternally() runs: the splash
    screen, the MIDI monitor window, the audio device from the saved state (asking the user
    when the saved interface is missing; may end the process), the MIDI ports that are not
    excluded, the rig setup, the plug-in services and built-in blocks, the activity lights,
    the master volume knob, the MIDI control listener, the script callback thread, the show
    with its background rackspace and a first rackspace (unless a branding file was read), the
    global MIDI mappings, the program-change settings, the window activation hook, and the
    watch on the audio device. The steps run in this order because later ones use what earlier
    ones built. Message thread.
*/
class ProgramStartup final
{
public:
    /** Every step reads the one settings record that the application opened. */
    ProgramStartup (Globals& services, AppSettings& settings, ApplicationStartup& parts) noexcept;

    void run();

private:
    void showSplashScreen();
    void checkScriptingKey();

    Globals& globals;
    AppSettings& settings;
    ApplicationStartup& startup;

    JUCE_DECLARE_NON_COPYABLE (ProgramStartup)
};

} // namespace vux
