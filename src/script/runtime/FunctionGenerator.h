#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

namespace vux
{

class FunctionGeneratorManager;
class RuntimeEngine;

/** A value that changes over time and reports itself to the script's TimePassing block of the
    generator. Its manager drives it from one timer; it never runs script code itself, it only
    queues its reports.

    The settings are written by the script's built-in functions on the script callback thread
    while the manager's timer reads them on the message thread: each is a whole atomic value. */
class FunctionGenerator
{
public:
    explicit FunctionGenerator (FunctionGeneratorManager& manager);

    /** Takes the generator out of its manager's active set. */
    virtual ~FunctionGenerator();

    /** Called when the generator starts, after startTime was set, before it becomes active. */
    virtual void OnStart() {}

    /** Decides from the time whether the generator reports now, and ticks when it does. */
    virtual void Update (double now);

    /** Computes the value and queues the report. */
    virtual void Tick() = 0;

    /** Starts the generator at the manager's current time and makes it active. */
    void start();

    /** Changes the cycle length; the next update reports afresh. */
    void setLength (int milliseconds) noexcept;

    bool isActive() const;

    RuntimeEngine* engine = nullptr;
    juce::String name;
    FunctionGeneratorManager& manager;
    std::atomic<int> callbackAddress { -1 };
    std::atomic<double> startTime { -1.0 };
    std::atomic<int> coarseness { 5 };
    std::atomic<double> lastPosition { -1.0 };
    std::atomic<int> length { 1000 };
    std::atomic<double> value { 0.0 };
    std::atomic<bool> oneShot { false };

protected:
    /** Queues the TimePassing callback with the position and the value, when the script has one. */
    void report (double position, double reportedValue);

    /** Moves the last position and ticks when the position has moved by more than the coarseness. */
    void tickIfMoved (int position);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FunctionGenerator)
};

} // namespace vux
