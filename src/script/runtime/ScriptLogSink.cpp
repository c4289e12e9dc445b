#include "script/runtime/ScriptLogSink.h"

#include <atomic>

namespace vux
{

namespace
{
    std::atomic<ScriptLogSink*> currentSink { nullptr };
}

ScriptLogSink* ScriptLogSink::getCurrent() noexcept
{
    return currentSink.load (std::memory_order_acquire);
}

void ScriptLogSink::setCurrent (ScriptLogSink* sink) noexcept
{
    currentSink.store (sink, std::memory_order_release);
}

} // namespace vux
