#pragma once

#include "app/AudioDeviceStartup.h"
#include "app/ProgramParts.h"
#include "app/TapTempoDetector.h"
#include "app/VuxAudioDeviceManager.h"
#include "platform/MidiOutputSink.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <map>
#include <memory>

namespace juce { class PluginDescription; }

namespace vux
{

class ActivityLight;
class AudioDeviceWatcher;
class MIDIControlListener;
class MainWindowServices;
class MidiControlRegistry;
class MidiInputCallback;
class PluginServices;
class RigManager;
class StartupServices;
class StartupSplash;
class UserInterfaceFactory;
class VXChordProWindow;
class VuxRackKnob;
class VuxRackLookAndFeel;
class WindowActivationHook;

/** The application-wide object that owns the long-lived services: the audio device
    manager, the MIDI ports, the action broadcaster for program-wide notifications, the
    master volume and the instance flags, and, made by the room above through the registered
    ProgramParts, the MIDI control listener with the global MIDI commands, the rig setup, the
    plug-in services and the lyrics window.

    Created on first use and never destroyed: the quit path ends the process without
    tearing it down. The constructor opens nothing; InitializeInternally() runs the start-up
    sequence that the application registers, which calls the services' own start-up steps.
*/
class Globals : public juce::ChangeListener
{
public:
    static Globals& getInstance();

    /** Names what makes the parts above the services (ProgramParts) when the one Globals is
        made. The program's entry points call it before anything reaches Globals; without
        it, Globals has none of them. */
    static void useProgramParts (ProgramParts::Maker maker) noexcept;

    /** The parts above the services; null when no maker was registered. */
    ProgramParts* getProgramParts() const noexcept           { return parts.get(); }

    /** The start-up sequence: runs the sequence of the registered start-up services (see
        setStartupServices), which opens the devices, builds the parts above the services and
        the show, and starts listening for audio device changes; it may end the process.
        Without start-up services nothing starts. */
    void InitializeInternally();

    //==============================================================================
    /** The start-up sequence's own steps on the services, in the order it runs them.
        Message thread. */

    /** Keeps the splash screen shown until it removes itself (it is not owned). */
    void setSplashScreen (StartupSplash& splash);

    /** No save, no instance name, not a first start, no virtual channels, unity gain. */
    void resetStartupState();

    /** The rackspace scripts are not compiled as shows load (the Alt key was held at start). */
    void disableScriptingAtStartup() noexcept                { scriptingDisabledAtStartup = true; }

    /** Opens the audio device from the saved "audioDeviceState", asking when the saved
        interface is missing; false when start-up must end (the process then ends). */
    bool openAudioDevice (const juce::PropertiesFile& settings);

    /** Reads "disabledMIDIDevices" into the excluded ports. */
    void readExcludedMidiPorts (const juce::PropertiesFile& settings);

    /** The program's own MIDI ports, then every input and output the system lists that is
        not excluded. */
    void openProgramMidiPorts();
    void openMidiInputs();
    void openSystemMidiOutputs();

    /** Restores the rig setup from "rig_setup" when it parses. */
    void readRigSetup (const juce::PropertiesFile& settings);

    /** Reads "pluginSortMethod" (default 3). */
    void readPluginSortMethod (const juce::PropertiesFile& settings);

    /** The devices allowed to send program changes, the accept-any flag and the MIDI
        control listener's share of the program-change settings. */
    void readProgramChangeSettings (const juce::PropertiesFile& settings);

    /** Brings a window clicked in from another application to the front of the others and
        keeps the main window's menu up to date. */
    void installWindowActivationHook();

    /** Starts following the audio device manager's changes (changeListenerCallback) and the
        system's audio devices coming and going. */
    void watchAudioDevice();

    /** What makes the user interface's lights and MIDI monitor window; null without one. */
    const UserInterfaceFactory* getUserInterfaceFactory() const noexcept { return userInterfaceFactory.get(); }

    /** Reacts to the audio device manager: a device that vanished is reported, and one
        that came back is reopened with the setup that start-up opened.
    */
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    juce::ActionBroadcaster& getActionBroadcaster() noexcept { return actionBroadcaster; }

    /** The desktop's default look-and-feel when it is the application's own, else null.
        Message thread. */
    static VuxRackLookAndFeel* getLookAndFeel();
    MIDIControlListener& getMidiControlListener() noexcept   { return parts->getMidiControlListener(); }

    /** The MIDI control listener as the learned controls see it. */
    MidiControlRegistry& getMidiControlRegistry() noexcept   { return parts->getMidiControlRegistry(); }
    VuxAudioDeviceManager& getAudioDeviceManager() noexcept  { return deviceManager; }

    /** The program's MIDI ports (the system's, its own and the virtual ones), which the
        audio device manager opens. */
    MidiDevices& getMidiDevices() noexcept                   { return midiDevices; }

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

    /** The built-in blocks that can be inserted, one MIDI In and one MIDI Out block per
        usable MIDI device among them, in a fixed order. Message thread. */
    const juce::OwnedArray<juce::PluginDescription>& getBuiltInPluginDescriptions() const noexcept { return builtInPluginDescriptions; }

    /** Lists the built-in blocks again, for the MIDI devices there are now. */
    void refreshInternalPluginDescriptions();

    /** How menus arrange the known plug-ins ("pluginSortMethod", a KnownPluginList::SortMethod). */
    int getPluginSortMethod() const noexcept                 { return pluginSortMethod; }

    //==============================================================================
    /** Sets the splash screen's status line and progress (0..1, the bar shows only below
        1), and with a delay above 0 lets it remove itself that many seconds from now.
        Nothing without a splash screen. */
    void updateSplashScreen (const juce::String& text, double progress, double delaySeconds);

    /** The splash screen until it has removed itself, then null. */
    StartupSplash* getSplashScreen() const noexcept;

    /** The activity lights of MIDI input, MIDI output and the MIDI clock; null before
        start-up built them. Any thread may flash them. */
    ActivityLight* getMidiInIndicator() const noexcept    { return midiInIndicator.get(); }
    ActivityLight* getMidiOutIndicator() const noexcept   { return midiOutIndicator.get(); }
    ActivityLight* getMidiClockIndicator() const noexcept { return midiClockIndicator.get(); }

    /** Makes the three lights through the user-interface factory (none without one).
        Start-up calls it once. Message thread. */
    void createActivityLights();

    /** The lyrics and chords window, made (hidden) on first use; callers show it. */
    VXChordProWindow* getChordProWindow();

    /** The lyrics window when one was made; null before, without making one. */
    VXChordProWindow* findChordProWindow() const noexcept;

    /** Deletes the lyrics window at the end of the program's run (its viewer removes the
        page files). */
    void deleteChordProWindow();

    /** The MIDI monitor window, hidden until shown; null before start-up built it. The
        start-up services own it. */
    juce::DocumentWindow* getMidiMonitorWindow() const noexcept;

    /** What makes the user interface's lights and MIDI monitor window; set by the
        application before start-up (without one, start-up builds none). */
    void setUserInterfaceFactory (std::unique_ptr<UserInterfaceFactory> factory);

    /** What runs the start-up sequence and keeps what it built above the services (the
        master volume knob, the MIDI monitor window); set by the application before
        start-up. */
    void setStartupServices (std::unique_ptr<StartupServices> services);

    /** True when the Alt key was held at start: the rackspace scripts are not compiled as
        shows load, until each is compiled on request. */
    bool isScriptingDisabledAtStartup() const noexcept       { return scriptingDisabledAtStartup.load(); }

    //==============================================================================
    /** The application's commands, whose keys the program's windows answer; set by the
        application before start-up. */
    void setCommandManager (juce::ApplicationCommandManager* manager) noexcept { commandManager = manager; }
    juce::ApplicationCommandManager* getCommandManager() const noexcept        { return commandManager; }

    /** Lets a window answer the commands' keys (nothing before the application set them). */
    void addCommandKeys (juce::Component& window) const;

    /** The main window while it exists, else null; it registers itself. Message thread. */
    void setMainWindow (MainWindowServices* window) noexcept { mainWindow = window; }
    MainWindowServices* getMainWindow() const noexcept       { return mainWindow; }

    /** Rebuilds the main panel's channel strips (nothing without a main window). */
    void refreshChannelStrips();

    /** The options dialog's audio page: silences the show (current, background and global
        rackspaces leave the device) and closes the device; resumeAudio reopens the last
        device when none runs and brings the three rackspaces back. Message thread. */
    void suspendAudio();
    void resumeAudio();

    /** After the device manager opened another device: takes its set-up as the show's,
        with no virtual channels, and counts the device present when one runs. */
    void adoptAudioDeviceSetup();

    /** Sets the setlist-mode flag at once and shows the setlist view later on the message
        thread; a program 0 or above then selects the song part it names. Nothing without a
        main window. Any thread. */
    void switchToSetlistViewAsynchronously (int program);

    /** The audio device's load, 0..1. */
    double getCpuUsage() const;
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

    //==============================================================================
    /** The applied rig setup, which MIDI In blocks, widget assignments and the global MIDI
        commands follow. Message thread. */
    RigManager& getRigManager() noexcept                     { return parts->getRigManager(); }

    /** Takes an edited setup over: the MIDI In blocks of every rackspace, the widgets' and
        the global commands' assignments follow its current rig, and it is stored under
        "rig_setup". Message thread. */
    void applyRigSetup (const RigManager& edited);

    float getPanelScaleFactor() const noexcept               { return panelScaleFactor; }

    /** The program's one tap-tempo detector (the global MIDI command, the OSC command and
        the script library tap it); its tempos go to the show. */
    TapTempoDetector& getTapTempoDetector() noexcept         { return tapTempoDetector; }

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

    /** Makes the MIDI input names those of the system's inputs (given in the system's order)
        that are not excluded; returns them. The MIDI input thread sees the list change at once
        and whole. */
    juce::StringArray updateMidiInputNames (const juce::StringArray& systemInputNames);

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

    /** Lights the MIDI output activity light for a moment and counts the flash. Any thread,
        the audio thread included: the light only takes the request, which the message
        thread shows. */
    void flashMidiOutActivity() noexcept;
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
    VuxRackKnob* getMasterVolumeKnob() const noexcept;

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
    juce::StringArray rebuildMidiInputNames();

    void handleAudioDeviceChange();
    void reopenAudioDevice();
    void performAudioDeviceReset();
    void setRackspacesActive (bool shouldBeActive);
    bool isOptionsDialogOpen() const;

    void setMidiDeviceExcluded (const juce::String& deviceName, bool isInput, bool shouldExclude);
    void setOutputAvailability (const juce::String& deviceName, bool isAvailable);
    void closeMidiOutputsExcept (const juce::StringArray& keptNames);
    void reopenMidiOutputs();

    MidiDevices midiDevices;
    VuxAudioDeviceManager deviceManager { midiDevices };
    bool audioDevicePresent = false;
    juce::AudioDeviceManager::AudioDeviceSetup deviceSetup;
    std::unique_ptr<ProgramParts> parts;
    juce::AudioDeviceManager::LevelMeter::Ptr inputLevelMeter, outputLevelMeter;
    juce::ActionBroadcaster actionBroadcaster;
    TapTempoDetector tapTempoDetector;

    juce::StringArray midiInputNames;
    mutable juce::CriticalSection midiInputLock;
    std::map<juce::String, std::unique_ptr<MidiOutputSink>> openMidiOutputs;
    juce::StringArray midiOutputNames;
    mutable juce::CriticalSection midiOutputLock;
    std::atomic<juce::uint32> midiOutActivity { 0 };
    std::atomic<ActivityLight*> midiOutLight { nullptr };   // the light senders flash, read on any thread

    float panelScaleFactor = 1.0f;
    std::atomic<float> masterGain { 1.0f };
    std::atomic<float> masterVolume { 1.0f };
    int virtualInputChannels = 0, virtualOutputChannels = 0;
    bool routeVirtualOutputs = false;
    std::atomic<bool> setlistMode { false };

    juce::Component::SafePointer<juce::Component> splashWindow;
    StartupSplash* splashScreen = nullptr;   // valid while splashWindow is
    std::unique_ptr<UserInterfaceFactory> userInterfaceFactory;
    std::unique_ptr<StartupServices> startupServices;
    std::unique_ptr<ActivityLight> midiInIndicator, midiOutIndicator, midiClockIndicator;
    std::unique_ptr<MidiInputCallback> midiInputActivity; // flashes midiInIndicator
    juce::OwnedArray<juce::PluginDescription> builtInPluginDescriptions;
    int pluginSortMethod = 3;
    std::atomic<bool> scriptingDisabledAtStartup { false };
    MainWindowServices* mainWindow = nullptr;
    juce::ApplicationCommandManager* commandManager = nullptr;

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
