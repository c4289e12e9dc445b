#pragma once

#include "ui/common/ProgramServices.h"

#include <juce_core/juce_core.h>

#include <functional>

namespace vux
{

/** Notices MIDI devices coming and going: each check compares the system's MIDI input and
    output lists with those of the last check, opens what appeared, closes what went away,
    points the MIDI blocks of the current rackspace at inputs that came back, and tells the
    user with "Connected: " and "Disconnected: " messages.

    A device with an input and an output of the same name is announced once; a device named
    "<error>" and the ports the user switched off are never announced; the same devices in
    another order count as a change, but announce nothing. Message thread.
*/
class MidiDeviceWatcher
{
public:
    /** Watches the devices the services' globals open, for their show. */
    explicit MidiDeviceWatcher (const ProgramServices& services);

    /** Where the announcements go (the main panel's status messages). */
    std::function<void (const juce::String&)> announce;

    /** One check; with notify off (the first check at start) nothing is announced. True
        when the list of MIDI inputs changed. */
    bool check (bool notify);

    const juce::StringArray& getKnownInputs() const noexcept  { return knownInputs; }
    const juce::StringArray& getKnownOutputs() const noexcept { return knownOutputs; }

private:
    bool checkInputs (bool notify, juce::StringArray& announced);
    void checkOutputs (bool notify, juce::StringArray& announced, bool inputsChanged);
    void tell (const juce::String& text, const juce::String& name, juce::StringArray& announced);

    const ProgramServices services;
    juce::StringArray knownInputs, knownOutputs;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiDeviceWatcher)
};

} // namespace vux
