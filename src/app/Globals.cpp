/*
 * Joins the state and services that the program shares: the audio device, the MIDI ports and their
 * exclusions, the master volume, the activity lights and the links to the windows. The maker of
 * the program parts has to be registered before the first getInstance(), because the constructor
 * makes the parts once. The excluded ports have to be read before the ports are opened, and the
 * audio device opened before it is watched, since later device changes are judged against the
 * setup remembered then. Names and open outputs are shared between threads under one lock for
 * inputs and another for outputs.
 */
#include "app/Globals.h"

#include "app/ActivityLight.h"
#include "app/AppSettings.h"
#include "app/MainWindowServices.h"
#include "app/GuardedXmlReader.h"
#include "app/MasterVolumeCurve.h"
#include "app/NotificationNames.h"
#include "app/StartupServices.h"
#include "app/StartupSplash.h"
#include "app/UserInterfaceFactory.h"
#include "app/WindowActivationHook.h"
#include "platform/AudioDeviceWatcher.h"
#include "platform/MessageLoop.h"
#include "platform/MidiDevices.h"

namespace vux
{

namespace
{
// Kept outside the instance, so that it can be filled in before the constructor reads it.
ProgramParts::Maker registeredParts;

std::unique_ptr<juce::XmlElement> parseSetting (const juce::PropertiesFile& settings, const juce::String& key,
                                                const juce::String& rootName = {})
{
    auto xml = GuardedXmlReader::parseText (settings.getValue (key));

    // An empty root name accepts any root element. Otherwise a setting with another root counts as
    // absent, though the case of the letters does not matter.
    if (xml != nullptr && rootName.isNotEmpty() && ! xml->getTagName().equalsIgnoreCase (rootName))
        return nullptr;

    return xml;
}

juce::String oneLineXml (const juce::XmlElement& xml)
{
    return xml.toString (juce::XmlElement::TextFormat().singleLine());
}

// Darkens a colour and keeps its alpha. The cast cuts off fractions: 0xffff8c00 has red 255, green
// 140 and blue 0, which become 182, 100 and 0.
juce::Colour scaledBy5Over7 (juce::Colour colour)
{
    const auto scale = [] (juce::uint8 c) { return (juce::uint8) (c * 0.71428573f); };
    return juce::Colour (scale (colour.getRed()), scale (colour.getGreen()), scale (colour.getBlue()), colour.getAlpha());
}

/** Flashes the MIDI input light for every message an input delivers (clock messages are
    taken out before the callbacks). MIDI input thread; the flash neither locks nor allocates. */
class MidiInputActivity final : public MidiInputCallback
{
public:
    explicit MidiInputActivity (ActivityLight& lightToFlash) : light (lightToFlash) {}

    void handleIncomingMidiMessage (const juce::String&, const juce::MidiMessage&) override { light.flash(); }

private:
    // Not owned. The callback has to be taken off the device manager before this light is
    // replaced, as createActivityLights() does.
    ActivityLight& light;
};
} // namespace

Globals& Globals::getInstance()
{
    // Never destroyed: services may still be reached while the process ends.
    static Globals* const instance = new Globals();
    return *instance;
}

void Globals::useProgramParts (ProgramParts::Maker maker) noexcept
{
    // Parts that were already made stay as they are; getLookAndFeel() uses the new maker from its
    // next call.
    registeredParts = maker;
}

Globals::Globals()
    : tapTempoDetector ([this] (float bpm)
      {
          if (parts != nullptr)
              parts->setShowTempo (bpm);
      })
{
    // While makeParts runs, the member is still null, so calls that come back here find no parts.
    // The maker should use the reference it is given: calling getInstance() from it would enter
    // the initialisation of the static instance a second time.
    if (registeredParts.makeParts != nullptr)
        parts = registeredParts.makeParts (*this);
}

Globals::~Globals()
{
    deviceManager.removeChangeListener (this);

    // The device manager holds a plain pointer to the callback, so it is taken off before the
    // object goes.
    if (midiInputActivity != nullptr)
        deviceManager.removeMidiInputCallback ({}, midiInputActivity.get());

    midiOutLight = nullptr;
}

//==============================================================================
void Globals::InitializeInternally()
{
    if (startupServices != nullptr)
        startupServices->runStartupSequence (*this);
}

void Globals::setSplashScreen (StartupSplash& splash)
{
    // The two are set together: getSplashScreen() hands out splashScreen only while splashWindow
    // is not null.
    splashScreen = &splash;
    splashWindow = &splash.getComponent();
}

StartupSplash* Globals::getSplashScreen() const noexcept
{
    return splashWindow != nullptr ? splashScreen : nullptr;
}

void Globals::updateSplashScreen (const juce::String& text, double progress, double delaySeconds)
{
    if (auto* splash = getSplashScreen())
    {
        splash->setStatus (text, progress);

        // A delay of zero or less updates the text and progress and leaves the splash screen up.
        if (delaySeconds > 0.0)
            splash->removeAfter (delaySeconds);
    }
}

void Globals::setUserInterfaceFactory (std::unique_ptr<UserInterfaceFactory> factory)
{
    userInterfaceFactory = std::move (factory);
}

void Globals::setStartupServices (std::unique_ptr<StartupServices> services)
{
    startupServices = std::move (services);
}

juce::DocumentWindow* Globals::getMidiMonitorWindow() const noexcept
{
    return startupServices != nullptr ? startupServices->getMidiMonitorWindow() : nullptr;
}

void Globals::addCommandKeys (juce::Component& window) const
{
    if (commandManager != nullptr)
        window.addKeyListener (commandManager->getKeyMappings());
}

void Globals::createActivityLights()
{
    // The old callback refers to the old input light, so it is removed and destroyed before the
    // lights are replaced below. The output light's pointer is cleared for the same reason and set
    // again last.
    if (midiInputActivity != nullptr)
        deviceManager.removeMidiInputCallback ({}, midiInputActivity.get());

    midiInputActivity.reset();
    midiOutLight = nullptr;

    // Without a factory no callback is registered and the MIDI output light stays unset;
    // flashMidiOutActivity() then just counts.
    if (userInterfaceFactory == nullptr)
        return;

    const juce::Colour off (0xff202020), outline (0xff808080);
    const auto& factory = *userInterfaceFactory;
    midiInIndicator = factory.createActivityLight (juce::Colour (0xff32cd32), off, outline);
    midiOutIndicator = factory.createActivityLight (scaledBy5Over7 (juce::Colour (0xffff8c00)), off, outline);
    midiClockIndicator = factory.createActivityLight (scaledBy5Over7 (juce::Colour (0xff4682b4)), juce::Colour (0xff333333), outline);

    midiInputActivity = std::make_unique<MidiInputActivity> (*midiInIndicator);
    deviceManager.addMidiInputCallback ({}, midiInputActivity.get());
    midiOutLight = midiOutIndicator.get();
}

void Globals::flashMidiOutActivity() noexcept
{
    // The count goes up even when there is no light. Relaxed order is enough, as the counter is
    // not used here to publish other data.
    midiOutActivity.fetch_add (1, std::memory_order_relaxed);

    // The pointer is loaded once, so the test and the call use the same value even if another
    // thread clears it in between.
    if (auto* light = midiOutLight.load())
        light->flash();
}

VXChordProWindow* Globals::getChordProWindow()
{
    // Needs the program parts, so a maker must have been registered; findChordProWindow() is the
    // call that copes without them.
    return &parts->getChordProWindow();
}

VXChordProWindow* Globals::findChordProWindow() const noexcept
{
    return parts != nullptr ? parts->findChordProWindow() : nullptr;
}

void Globals::deleteChordProWindow()
{
    if (parts != nullptr)
        parts->deleteChordProWindow();
}

void Globals::refreshInternalPluginDescriptions()
{
    parts->listBuiltInBlocks (builtInPluginDescriptions);
}

void Globals::refreshChannelStrips()
{
    if (mainWindow != nullptr)
        mainWindow->refreshChannelStrips();
}

void Globals::switchToSetlistViewAsynchronously (int program)
{
    if (mainWindow == nullptr)
        return;

    // The mode changes at once, while the view follows when the message loop gets to it. Code that
    // runs in between already sees setlist mode.
    setlistMode = true;

    // Globals is never destroyed, so the call may keep it.
    juce::MessageManager::callAsync ([this, program]
    {
        // Tested again because the main window may have gone between the request and this call.
        if (mainWindow != nullptr)
            mainWindow->showSetlistView (program);
    });
}

double Globals::getCpuUsage() const
{
    return juce::jlimit (0.0, 1.0, deviceManager.getCpuUsage());
}

void Globals::resetStartupState()
{
    noSave = false;
    instanceName.clear();
    firstTime = false;
    virtualInputChannels = 0;
    virtualOutputChannels = 0;
    routeVirtualOutputs = false;
    masterGain = 1.0f;
}

bool Globals::openAudioDevice (const juce::PropertiesFile& settings)
{
    const auto savedState = parseSetting (settings, "audioDeviceState");
    deviceManager.addDeviceTypes();

    // On failure the remembered setup, the meters and the presence flag stay untouched, and the
    // caller has to end the start-up.
    if (! AudioDeviceStartup::open (deviceManager, savedState.get(), audioStartupAnswers))
        return false;

    // This is the setup that handleAudioDeviceChange() looks for in the device list and
    // reopenAudioDevice() restores.
    deviceSetup = deviceManager.getAudioDeviceSetup();
    // Without one (the audio server did not answer) the program runs until one is chosen.
    audioDevicePresent = deviceManager.getCurrentAudioDevice() != nullptr;
    inputLevelMeter = deviceManager.getInputLevelGetter();
    outputLevelMeter = deviceManager.getOutputLevelGetter();
    return true;
}

void Globals::readExcludedMidiPorts (const juce::PropertiesFile& settings)
{
    // Cleared first, so a missing or unreadable setting means that no port is excluded.
    excludedMidiInputs.clear();
    excludedMidiOutputs.clear();

    if (const auto xml = parseSetting (settings, "disabledMIDIDevices", "DISABLED_MIDI_PORTS"))
    {
        for (auto* input : xml->getChildWithTagNameIterator ("INPUTDEVICE"))
            excludedMidiInputs.add (input->getStringAttribute ("name"));

        for (auto* output : xml->getChildWithTagNameIterator ("OUTPUTDEVICE"))
            excludedMidiOutputs.add (output->getStringAttribute ("name"));
    }

    // Reading the stored lists is not a change made by the user, so takeMidiDevicesChanged()
    // should not report it.
    midiDevicesChanged = false;
}

void Globals::openProgramMidiPorts()
{
    // Before the lists are read: the program's own input and output are listed with the rest.
    // Their JACK ports come with the audio device's client.
    deviceManager.getMidiDevices().getProgramPorts().openSequencerPorts();
}

void Globals::openMidiInputs()
{
    // The names come back already filtered, so excluded inputs are not enabled here. Nothing is
    // disabled either; setMidiDeviceExcluded() does that.
    for (const auto& name : rebuildMidiInputNames())
        deviceManager.setMidiInputEnabled (name, true);
}

juce::StringArray Globals::rebuildMidiInputNames()
{
    return updateMidiInputNames (deviceManager.getMidiDevices().getInputNames());
}

juce::StringArray Globals::updateMidiInputNames (const juce::StringArray& systemInputNames)
{
    juce::StringArray names;

    // The comparison respects case: excluding "Keys" leaves an input called "keys" in the list.
    for (const auto& name : systemInputNames)
        if (! excludedMidiInputs.contains (name, false))
            names.add (name);

    // The list is built before the lock is taken, so threads asking for names wait just for the
    // copy.
    const juce::ScopedLock sl (midiInputLock);
    midiInputNames = names;
    return names;
}

void Globals::openSystemMidiOutputs()
{
    updateMidiOutputs (deviceManager.getMidiDevices().getOutputNames());
}

void Globals::readPluginSortMethod (const juce::PropertiesFile& settings)
{
    pluginSortMethod = settings.getIntValue ("pluginSortMethod", 3);
}

VuxRackKnob* Globals::getMasterVolumeKnob() const noexcept
{
    return startupServices != nullptr ? startupServices->getMasterVolumeKnob() : nullptr;
}

void Globals::readProgramChangeSettings (const juce::PropertiesFile& settings)
{
    // Held across the device list, the flag and the parts' own settings, so a callback that runs
    // under this lock does not meet a half-read mixture.
    const juce::ScopedLock sl (getMidiCallbackLock());

    if (const auto xml = parseSetting (settings, "acceptPCFrom", "ALLOWED_MIDI_PC_DEV"))
        for (auto* device : xml->getChildWithTagNameIterator ("DEVICE"))
            deviceManager.addAllowedProgramChangeDevice (device->getStringAttribute ("name"));

    // Without a stored value, program changes from any device are accepted.
    deviceManager.setAcceptAnyProgramChange (settings.getBoolValue ("acceptAnyPCMessages", true));
    parts->readProgramChangeSettings (settings);
}

void Globals::readRigSetup (const juce::PropertiesFile& settings)
{
    // Without a stored setup, or with one that does not parse, the setup stays as made:
    // one rig, "Default".
    if (const auto xml = parseSetting (settings, "rig_setup"))
        parts->restoreRigSetup (*xml);
}

void Globals::applyRigSetup (const RigManager& edited)
{
    // The parts take over the edited setup first and give back the XML to store. It goes under the
    // key that readRigSetup() reads at the next start.
    const auto stored = parts->applyRigSetup (edited);

    auto& settings = AppSettings::getInstance();
    settings.userSettings->setValue ("rig_setup", oneLineXml (*stored));
    settings.saveIfNeeded();
}

void Globals::watchAudioDevice()
{
    // Call this after openAudioDevice(): the change handler compares the device list with the
    // setup remembered there.
    deviceManager.addChangeListener (this);
    audioDeviceWatcher = std::make_unique<AudioDeviceWatcher> (deviceManager);
}

void Globals::installWindowActivationHook()
{
    // Starts as true, so that the first window activated after start-up is not taken for a return
    // from another application.
    applicationWasActive = true;
    windowActivationHook = std::make_unique<WindowActivationHook> ([this] (juce::TopLevelWindow& window)
    {
        const auto active = juce::Process::isForegroundProcess();

        // Coming back from another application brings the clicked window to the front,
        // with every other window of this program behind it.
        if (active && ! applicationWasActive)
            WindowActivationHook::bringToFrontOfTheOthers (window);

        // Updated after the comparison above, which needs the state from the previous activation.
        applicationWasActive = active;

        if (mainWindow != nullptr)
            mainWindow->menuItemsChanged();
    });
}

PluginServices& Globals::getPluginServices()
{
    return parts->getPluginServices();
}

bool Globals::isDefaultInstance() const
{
    // An instance named "settings", in any mix of case, counts as the default one, just like an
    // unnamed instance.
    return instanceName.isEmpty() || instanceName.equalsIgnoreCase ("settings");
}

//==============================================================================
void Globals::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == &deviceManager)
        handleAudioDeviceChange();
}

bool Globals::isOptionsDialogOpen() const
{
    // The options dialog changes the device itself while it is open; its content component
    // carries the name "OptionsDialog".
    for (int i = 0; i < juce::ModalComponentManager::getInstance()->getNumModalComponents(); ++i)
        if (auto* dialog = dynamic_cast<juce::DialogWindow*> (juce::ModalComponentManager::getInstance()->getModalComponent (i)))
            if (auto* content = dialog->getContentComponent(); content != nullptr && content->getName() == "OptionsDialog")
                return true;

    return false;
}

// Follows the remembered output device. If it has left the list, the device is marked absent and
// listeners are told. If it is listed again after being absent, it is reopened. If it is listed
// and was present, nothing happens, so ordinary setting changes pass through.
void Globals::handleAudioDeviceChange()
{
    if (isOptionsDialogOpen())
        return;

    auto* type = deviceManager.getCurrentDeviceTypeObject();
    // The argument false asks for output names, so a missing input device alone does not count as
    // a lost interface. Having no current device type counts as not found.
    const auto found = type != nullptr && type->getDeviceNames (false).contains (deviceSetup.outputDeviceName);

    if (! found)
    {
        audioDevicePresent = false;
        actionBroadcaster.sendActionMessage (MSG_AUDIO_DEVICE_CONNECTION_CHANGED);
        return;
    }

    if (! audioDevicePresent)
        reopenAudioDevice();
}

void Globals::reopenAudioDevice()
{
    // Listening stops while the device is closed and opened, so that these steps do not call back
    // into the change handler. It resumes below whether or not the device came up.
    deviceManager.removeChangeListener (this);
    deviceManager.closeAudioDevice();
    deviceManager.setAudioDeviceSetup (deviceSetup, true);

    // Only a device that really runs again counts as back; otherwise the next change of the
    // device list tries once more.
    if (deviceManager.getCurrentAudioDevice() != nullptr)
    {
        setRackspacesActive (true);
        audioDevicePresent = true;
    }

    deviceManager.addChangeListener (this);

    // The caller gets here with the flag false, so it is true now only if the device really runs.
    if (audioDevicePresent)
        actionBroadcaster.sendActionMessage (MSG_AUDIO_DEVICE_CONNECTION_CHANGED);
}

void Globals::suspendAudio()
{
    // The rackspaces stop before the device closes; resumeAudio() goes the other way, with the
    // device running before they become active.
    setRackspacesActive (false);
    deviceManager.closeAudioDevice();
}

void Globals::resumeAudio()
{
    deviceManager.restartLastAudioDevice();
    setRackspacesActive (true);
}

void Globals::adoptAudioDeviceSetup()
{
    // Makes the current device the one to look for and restore from now on, for use after the
    // device has been changed elsewhere. Virtual channels belonged to the former setup and are
    // dropped.
    deviceSetup = deviceManager.getAudioDeviceSetup();
    setVirtualChannels (0, 0, false);
    audioDevicePresent = deviceManager.getCurrentAudioDevice() != nullptr;
}

void Globals::setRackspacesActive (bool shouldBeActive)
{
    if (parts != nullptr)
        parts->setRackspacesActive (shouldBeActive);
}

//==============================================================================
void Globals::resetAudioDevice()
{
    // Globals is never destroyed, so the call may keep it.
    juce::MessageManager::callAsync ([this] { performAudioDeviceReset(); });
}

void Globals::performAudioDeviceReset()
{
    // Requests are queued, so another may arrive while one is still being carried out; it is
    // dropped. The setter below restores the flag on return.
    if (audioDeviceResetRunning)
        return;

    const juce::ScopedValueSetter<bool> running (audioDeviceResetRunning, true);
    juce::AudioDeviceManager temporaryManager;
    // Taken while the real device is still open, so that the temporary manager is given the same
    // settings.
    const auto settings = deviceManager.createStateXml();

    setRackspacesActive (false);
    deviceManager.closeAudioDevice();

    // Opening another client of the interface and letting it run briefly shakes a stuck
    // driver loose before the real device is opened again.
    temporaryManager.initialise (256, 256, settings.get(), true, {}, nullptr);
    MessageLoop::runFor (100);
    // The temporary client has to let go of the interface before the real device opens it again.
    temporaryManager.closeAudioDevice();

    deviceManager.restartLastAudioDevice();
    setRackspacesActive (true);
    actionBroadcaster.sendActionMessage (MSG_RACK_SPACE_CHANGED);
}

VuxRackLookAndFeel* Globals::getLookAndFeel()
{
    // Null when no parts are registered or they bring no finder. Otherwise the finder decides from
    // the default look and feel in use at this moment.
    if (registeredParts.findOwnLookAndFeel == nullptr)
        return nullptr;

    return registeredParts.findOwnLookAndFeel (juce::LookAndFeel::getDefaultLookAndFeel());
}

//==============================================================================
void Globals::setMasterVolume (float level)
{
    masterVolume = level;
    // The level is a knob position, kept as it is in masterVolume, while the audio uses the gain
    // that the curve gives for it.
    const auto gain = MasterVolumeCurve::gainForPosition (level);

    if (startupServices != nullptr)
        startupServices->showMasterVolume (level);

    {
        // The lock covers just the assignment, so the audio callback waits as briefly as possible
        // and the gain does not change in the middle of a block.
        const juce::ScopedLock sl (deviceManager.getAudioCallbackLock());
        masterGain = gain;
    }

    if (mainWindow != nullptr)
        mainWindow->showMasterVolume (MasterVolumeCurve::displayedDecibels (gain));
}

int Globals::countChannels (bool isInput)
{
    // Only channels the device names count: a set may hold bits beyond the device's channels.
    if (auto* device = deviceManager.getCurrentAudioDevice())
    {
        const auto available = (isInput ? device->getInputChannelNames() : device->getOutputChannelNames()).size();
        const auto active = isInput ? device->getActiveInputChannels() : device->getActiveOutputChannels();
        int count = 0;

        // For example, with two named outputs and bits 0, 1 and 5 set, the result is 2.
        for (int channel = 0; channel < available; ++channel)
            count += active[channel] ? 1 : 0;

        return count;
    }

    // With no device open, the channels chosen in the setup stand in, counted by their set bits.
    const auto setup = deviceManager.getAudioDeviceSetup();
    return (isInput ? setup.inputChannels : setup.outputChannels).countNumberOfSetBits();
}

int Globals::getNumInputChannels()
{
    return countChannels (true) + virtualInputChannels;
}

int Globals::getNumOutputChannels()
{
    return countChannels (false) + virtualOutputChannels;
}

void Globals::setVirtualChannels (int numInputs, int numOutputs, bool routeToPhysical) noexcept
{
    // Negative counts are taken as zero, so the totals never fall below the physical channels.
    virtualInputChannels = juce::jmax (0, numInputs);
    virtualOutputChannels = juce::jmax (0, numOutputs);
    routeVirtualOutputs = routeToPhysical;
}

//==============================================================================
void Globals::excludeMidiDevice (const juce::String& deviceName, bool isInput)
{
    setMidiDeviceExcluded (deviceName, isInput, true);
}

void Globals::includeMidiDevice (const juce::String& deviceName, bool isInput)
{
    setMidiDeviceExcluded (deviceName, isInput, false);
}

// Common path of excluding and including. The list is changed first, because rebuilding the names
// and outputs below filters by it. Then the port follows, the lists are saved and the change is
// flagged.
void Globals::setMidiDeviceExcluded (const juce::String& deviceName, bool isInput, bool shouldExclude)
{
    auto& excluded = isInput ? excludedMidiInputs : excludedMidiOutputs;

    if (shouldExclude)
        excluded.addIfNotAlreadyThere (deviceName, false);
    else
        excluded.removeString (deviceName, false);

    if (isInput)
    {
        // An input is switched on its own, while a change to one output closes and reopens them
        // all.
        deviceManager.setMidiInputEnabled (deviceName, ! shouldExclude);
        rebuildMidiInputNames();
    }
    else
    {
        // Held over the reopening and the lookup, so other threads do not see the outputs half
        // rebuilt. The calls inside take the same lock again, which works because a JUCE
        // CriticalSection is re-entrant.
        const juce::ScopedLock sl (midiOutputLock);
        reopenMidiOutputs();

        // An output that did not open is never announced as usable.
        setOutputAvailability (deviceName, ! shouldExclude && getMidiOutput (deviceName) != nullptr);
    }

    saveDisabledMidiPorts();
    midiDevicesChanged = true;

    if (mainWindow != nullptr)
        mainWindow->showStatusMessage ((shouldExclude ? "Excluded: " : "Included: ") + deviceName);
}

void Globals::reopenMidiOutputs()
{
    closeAllMidiOutputs();
    updateMidiOutputs (deviceManager.getMidiDevices().getOutputNames());
}

void Globals::closeAllMidiOutputs()
{
    const juce::ScopedLock sl (midiOutputLock);
    // An empty list of names to keep closes them all.
    closeMidiOutputsExcept ({});
}

// The caller holds midiOutputLock. Names are compared with case, as in the exclusion lists.
void Globals::closeMidiOutputsExcept (const juce::StringArray& keptNames)
{
    for (auto entry = openMidiOutputs.begin(); entry != openMidiOutputs.end();)
    {
        if (keptNames.contains (entry->first, false))
        {
            ++entry;
            continue;
        }

        // The parts are told before the output is destroyed, while the entry still exists. Its key
        // is also the name passed here, so erasing has to come second.
        setOutputAvailability (entry->first, false);
        entry = openMidiOutputs.erase (entry);
    }
}

// Brings the open outputs in line with the system's list without disturbing those that stay. With
// A and B open and a new list of B and C, A is closed, B is left alone and C is opened.
void Globals::updateMidiOutputs (const juce::StringArray& systemOutputNames)
{
    const juce::ScopedLock sl (midiOutputLock);

    juce::StringArray kept;

    for (const auto& name : systemOutputNames)
        if (! excludedMidiOutputs.contains (name, false))
            kept.add (name);

    closeMidiOutputsExcept (kept);
    midiOutputNames.clear();

    // The index counts in the system's full list, which is what openOutput() is given. If A is
    // excluded from A and B, B is opened with index 1 although it is entry 0 of midiOutputNames.
    for (int index = 0; index < systemOutputNames.size(); ++index)
    {
        const auto& name = systemOutputNames[index];

        if (excludedMidiOutputs.contains (name, false))
            continue;

        midiOutputNames.add (name);

        // An entry counts even when its output failed to open and is null. Such a port is tried
        // again once its entry has been removed, by closing all outputs or by the port leaving the
        // list. A second port of the same name is listed but not opened.
        if (openMidiOutputs.count (name) != 0)
            continue;

        // A port that fails to open keeps its name in the list, but nothing is told that
        // it can be used.
        auto output = deviceManager.getMidiDevices().openOutput (index);
        const auto opened = output != nullptr;
        openMidiOutputs[name] = std::move (output);

        if (opened)
            setOutputAvailability (name, true);
    }
}

void Globals::setOutputAvailability (const juce::String& deviceName, bool isAvailable)
{
    if (parts != nullptr)
        parts->setMidiOutputAvailable (deviceName, isAvailable);
}

void Globals::saveDisabledMidiPorts()
{
    // The tags and the "name" attribute have to match what readExcludedMidiPorts() looks for.
    juce::XmlElement root ("DISABLED_MIDI_PORTS");

    for (const auto& name : excludedMidiInputs)
        root.createNewChildElement ("INPUTDEVICE")->setAttribute ("name", name);

    for (const auto& name : excludedMidiOutputs)
        root.createNewChildElement ("OUTPUTDEVICE")->setAttribute ("name", name);

    auto& settings = AppSettings::getInstance();
    settings.userSettings->setValue ("disabledMIDIDevices", oneLineXml (root));
    // Written out at once, so the choice does not depend on an orderly end of the program.
    settings.userSettings->saveIfNeeded();
}

int Globals::getMidiInputIndex (const juce::String& deviceName) const
{
    const juce::ScopedLock sl (midiInputLock);
    // Gives -1 for an unknown or excluded input.
    return midiInputNames.indexOf (deviceName, false);
}

int Globals::getMidiOutputIndex (const juce::String& deviceName) const
{
    const juce::ScopedLock sl (midiOutputLock);
    // A position in the filtered list, or -1. It may differ from the system's index, so it must
    // not be used to open a port.
    return midiOutputNames.indexOf (deviceName, false);
}

// Null for an empty or unknown name and for a port that failed to open. The map owns the output:
// the plain pointer is good only while its entry stays, and a pointer kept for longer can be
// checked with isOpenMidiOutput().
MidiOutputSink* Globals::getMidiOutput (const juce::String& deviceName) const
{
    if (deviceName.isEmpty())
        return nullptr;

    const juce::ScopedLock sl (midiOutputLock);
    const auto found = openMidiOutputs.find (deviceName);
    return found != openMidiOutputs.end() ? found->second.get() : nullptr;
}

juce::StringArray Globals::getMidiInputNames() const
{
    const juce::ScopedLock sl (midiInputLock);
    // The copy is made under the lock, so the caller can go through it without holding one.
    return midiInputNames;
}

juce::StringArray Globals::getMidiOutputNames() const
{
    const juce::ScopedLock sl (midiOutputLock);
    return midiOutputNames;
}

bool Globals::isOpenMidiOutput (const MidiOutputSink* output) const
{
    const juce::ScopedLock sl (midiOutputLock);

    for (const auto& entry : openMidiOutputs)
        if (output != nullptr && entry.second.get() == output)
            return true;

    return false;
}

bool Globals::takeMidiDevicesChanged() noexcept
{
    // Reading clears the flag, so a change is reported to one caller once; a second reader would
    // miss it.
    return std::exchange (midiDevicesChanged, false);
}

} // namespace vux
