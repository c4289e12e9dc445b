#include "control/ScriptPluginParameterListener.h"

#include "script/runtime/RuntimeEngine.h"

namespace vux
{

ScriptPluginParameterListener::ScriptPluginParameterListener (RuntimeEngine& scriptEngine, juce::AudioProcessor& watched,
                                                              int entry)
    : engine (scriptEngine), processor (watched), callbackEntry (entry)
{
    processor.addListener (this);
}

ScriptPluginParameterListener::~ScriptPluginParameterListener()
{
    processor.removeListener (this);
}

void ScriptPluginParameterListener::audioProcessorParameterChanged (juce::AudioProcessor*, int parameterIndex, float newValue)
{
    auto entry = callbackEntry.load();

    // Taking the entry marks the hand-over; another thread's change meanwhile is dropped.
    if (entry < 0 || ! callbackEntry.compare_exchange_strong (entry, -1))
        return;

    engine.RunOnParameterChange (entry, parameterIndex, (double) newValue);

    // A new entry set while handing over stays.
    auto handingOver = -1;
    callbackEntry.compare_exchange_strong (handingOver, entry);
}

} // namespace vux
