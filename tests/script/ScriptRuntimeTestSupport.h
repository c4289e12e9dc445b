/*
 * Supports tests that run scripts, by capturing what they log and by reading their variables
 * straight from engine memory. The log sink registers itself as the current one while it lives and
 * guards its lines with a mutex, so callbacks may log from another thread while the test reads.
 * The read helpers copy raw bytes at an address, and the polling helper waits for effects that
 * arrive later.
 */
#pragma once

#include "script/runtime/RuntimeEngine.h"
#include "script/runtime/ScriptAssembler.h"
#include "script/runtime/ScriptLogSink.h"

#include <gtest/gtest.h>

#include <cstring>
#include <atomic>
#include <mutex>
#include <vector>

namespace juce
{
/** Test failures show string lists as their texts. */
inline void PrintTo (const StringArray& strings, std::ostream* os)
{
    *os << "[" << strings.joinIntoString ("|") << "]";
}
} // namespace juce

namespace vux::test
{

/** Captures the script log; installed for the lifetime of the object. */
class CapturingLogSink : public ScriptLogSink
{
public:
    // Destruction sets the current sink to none rather than to the one before it, so two of these
    // must not overlap in lifetime.
    CapturingLogSink() { ScriptLogSink::setCurrent (this); }
    ~CapturingLogSink() override { ScriptLogSink::setCurrent (nullptr); }

    void displayText (const juce::String& text, bool open) override
    {
        const std::lock_guard<std::mutex> lock (mutex);
        lines.add (text);
        opened = opened || open;
    }

    void clear() override { ++clears; }
    void open() override  { ++opens; }
    void close() override { ++closes; }

    /** The lines so far, which are then forgotten. */
    juce::StringArray takeLines()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        // Copying and clearing happen under one lock, so a line logged meanwhile is either
        // returned now or kept for the next call.
        auto taken = lines;
        lines.clear();
        return taken;
    }

    std::atomic<int> clears { 0 }, opens { 0 }, closes { 0 };

    juce::StringArray getLines() const
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return lines;
    }

    /** Forgets the lines captured so far. */
    void forget()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        lines.clear();
    }

    bool contains (const juce::String& text) const
    {
        // Searches a copy, so the mutex is not held during the search; a line matches when it
        // contains the text anywhere.
        for (const auto& line : getLines())
            if (line.contains (text))
                return true;

        return false;
    }

private:
    mutable std::mutex mutex;
    juce::StringArray lines;
    bool opened = false;
};

inline int readInt (const RuntimeEngine& engine, int address)
{
    // Copying the bytes avoids any alignment demand on the address. Nothing is range checked: a
    // program must be loaded and the address must lie within its memory.
    int value;
    std::memcpy (&value, engine.getMemory() + address, 4);
    return value;
}

inline double readDouble (const RuntimeEngine& engine, int address)
{
    double value;
    std::memcpy (&value, engine.getMemory() + address, 8);
    return value;
}

template <typename T = void>
T* readPointer (const RuntimeEngine& engine, int address)
{
    T* value;
    // Copies eight bytes, so this relies on 64-bit pointers.
    std::memcpy (&value, engine.getMemory() + address, 8);
    return value;
}

/** Polls until the condition holds or about ten seconds have passed. */
template <typename Condition>
bool waitFor (Condition condition)
{
    for (int i = 0; i < 1000; ++i)
    {
        if (condition())
            return true;

        juce::Thread::sleep (10);
    }

    // One last look after the final sleep, so a condition met during those 10 ms still counts.
    return condition();
}

} // namespace vux::test
