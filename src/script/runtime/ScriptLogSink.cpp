#include "script/runtime/ScriptLogSink.h"

#include <atomic>

namespace vux
{

namespace
{
    std::atomic<ScriptLogSink*> currentSink { nullptr };

    /** Held for reading by every call on the sink, for writing by a change of sink. Never
        destroyed: script threads may still print while the process ends. */
    juce::ReadWriteLock& sinkChangeLock()
    {
        static auto* const lock = new juce::ReadWriteLock();
        return *lock;
    }
} // namespace

ScriptLogSink* ScriptLogSink::getCurrent() noexcept
{
    return currentSink.load (std::memory_order_acquire);
}

void ScriptLogSink::setCurrent (ScriptLogSink* sink) noexcept
{
    // The script logger goes with the main window when the program quits, while a script's
    // callback may be printing into it on the script thread.
    const juce::ScopedWriteLock changing (sinkChangeLock());
    currentSink.store (sink, std::memory_order_release);
}

ScriptLogSink::InUse::InUse() noexcept
{
    sinkChangeLock().enterRead();
    sink = getCurrent();
}

ScriptLogSink::InUse::~InUse()
{
    sinkChangeLock().exitRead();
}

} // namespace vux
