#include "ui/window/MidiDeviceWatcher.h"

#include "app/Globals.h"
#include "document/RackSpaceManager.h"
#include "document/RackSpace.h"
#include "platform/MidiDevices.h"

namespace vux
{

MidiDeviceWatcher::MidiDeviceWatcher (const ProgramServices& programServices)
    : services (programServices)
{
}

bool MidiDeviceWatcher::check (bool notify)
{
    // A name that the system gives a device it cannot name is never announced.
    juce::StringArray announced { "<error>" };

    const auto inputsChanged = checkInputs (notify, announced);
    checkOutputs (notify, announced, inputsChanged);
    return inputsChanged;
}

void MidiDeviceWatcher::tell (const juce::String& text, const juce::String& name, juce::StringArray& announced)
{
    if (announced.contains (name))
        return;

    announced.add (name);

    if (announce)
        announce (text + name);
}

bool MidiDeviceWatcher::checkInputs (bool notify, juce::StringArray& announced)
{
    auto& globals = services.globals;
    const auto current = services.midiDevices.getInputNames();
    const auto recheck = globals.takeMidiDevicesChanged();

    if (! recheck && current == knownInputs)
        return false;

    const auto& excluded = globals.getExcludedMidiInputs();
    auto& devices = globals.getAudioDeviceManager();
    juce::StringArray found;

    for (const auto& name : current)
    {
        if (excluded.contains (name, false))
            continue;

        if (knownInputs.contains (name, false))
        {
            knownInputs.removeString (name, false);
            continue;
        }

        devices.setMidiInputEnabled (name, true);
        found.add (name);

        if (notify)
            tell ("Connected: ", name, announced);
    }

    for (const auto& name : knownInputs)
    {
        devices.setMidiInputEnabled (name, false);

        if (notify && ! excluded.contains (name, false))
            tell ("Disconnected: ", name, announced);
    }

    knownInputs = current;
    globals.updateMidiInputNames (knownInputs);

    // The MIDI blocks bound to a device that came back take it again, in the rackspace that
    // plays and in the global one, which plays beside every rackspace.
    for (auto* rackSpace : { services.show.getCurrentRackSpace (false), services.show.getGlobalRackSpace() })
        if (rackSpace != nullptr)
            for (const auto& name : found)
                rackSpace->replaceMidiDeviceInNodes (name, name);

    return true;
}

void MidiDeviceWatcher::checkOutputs (bool notify, juce::StringArray& announced, bool inputsChanged)
{
    auto& globals = services.globals;
    const auto current = services.midiDevices.getOutputNames();

    if (current == knownOutputs)
    {
        if (inputsChanged)
            globals.refreshInternalPluginDescriptions();

        return;
    }

    const auto& excluded = globals.getExcludedMidiOutputs();

    for (const auto& name : current)
    {
        if (excluded.contains (name, false))
            continue;

        if (knownOutputs.contains (name, false))
        {
            knownOutputs.removeString (name, false);
            continue;
        }

        if (notify)
            tell ("Connected: ", name, announced);
    }

    for (const auto& name : knownOutputs)
        if (notify && ! excluded.contains (name, false))
            tell ("Disconnected: ", name, announced);

    // Opens what came and closes what went; the show's MIDI Out blocks hear of each output
    // that opened or closed (an output that fails to open is never offered to them).
    knownOutputs = current;
    globals.updateMidiOutputs (knownOutputs);
    globals.refreshInternalPluginDescriptions();
}

} // namespace vux
