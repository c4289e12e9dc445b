/*
 * Builds the audio device types and routes MIDI input from the open connections to the callbacks.
 * A message enters at handleIncomingMidiMessage, which takes the MIDI callback lock and holds it
 * through clock handling, filter and dispatch; those helpers rely on that and take no lock
 * themselves. The setters take the same lock, so a thread that calls them waits until the current
 * message is done. Open connections are kept separately by device name, outside that lock.
 */
#include "app/VuxAudioDeviceManager.h"

#include "platform/JackDeviceType.h"
#include "platform/JackDeviceFilter.h"
#include "platform/TimeLimitedDeviceType.h"

#include <iostream>
#include <utility>

namespace vux
{

// Only the reference is kept, so the MIDI devices must outlive this manager.
VuxAudioDeviceManager::VuxAudioDeviceManager (MidiDevices& devices)
    : midiDevices (devices)
{
}

VuxAudioDeviceManager::~VuxAudioDeviceManager()
{
    // Inputs first: a message that is still arriving must find the callbacks in place.
    openInputs.clear();
}

juce::CriticalSection& VuxAudioDeviceManager::midiLock() const noexcept
{
    // The class library hands its MIDI callback lock out only through a non-const accessor;
    // locking does not change what the const readers report.
    return const_cast<VuxAudioDeviceManager*> (this)->getMidiCallbackLock();
}

void VuxAudioDeviceManager::createAudioDeviceTypes (juce::OwnedArray<juce::AudioIODeviceType>& types)
{
    createProgramDeviceTypes (types, &midiDevices.getProgramPorts().getJackAttachment());
}

// The order of the wrappers matters: the filter sits inside the time limit, so what the filter
// asks of the JACK type is asked through the time-limited type as well. The array takes ownership
// of the raw pointers added to it.
void VuxAudioDeviceManager::createProgramDeviceTypes (juce::OwnedArray<juce::AudioIODeviceType>& types,
                                                      JackClientAttachment* jackAttachment)
{
    // The JACK client library can hang for ever when other clients come and go at the same
    // moment: every call that talks to the server is time-limited. Of the server's clients,
    // only capture devices are offered as inputs, and never the program's own.
    types.add (std::make_unique<TimeLimitedDeviceType> (std::make_unique<JackDeviceFilter> (std::make_unique<JackDeviceType> (jackAttachment), jackClientName),
                                                        TimeLimitedDeviceType::defaultTimeLimitMilliseconds,
                                                        [] (const juce::String& message)
                                                        {
                                                            std::cerr << "Vuxstage: " << message << std::endl;
                                                        }).release());

    // Null when JUCE has no ALSA support built in; the list then holds JACK alone.
    if (auto* alsa = juce::AudioIODeviceType::createAudioIODeviceType_ALSA())
        types.add (alsa);
}

void VuxAudioDeviceManager::addDeviceTypes()
{
    // The first type, without making the types (unlike getAvailableDeviceTypes).
    if (getCurrentDeviceTypeObject() != nullptr)
        return;

    juce::OwnedArray<juce::AudioIODeviceType> types;
    createAudioDeviceTypes (types);

    // Taking from the front keeps the order, so JACK is still added before ALSA. Each type leaves
    // the local array before the manager owns it, so it is not deleted twice.
    while (! types.isEmpty())
        addAudioDeviceType (std::unique_ptr<juce::AudioIODeviceType> (types.removeAndReturn (0)));
}

//==============================================================================
void VuxAudioDeviceManager::setAcceptAnyProgramChange (bool shouldAcceptAny)
{
    const juce::ScopedLock sl (getMidiCallbackLock());
    acceptAnyProgramChange = shouldAcceptAny;
}

bool VuxAudioDeviceManager::isAcceptingAnyProgramChange() const
{
    const juce::ScopedLock sl (midiLock());
    return acceptAnyProgramChange;
}

void VuxAudioDeviceManager::addAllowedProgramChangeDevice (const juce::String& deviceName)
{
    const juce::ScopedLock sl (getMidiCallbackLock());
    allowedProgramChangeDevices.addIfNotAlreadyThere (deviceName, false);
}

void VuxAudioDeviceManager::removeAllowedProgramChangeDevice (const juce::String& deviceName)
{
    const juce::ScopedLock sl (getMidiCallbackLock());
    // The index is -1 for a name that is not in the list, and the call then changes nothing.
    const auto index = allowedProgramChangeDevices.indexOf (deviceName, false);

    if (index >= 0)
        allowedProgramChangeDevices.remove (index);
}

void VuxAudioDeviceManager::clearAllowedProgramChangeDevices()
{
    const juce::ScopedLock sl (getMidiCallbackLock());
    allowedProgramChangeDevices.clear();
}

juce::StringArray VuxAudioDeviceManager::getAllowedProgramChangeDevices() const
{
    const juce::ScopedLock sl (midiLock());
    // The copy is made before the lock is released, so the caller can read it freely while the
    // list changes.
    return allowedProgramChangeDevices;
}

//==============================================================================
void VuxAudioDeviceManager::setTempoCallback (std::function<void (float)> callback)
{
    const juce::ScopedLock sl (getMidiCallbackLock());
    // Callbacks run with this lock held, so once the setter returns no other thread is still
    // inside the old function. The same holds for the transport and clock tick setters.
    tempoCallback = std::move (callback);
}

void VuxAudioDeviceManager::setTransportCallback (std::function<void (bool)> callback)
{
    const juce::ScopedLock sl (getMidiCallbackLock());
    transportCallback = std::move (callback);
}

void VuxAudioDeviceManager::setClockTickCallback (std::function<void()> callback)
{
    const juce::ScopedLock sl (getMidiCallbackLock());
    clockTickCallback = std::move (callback);
}

float VuxAudioDeviceManager::getLastReportedTempo() const
{
    const juce::ScopedLock sl (midiLock());
    return clockFollower.getLastReportedTempo();
}

void VuxAudioDeviceManager::forgetReportedTempo()
{
    const juce::ScopedLock sl (getMidiCallbackLock());
    clockFollower.forgetReportedTempo();
}

//==============================================================================
void VuxAudioDeviceManager::setMidiInputEnabled (const juce::String& deviceName, bool enabled)
{
    if (! enabled)
    {
        // Erasing destroys the connection object; a name that is not open is ignored.
        openInputs.erase (deviceName);
        return;
    }

    // An input that is already open keeps its connection, so enabling it twice does not open the
    // port again.
    if (openInputs.count (deviceName) != 0)
        return;

    // When no connection comes back nothing is stored: the input still counts as disabled, and a
    // later call tries again.
    if (auto connection = midiDevices.openInput (deviceName, *this))
        openInputs[deviceName] = std::move (connection);
}

bool VuxAudioDeviceManager::isMidiInputEnabled (const juce::String& deviceName) const
{
    return openInputs.count (deviceName) != 0;
}

// The pointer is not owned, so the callback must be removed before it is destroyed. The same pair
// of name and callback is kept once, but a callback registered both under a device's name and
// under the empty name gets that device's messages twice.
void VuxAudioDeviceManager::addMidiInputCallback (const juce::String& deviceName, MidiInputCallback* callback)
{
    if (callback == nullptr)
        return;

    const juce::ScopedLock sl (getMidiCallbackLock());

    for (const auto& registered : midiCallbacks)
        if (registered.callback == callback && registered.deviceName == deviceName)
            return;

    midiCallbacks.add ({ deviceName, callback });
}

// Removes only the exact pair: an empty name takes away the registration for all devices and
// leaves those made under a device's name.
void VuxAudioDeviceManager::removeMidiInputCallback (const juce::String& deviceName, MidiInputCallback* callback)
{
    const juce::ScopedLock sl (getMidiCallbackLock());

    // Runs backwards so that a removal does not shift entries still to be looked at.
    for (int i = midiCallbacks.size(); --i >= 0;)
        if (midiCallbacks.getReference (i).callback == callback && midiCallbacks.getReference (i).deviceName == deviceName)
            midiCallbacks.remove (i);
}

//==============================================================================
void VuxAudioDeviceManager::handleIncomingMidiMessage (const juce::String& deviceName, const juce::MidiMessage& message)
{
    // Dropped before the lock is taken, so these frequent messages never wait for it.
    if (message.isActiveSense())
        return;

    const juce::ScopedLock sl (getMidiCallbackLock());

    if (handleClockMessage (message))
        return;

    if (passesProgramChangeFilter (deviceName, message))
        dispatchToCallbacks (deviceName, message);
}

// Returns true for every message it recognises, even when no callback is set, so clock and
// transport messages never reach the filter or the registered callbacks.
bool VuxAudioDeviceManager::handleClockMessage (const juce::MidiMessage& message)
{
    if (message.isMidiStart() || message.isMidiContinue())
    {
        if (transportCallback)
            transportCallback (true);

        return true;
    }

    if (message.isMidiStop())
    {
        if (transportCallback)
            transportCallback (false);

        return true;
    }

    if (message.isMidiClock())
    {
        // The tick is reported before the tempo that the same tick may yield.
        if (clockTickCallback)
            clockTickCallback();

        // The follower is fed each tick whether or not a tempo callback is set, so its estimate is
        // already running when one is added. A tick that yields no tempo reports nothing.
        if (const auto tempo = clockFollower.handleClockTick (message.getTimeStamp()))
            if (tempoCallback)
                tempoCallback (*tempo);

        return true;
    }

    return false;
}

// With the accept-any switch off, an empty list blocks program changes and bank selects from all
// devices. Other messages are unaffected: controller 7 passes from an unlisted device, controller
// 32 does not.
bool VuxAudioDeviceManager::passesProgramChangeFilter (const juce::String& deviceName, const juce::MidiMessage& message) const
{
    if (acceptAnyProgramChange)
        return true;

    // Controllers 0 and 32 are the coarse and fine halves of a MIDI bank select; they are filtered
    // with the program change they prepare, so that a blocked device cannot alter the bank on its
    // own.
    const auto isBankSelect = message.isController()
                               && (message.getControllerNumber() == 0 || message.getControllerNumber() == 32);

    if (! message.isProgramChange() && ! isBankSelect)
        return true;

    return allowedProgramChangeDevices.contains (deviceName, false);
}

// Walks the live array, and the lock can be entered again by the thread that holds it, so a
// callback must not add or remove registrations while it is being called.
void VuxAudioDeviceManager::dispatchToCallbacks (const juce::String& deviceName, const juce::MidiMessage& message)
{
    for (const auto& registered : midiCallbacks)
        if (registered.deviceName.isEmpty() || registered.deviceName == deviceName)
            registered.callback->handleIncomingMidiMessage (deviceName, message);
}

} // namespace vux
