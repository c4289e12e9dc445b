#pragma once

#include <juce_core/juce_core.h>

namespace vux
{

class Globals;

/** What the options pages ask of the main window, which sits above them: its rendering
    engine, and letting go of the audio device while the audio page replaces it. The main
    window implements it; the pages do without while there is none. Message thread. */
class MainWindowOptions
{
public:
    virtual ~MainWindowOptions() = default;

    /** The main window registered with the globals, or null while there is none. */
    static MainWindowOptions* find (const Globals& globals);

    virtual juce::StringArray getRenderingEngines() const = 0;
    virtual int getActiveRenderingEngine() const = 0;
    virtual void setRenderingEngine (int index) = 0;

    /** Stops the refresh that feeds the channel strips' meters and removes the strips, which
        hang on the audio device, before the device is replaced. */
    virtual void detachFromAudioDevice() = 0;

    /** Makes the tuner and the channel strips again on the new device and restarts the
        refresh that detachFromAudioDevice() stopped. */
    virtual void reattachToAudioDevice() = 0;
};

} // namespace vux
