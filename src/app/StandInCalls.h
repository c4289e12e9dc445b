#pragma once

#include <juce_core/juce_core.h>

namespace vux
{

/** The calls that reached windows and dialogs whose real versions are not built yet. Each
    stand-in records one line per call (its name and what it was given), so that a user sees
    in the log and a test sees here which window a command would have opened. Message thread.
*/
namespace StandInCalls
{
    void record (const juce::String& call);
    const juce::StringArray& get();
    void clear();
}

} // namespace vux
