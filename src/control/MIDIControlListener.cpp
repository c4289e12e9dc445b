#include "control/MIDIControlListener.h"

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

} // namespace vux
