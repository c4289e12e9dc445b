#include "script/runtime/ScriptPluginParameterListener.h"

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
    // One read: a change on another thread meanwhile reads the entry too and is queued as
    // well, and a program replaced meanwhile drops this call with its other queued ones.
    if (const auto entry = callbackEntry.load(); entry >= 0)
        engine.RunOnParameterChange (entry, parameterIndex, (double) newValue);
}

} // namespace vux
