#include "control/MIDIControlListener.h"

#include "app/Globals.h"
#include "app/MidiMessageText.h"
#include "internal/midi/MIDINoteTrackerCallback.h"
#include "internal/midi/MIDINoteTrackerListener.h"
#include "document/RackSpaceManager.h"
#include "setlist/SetlistManager.h"

namespace vux
{

void MIDIControlListener::addGlobalListener (std::unique_ptr<GlobalMIDIListener> listener)
{
    jassert (listener != nullptr);
    const auto kind = listener->getCommandKind();

    if (juce::isPositiveAndBelow (kind, numFixedGlobalListeners))
        fixedListeners[(size_t) kind] = std::move (listener);
    else
        songPartListeners.add (listener.release());
}

MIDIControlListener::GlobalMIDIListener* MIDIControlListener::getGlobalListener (int mappingNumber) const
{
    if (juce::isPositiveAndBelow (mappingNumber, numFixedGlobalListeners))
        return fixedListeners[(size_t) mappingNumber].get();

    if (mappingNumber >= numFixedGlobalListeners)
        return songPartListeners[mappingNumber - numFixedGlobalListeners];

    return nullptr;
}

void MIDIControlListener::handleIncomingMidiMessage (const juce::String& deviceName, const juce::MidiMessage& message)
{
    if (message.isProgramChange())
        handleProgramChange (message);
    else
        releaseTrackedNotes (deviceName, message);
}

void MIDIControlListener::handleProgramChange (const juce::MidiMessage& message)
{
    // Switching loads and unloads plug-ins and touches the user interface: it must never
    // run on the MIDI input thread, let alone inside the MIDI callback lock.
    const auto program = message.getProgramChangeNumber();

    // In setlist mode a program change selects song parts; the setlists take it on this
    // thread from their published table and post the selection themselves.
    if (auto* setlists = SetlistManager::getInstance();
        setlists != nullptr && Globals::getInstance().isSetlistMode() && setlists->selectByProgramChange (program))
        return;

    juce::MessageManager::callAsync ([program]
    {
        if (auto* manager = RackSpaceManager::getInstance())
            manager->switchByProgramChange (program);
    });
}

bool MIDIControlListener::isAssigned (const juce::String&, const juce::MidiMessage&) const noexcept
{
    return false;
}

//==============================================================================
void MIDIControlListener::addNoteTrackerCallback (MIDINoteTrackerCallback* callback)
{
    if (callback == nullptr)
        return;

    const auto key = callback->getKey();
    const juce::ScopedLock sl (Globals::getInstance().getMidiCallbackLock());
    noteTrackers[key].addIfNotAlreadyThere (callback);
}

void MIDIControlListener::removeNoteTrackerCallback (MIDINoteTrackerCallback* callback)
{
    const juce::ScopedLock sl (Globals::getInstance().getMidiCallbackLock());

    for (auto entry = noteTrackers.begin(); entry != noteTrackers.end();)
    {
        entry->second.removeAllInstancesOf (callback);
        entry = entry->second.isEmpty() ? noteTrackers.erase (entry) : std::next (entry);
    }
}

int MIDIControlListener::getNumNoteTrackerCallbacks() const
{
    const juce::ScopedLock sl (Globals::getInstance().getMidiCallbackLock());
    int count = 0;

    for (const auto& entry : noteTrackers)
        count += entry.second.size();

    return count;
}

void MIDIControlListener::releaseTrackedNotes (const juce::String& deviceName, const juce::MidiMessage& message)
{
    // Only a real release ends a held note: a key let go, or the pedal lifted. A pedal
    // pressed again leaves the note ringing until its own release.
    const auto isRelease = message.isNoteOff (true)
                           || (message.isControllerOfType (64) && message.getControllerValue() <= 63);

    if (! isRelease)
        return;

    const juce::ScopedLock sl (Globals::getInstance().getMidiCallbackLock());

    if (noteTrackers.empty())
        return;

    const auto key = describeMidiMessage (deviceName, message);

    for (;;)
    {
        const auto waiting = noteTrackers.find (key);

        if (waiting == noteTrackers.end() || waiting->second.isEmpty())
            return;

        auto* first = waiting->second.getFirst();
        first->listener.handleTrackedNoteMessage (message, deviceName);

        // The block deletes every callback the release ends, so the first one is gone now;
        // should it still be there, handing the message on again would never end.
        const auto after = noteTrackers.find (key);

        if (after != noteTrackers.end() && after->second.contains (first))
            return;
    }
}

} // namespace vux
