#pragma once

#include "control/MIDIControlListener.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <memory>

namespace vux
{

class PluginServices;

/** The application-wide object that owns the long-lived services.

    Created on first use and never destroyed: the quit path ends the process without
    tearing it down. This is the start-up shell's share of it: the notification broadcaster,
    the global MIDI listeners, the instance flags, the program-change device list and the
    master gain. The audio device, the MIDI ports and the other services come with their
    subsystems.
*/
class Globals
{
public:
    static Globals& getInstance();

    /** The start-up sequence: clears the instance name and flags, builds the show
        document and loads the global MIDI mappings.
    */
    void InitializeInternally();

    juce::ActionBroadcaster& getActionBroadcaster() noexcept { return actionBroadcaster; }
    MIDIControlListener& getMidiControlListener() noexcept   { return midiControlListener; }

    /** The plug-in formats, the known-plug-in list with its scanner, the tree of known
        plug-ins by maker and the plug-in manager; built on first use. Message thread.
    */
    PluginServices& getPluginServices();

    //==============================================================================
    void setInstanceName (const juce::String& name)          { instanceName = name; }
    const juce::String& getInstanceName() const noexcept     { return instanceName; }

    /** True for an empty instance name and for "settings" in any letter case. */
    bool isDefaultInstance() const;

    void setFirstTime (bool isFirstTime) noexcept            { firstTime = isFirstTime; }
    bool isFirstTime() const noexcept                        { return firstTime; }

    void setNoSave (bool shouldNotSave) noexcept             { noSave = shouldNotSave; }
    bool isNoSave() const noexcept                           { return noSave; }

    //==============================================================================
    /** Guards the program-change flag and device list against the MIDI input thread. */
    juce::CriticalSection& getMidiCallbackLock() noexcept    { return midiCallbackLock; }

    /** Call with getMidiCallbackLock() held. */
    void setAcceptAnyPCMessages (bool shouldAccept) noexcept { acceptAnyPCMessages = shouldAccept; }
    bool isAcceptingAnyPCMessages() const noexcept           { return acceptAnyPCMessages; }

    /** The MIDI devices allowed to send program changes; edit with getMidiCallbackLock() held. */
    juce::StringArray& getAllowedPCDevices() noexcept        { return allowedPCDevices; }

    //==============================================================================
    /** Sets the master gain from a knob position 0..1 (unity gain at about 0.7075). */
    void setMasterVolume (float level);
    float getMasterGain() const noexcept                     { return masterGain.load(); }

private:
    Globals();

    juce::ActionBroadcaster actionBroadcaster;
    MIDIControlListener midiControlListener;
    std::unique_ptr<PluginServices> pluginServices;
    juce::CriticalSection midiCallbackLock;
    bool acceptAnyPCMessages = true;
    juce::StringArray allowedPCDevices;
    std::atomic<float> masterGain { 1.0f };
    juce::String instanceName;
    bool firstTime = false;
    bool noSave = false;

    // Deliberately outlives everything, so it carries no leak detector.
    JUCE_DECLARE_NON_COPYABLE (Globals)
};

} // namespace vux
