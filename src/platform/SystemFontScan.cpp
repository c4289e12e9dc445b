/*
 * Lists the fonts on a thread started by the constructor; the static wait finds the live object
 * through an atomic pointer and joins it.
 */
#include "platform/SystemFontScan.h"

#include <juce_graphics/juce_graphics.h>

#include <atomic>
#include <mutex>

namespace vux
{

namespace
{
std::atomic<SystemFontScan*> runningScan { nullptr };
std::mutex joinLock;
} // namespace

SystemFontScan::SystemFontScan()
    : scanner ([] { juce::Font::findAllTypefaceNames(); })
{
    runningScan = this;
}

SystemFontScan::~SystemFontScan()
{
    runningScan = nullptr;
    join();
}

void SystemFontScan::waitUntilDone()
{
    if (auto* scan = runningScan.load())
        scan->join();
}

void SystemFontScan::join()
{
    // A second caller waits here, then finds the thread no longer joinable.
    const std::lock_guard<std::mutex> lock (joinLock);

    if (scanner.joinable())
        scanner.join();
}

} // namespace vux
