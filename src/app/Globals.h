#pragma once

#include "app/AudioDeviceStartup.h"
#include "app/VuxAudioDeviceManager.h"
#include "control/MIDIControlListener.h"
#include "platform/MidiOutputSink.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <map>
#include <memory>

namespace vux
{

class AudioDeviceWatcher;
class PluginServices;
class RigManager;
class VuxRackKnob;
class VuxRackLookAndFeel;
class WindowActivationHook;

/** The application-wide object that owns the long-lived services: the audio device
    manager, the MIDI ports, the MIDI control listener with the global MIDI commands, the
    action broadcaster for program-wide notifications, the master volume and the instance
    flags.

    Created on first use and never destroyed: the quit path ends the process without
    tearing it down. The constructor opens nothing; InitializeInternally() runs the start-up
    sequence.
*/
class Globals : public juce::ChangeListener
{
public:
    static Globals& getInstance();

    /** The start-up sequence: opens the audio device from the saved state (asking the user
        when the saved interface is missing; may end the process), opens the MIDI ports that
        are not excluded, builds the show document with its background rackspace, loads the
        global MIDI mappings and the program-change settings and starts listening for audio
        device changes.
    */
    void InitializeInternally();

    /** Reacts to the audio device manager: a device that vanished is reported, and one
        that came back is reopened with the setup that start-up opened.
    */
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    juce::ActionBroadcaster& getActionBroadcaster() noexcept { return actionBroadcaster; }

    /** The desktop's default look-and-feel when it is the application's own, else null.
        Message thread. */
    static VuxRackLookAndFeel* getLookAndFeel();
    MIDIControlListener& getMidiControlListener() noexcept   { return midiControlListener; }
    VuxAudioDeviceManager& getAudioDeviceManager() noexcept  { return deviceManager; }

    /** The questions that start-up asks when no audio interface opens; tests answer them. */
    void setAudioStartupAnswers (AudioDeviceStartup::Answers answers) { audioStartupAnswers = std::move (answers); }

    bool isAudioDevicePresent() const noexcept               { return audioDevicePresent; }

    /** The setup that start-up opened, reopened when the device comes back. */
    const juce::AudioDeviceManager::AudioDeviceSetup& getDeviceSetup() const noexcept { return deviceSetup; }

    juce::AudioDeviceManager::LevelMeter::Ptr getInputLevelMeter() const   { return inputLevelMeter; }
    juce::AudioDeviceManager::LevelMeter::Ptr getOutputLevelMeter() const  { return outputLevelMeter; }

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

    void setSetlistMode (bool isSetlistMode) noexcept        { setlistMode = isSetlistMode; }
    bool isSetlistMode() const noexcept                      { return setlistMode; }

    /** Any thread. Without a main window nothing happens; otherwise setlist mode is on at
        once, and the message thread brings the setlist view up and then, for a program of
        0 or more, selects the song part that the program change names. */
    void switchToSetlistViewAsynchronously (int program);

    //==============================================================================
    /** The applied rig setup, which MIDI In blocks, widget assignments and the global MIDI
        commands follow. Message thread. */
    RigManager& getRigManager() noexcept                     { return *rigManager; }

    /** Takes an edited setup over: the MIDI In blocks of every rackspace, the widgets' and
        the global commands' assignments follow its current rig, and it is stored under
        "rig_setup". Message thread. */
    void applyRigSetup (const RigManager& edited);

    float getPanelScaleFactor() const noexcept               { return panelScaleFactor; }

    //==============================================================================
    /** Guards the program-change flag and device list against the MIDI input thread: the
        audio device manager's MIDI callback lock.
    */
    juce::CriticalSection& getMidiCallbackLock() noexcept    { return deviceManager.getMidiCallbackLock(); }

    void setAcceptAnyPCMessages (bool shouldAccept)          { deviceManager.setAcceptAnyProgramChange (shouldAccept); }
    bool isAcceptingAnyPCMessages() const                    { return deviceManager.isAcceptingAnyProgramChange(); }

    /** The MIDI devices allowed to send program changes; edit with getMidiCallbackLock() held. */
    juce::StringArray& getAllowedPCDevices() noexcept        { return deviceManager.getAllowedProgramChangeDeviceList(); }

    //==============================================================================
    /** Switches a MIDI port off: an input is closed, an output closed and never reopened,
        the excluded ports are saved at once.
    */
    void excludeMidiDevice (const juce::String& deviceName, bool isInput);

    /** Switches an excluded MIDI port on again and saves the excluded ports at once. */
    void includeMidiDevice (const juce::String& deviceName, bool isInput);

    /** Closes every open MIDI output. */
    void closeAllMidiOutputs();

    /** Brings the open outputs in line with the system's output names, given in the
        system's order: outputs no longer listed or excluded are closed, the others opened.
    */
    void updateMidiOutputs (const juce::StringArray& systemOutputNames);

    /** Writes the excluded ports to "disabledMIDIDevices" and saves the settings file. */
    void saveDisabledMidiPorts();

    /** Position in the MIDI input names, or -1. Any thread. */
    int getMidiInputIndex (const juce::String& deviceName) const;

    /** Position in the MIDI output names, or -1 (also for an excluded output). Any thread. */
    int getMidiOutputIndex (const juce::String& deviceName) const;

    /** The open output of that name, or null. Any thread; the output stays valid until the
        message thread closes it, so a sender on another thread holds getMidiOutputLock().
    */
    MidiOutputSink* getMidiOutput (const juce::String& deviceName) const;

    juce::StringArray getMidiInputNames() const;
    juce::StringArray getMidiOutputNames() const;
    const juce::StringArray& getExcludedMidiInputs() const noexcept  { return excludedMidiInputs; }
    const juce::StringArray& getExcludedMidiOutputs() const noexcept { return excludedMidiOutputs; }

    juce::CriticalSection& getMidiInputLock() const noexcept         { return midiInputLock; }
    juce::CriticalSection& getMidiOutputLock() const noexcept        { return midiOutputLock; }

    /** Reads and clears the flag set when a port was excluded or included. */
    bool takeMidiDevicesChanged() noexcept;

    /** True while the output is one that Globals keeps open. Takes the MIDI output lock. */
    bool isOpenMidiOutput (const MidiOutputSink* output) const;

    /** Lights the MIDI output activity light for a moment. Any thread, the audio thread
        included: it only counts, and the light (with the main views) follows the count. */
    void flashMidiOutActivity() noexcept                     { midiOutActivity.fetch_add (1, std::memory_order_relaxed); }
    juce::uint32 getMidiOutActivityCount() const noexcept    { return midiOutActivity.load (std::memory_order_relaxed); }

    //==============================================================================
    /** Sets the master gain from a knob position 0..1 (unity gain at about 0.7075) and
        shows it on the knob and, in decibels, on the main window.
    */
    void setMasterVolume (float level);
    float getMasterGain() const noexcept                     { return masterGain.load(); }

    /** The knob position last given to setMasterVolume. Any thread. */
    float getMasterVolume() const noexcept                   { return masterVolume.load(); }

    /** The master volume knob; null before start-up built it. */
    VuxRackKnob* getMasterVolumeKnob() const noexcept        { return masterVolumeKnob.get(); }

    /** Active input channels of the device plus the extra (virtual) input channels. */
    int getNumInputChannels();

    /** Active output channels of the device plus the extra (virtual) output channels. */
    int getNumOutputChannels();

    void setVirtualChannels (int numInputs, int numOutputs, bool routeToPhysical) noexcept;

    /** True when virtual outputs are also heard on the first physical outputs. */
    bool shouldRouteVirtualOutputs() const noexcept          { return routeVirtualOutputs; }

    /** Closes and reopens the audio device, later on the message thread; a reset asked for
        while one runs is dropped. Any thread.
    */
    void resetAudioDevice();

private:
    Globals();
    ~Globals() override;

    int countChannels (bool isInput);
    void resetStartupState();
    bool openAudioDevice();
    void readExcludedMidiPorts();
    void openMidiInputs();
    juce::StringArray rebuildMidiInputNames();
    void openSystemMidiOutputs();
    void createMasterVolumeKnob();
    void readProgramChangeSettings();
    void readRigSetup();
    void installWindowActivationHook();

    void handleAudioDeviceChange();
    void reopenAudioDevice();
    void performAudioDeviceReset();
    void deactivateRackspaces();
    void activateRackspaces();
    bool isOptionsDialogOpen() const;

    void setMidiDeviceExcluded (const juce::String& deviceName, bool isInput, bool shouldExclude);
    void setOutputAvailability (const juce::String& deviceName, bool isAvailable);
    void closeMidiOutputsExcept (const juce::StringArray& keptNames);
    void reopenMidiOutputs();

    VuxAudioDeviceManager deviceManager;
    bool audioDevicePresent = false;
    juce::AudioDeviceManager::AudioDeviceSetup deviceSetup;
    MIDIControlListener midiControlListener;
    juce::AudioDeviceManager::LevelMeter::Ptr inputLevelMeter, outputLevelMeter;
    juce::ActionBroadcaster actionBroadcaster;
    std::unique_ptr<PluginServices> pluginServices;
    std::unique_ptr<RigManager> rigManager;

    juce::StringArray midiInputNames;
    mutable juce::CriticalSection midiInputLock;
    std::map<juce::String, std::unique_ptr<MidiOutputSink>> openMidiOutputs;
    juce::StringArray midiOutputNames;
    mutable juce::CriticalSection midiOutputLock;
    std::atomic<juce::uint32> midiOutActivity { 0 };

    float panelScaleFactor = 1.0f;
    std::atomic<float> masterGain { 1.0f };
    std::atomic<float> masterVolume { 1.0f };
    int virtualInputChannels = 0, virtualOutputChannels = 0;
    bool routeVirtualOutputs = false;
    std::unique_ptr<VuxRackKnob> masterVolumeKnob;
    std::atomic<bool> setlistMode { false };

    juce::String instanceName;
    bool firstTime = false;
    bool noSave = false;
    bool applicationWasActive = false;
    juce::StringArray excludedMidiInputs, excludedMidiOutputs;
    bool midiDevicesChanged = false;

    AudioDeviceStartup::Answers audioStartupAnswers = AudioDeviceStartup::Answers::forThisProcess();
    std::unique_ptr<WindowActivationHook> windowActivationHook;
    std::unique_ptr<AudioDeviceWatcher> audioDeviceWatcher;
    bool audioDeviceResetRunning = false;

    // Deliberately outlives everything, so it carries no leak detector.
    JUCE_DECLARE_NON_COPYABLE (Globals)
};

} // namespace vux
