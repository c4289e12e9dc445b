#include "control/MIDIControlListener.h"

#include "app/Globals.h"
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

void MIDIControlListener::handleIncomingMidiMessage (const juce::String&, const juce::MidiMessage& message)
{
    if (! message.isProgramChange())
        return;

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

} // namespace vux
