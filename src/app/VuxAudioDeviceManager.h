#pragma once

#include "app/MidiClockFollower.h"
#include "platform/MidiDevices.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <functional>
#include <map>
#include <memory>

namespace vux
{

/** The program's one audio device manager: the class library's manager, plus MIDI input
    handled by device name, a filter that lets program changes and bank selects through
    only from chosen devices, and the following of an external MIDI clock.

    Every message of an open MIDI input arrives at handleIncomingMidiMessage(), which is the
    single entry point of MIDI input into the program: Active Sensing is dropped, Start,
    Continue, Stop and Clock feed the clock callbacks only, and everything else passes the
    program-change filter and goes to the MIDI input callbacks registered for all devices
    or for that device.

    The device types offered are JACK, then ALSA, so that a running JACK server is the
    default and ALSA the fallback.
*/
class VuxAudioDeviceManager : public juce::AudioDeviceManager,
                              public MidiInputCallback
{
public:
    explicit VuxAudioDeviceManager (MidiDevices& devices);
    ~VuxAudioDeviceManager() override;

    /** The MIDI devices it was given, whose ports it opens. */
    MidiDevices& getMidiDevices() const noexcept { return midiDevices; }

    //==============================================================================
    /** Program changes and bank selects pass from every device while this is on. Takes the
        MIDI callback lock.
    */
    void setAcceptAnyProgramChange (bool shouldAcceptAny);
    bool isAcceptingAnyProgramChange() const;

    /** Lets the device send program changes; a name already allowed is not added twice.
        Names are compared exactly, letter case counting. Takes the MIDI callback lock.
    */
    void addAllowedProgramChangeDevice (const juce::String& deviceName);

    /** Removes the first entry equal to the name; takes the MIDI callback lock. */
    void removeAllowedProgramChangeDevice (const juce::String& deviceName);

    /** Empties the list of devices allowed to send program changes. */
    void clearAllowedProgramChangeDevices();

    juce::StringArray getAllowedProgramChangeDevices() const;

    /** The list itself, for callers that edit it with getMidiCallbackLock() held. */
    juce::StringArray& getAllowedProgramChangeDeviceList() noexcept { return allowedProgramChangeDevices; }

    //==============================================================================
    /** Told each new tempo estimate of the external clock, on the MIDI input thread inside
        the MIDI callback lock. An empty function removes it.
    */
    void setTempoCallback (std::function<void (float)> callback);

    /** Told true on MIDI Start or Continue and false on MIDI Stop, like the tempo callback. */
    void setTransportCallback (std::function<void (bool)> callback);

    /** Told every MIDI Clock tick, like the tempo callback. */
    void setClockTickCallback (std::function<void()> callback);

    float getLastReportedTempo() const;

    /** Makes the running clock's tempo count as a change again, so that it is reported and
        applied after a rackspace switch has set a tempo of its own. */
    void forgetReportedTempo();

    //==============================================================================
    /** Opens or closes the MIDI input of that name. */
    void setMidiInputEnabled (const juce::String& deviceName, bool enabled);
    bool isMidiInputEnabled (const juce::String& deviceName) const;

    /** Registers a callback for one device, or for all devices with an empty name. Callbacks
        are called in the order they were added, on the MIDI input thread, inside the MIDI
        callback lock.
    */
    void addMidiInputCallback (const juce::String& deviceName, MidiInputCallback* callback);
    void removeMidiInputCallback (const juce::String& deviceName, MidiInputCallback* callback);

    //==============================================================================
    /** The entry point of every MIDI message from an input device. */
    void handleIncomingMidiMessage (const juce::String& deviceName, const juce::MidiMessage& message) override;

    //==============================================================================
    /** Makes the device types ahead of the first initialise, which then asks each server for
        its devices once. Left to itself the class library makes them on first use and asks
        twice in a row; every question opens and closes a client of the audio server, which a
        busy server can keep waiting. Does nothing once there are types. Message thread. */
    void addDeviceTypes();

protected:
    void createAudioDeviceTypes (juce::OwnedArray<juce::AudioIODeviceType>& types) override;

public:
    /** The program's device types, JACK (time-limited) then ALSA: what another manager of
        the program (the options dialog's own) offers too. The attachment, where given, puts
        its ports on every JACK device's client (the program's own MIDI ports go there, and
        so are JACK ports while the audio device is a JACK server's). */
    static void createProgramDeviceTypes (juce::OwnedArray<juce::AudioIODeviceType>& types,
                                          JackClientAttachment* jackAttachment = nullptr);

    /** The name of the program's JACK client (the class library's, set where it is built). */
    static constexpr const char* jackClientName = "Vuxstage";

private:
    struct RegisteredCallback
    {
        juce::String deviceName;
        MidiInputCallback* callback = nullptr;
    };

    juce::CriticalSection& midiLock() const noexcept;
    bool handleClockMessage (const juce::MidiMessage& message);
    bool passesProgramChangeFilter (const juce::String& deviceName, const juce::MidiMessage& message) const;
    void dispatchToCallbacks (const juce::String& deviceName, const juce::MidiMessage& message);

    MidiDevices& midiDevices;

    // All of the following are guarded by the MIDI callback lock.
    bool acceptAnyProgramChange = true;
    juce::StringArray allowedProgramChangeDevices;
    std::function<void (float)> tempoCallback;
    std::function<void (bool)> transportCallback;
    std::function<void()> clockTickCallback;
    MidiClockFollower clockFollower;
    juce::Array<RegisteredCallback> midiCallbacks;

    // Message thread only.
    std::map<juce::String, std::unique_ptr<MidiDevices::InputConnection>> openInputs;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VuxAudioDeviceManager)
};

} // namespace vux
