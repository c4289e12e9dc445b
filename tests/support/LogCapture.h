#pragma once

#include <juce_core/juce_core.h>

#include <mutex>

namespace vux::test
{

/** Keeps the lines written to the class library's log while it exists. */
class LogCapture : public juce::Logger
{
public:
    LogCapture() : previous (juce::Logger::getCurrentLogger()) { juce::Logger::setCurrentLogger (this); }
    ~LogCapture() override { juce::Logger::setCurrentLogger (previous); }

    juce::StringArray getLines()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return lines;
    }

private:
    void logMessage (const juce::String& message) override
    {
        const std::lock_guard<std::mutex> lock (mutex);
        lines.add (message);
    }

    juce::Logger* previous;
    std::mutex mutex;
    juce::StringArray lines;
};

} // namespace vux::test
