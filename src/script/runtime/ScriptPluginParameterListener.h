#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

namespace vux
{

class RuntimeEngine;

/** Hands the parameter changes of one plug-in to its rackspace's script: each change queues
    the script's parameter callback for the plug-in on the script callback thread.

    Listens to the processor from construction to destruction. Reports come on any thread;
    queueing the callback neither locks nor allocates.
*/
class ScriptPluginParameterListener : public juce::AudioProcessorListener
{
public:
    ScriptPluginParameterListener (RuntimeEngine& engine, juce::AudioProcessor& processor, int callbackEntry);
    ~ScriptPluginParameterListener() override;

    /** The entry point of the script's parameter callback; below 0 none. Any thread. */
    void setCallbackEntry (int entry) noexcept               { callbackEntry.store (entry); }
    int getCallbackEntry() const noexcept                    { return callbackEntry.load(); }

    juce::AudioProcessor& getProcessor() const noexcept      { return processor; }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int parameterIndex, float newValue) override;
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

private:
    RuntimeEngine& engine;
    juce::AudioProcessor& processor;

    std::atomic<int> callbackEntry;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScriptPluginParameterListener)
};

} // namespace vux
