#pragma once

namespace juce { class DocumentWindow; }

namespace vux
{

class Globals;
class VuxRackKnob;

/** The start-up sequence and what it builds above the services: the splash screen, the MIDI
    monitor window, the master volume knob, the script callback thread and the show with its
    first rackspace. The application registers its own with Globals::setStartupServices()
    before start-up, so that the services never reach up into the rooms that build them;
    Globals::InitializeInternally() runs the sequence, which calls the services' own steps.
    Message thread.
*/
class StartupServices
{
public:
    virtual ~StartupServices() = default;

    /** Runs the start-up sequence on the services; may end the process. */
    virtual void runStartupSequence (Globals& services) = 0;

    /** The knob once made, else null. */
    virtual VuxRackKnob* getMasterVolumeKnob() const noexcept = 0;

    /** Puts the knob (when made) at that position 0..1 without calling back. */
    virtual void showMasterVolume (float position) = 0;

    /** The MIDI monitor window once made (hidden until shown), else null. */
    virtual juce::DocumentWindow* getMidiMonitorWindow() const noexcept = 0;
};

} // namespace vux
