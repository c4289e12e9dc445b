/*
 * Keeps one process-wide list of recorded calls, in order and with repeats, which get() exposes
 * live and clear() empties.
 */
#include "app/StandInCalls.h"

namespace vux
{

namespace
{
juce::StringArray& calls()
{
    static juce::StringArray list;
    return list;
}
} // namespace

void StandInCalls::record (const juce::String& call)
{
    calls().add (call);
    DBG ("not built yet: " << call);
}

const juce::StringArray& StandInCalls::get()
{
    return calls();
}

void StandInCalls::clear()
{
    calls().clear();
}

} // namespace vux
