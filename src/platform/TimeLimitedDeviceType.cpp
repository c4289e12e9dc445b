#include "platform/TimeLimitedDeviceType.h"

#include <thread>

namespace vux
{

//==============================================================================
/** The limit, the report and the state shared by a type and the devices it made. */
struct TimeLimitedDeviceType::Watch
{
    Watch (int limit, TimeoutReporter r) : timeLimit (limit), reporter (std::move (r)) {}

    /** Runs `work` within the limit; on time-out marks everything stuck and reports `what`. */
    bool run (const juce::String& what, std::function<void()> work)
    {
        if (timedOut.load())
            return false;

        if (runWithin (timeLimit, std::move (work)))
            return true;

        const auto message = "The audio device did not answer within " + juce::String (timeLimit / 1000.0, 1)
                           + " seconds (" + what + "). Vuxstage goes on without it.";
        bool first = false;

        {
            const juce::ScopedLock sl (lock);
            first = ! timedOut.exchange (true);

            if (first)
                timeoutMessage = message;
        }

        if (first && reporter != nullptr)
            reporter (message);

        return false;
    }

    juce::String getMessage() const
    {
        const juce::ScopedLock sl (lock);
        return timeoutMessage;
    }

    const int timeLimit;
    const TimeoutReporter reporter;
    std::atomic<bool> timedOut { false };
    juce::String timeoutMessage;
    juce::CriticalSection lock;
};

//==============================================================================
/** A device whose calls to the server are time-limited; everything else passes through. */
class TimeLimitedDeviceType::Device : public juce::AudioIODevice
{
public:
    Device (std::unique_ptr<juce::AudioIODevice> d, std::shared_ptr<Watch> w)
        : juce::AudioIODevice (d->getName(), d->getTypeName()), inner (std::move (d)), watch (std::move (w))
    {
    }

    ~Device() override
    {
        // Destroying the device closes its client: never wait on that for ever. A device
        // whose thread got stuck is left to that thread.
        auto* device = inner.release();
        watch->run ("closing " + getName(), [device] { const std::unique_ptr<juce::AudioIODevice> closing (device); });
    }

    juce::AudioIODevice* getInner() const noexcept { return inner.get(); }

    juce::StringArray getOutputChannelNames() override      { return inner->getOutputChannelNames(); }
    juce::StringArray getInputChannelNames() override       { return inner->getInputChannelNames(); }
    juce::Array<double> getAvailableSampleRates() override  { return inner->getAvailableSampleRates(); }
    juce::Array<int> getAvailableBufferSizes() override     { return inner->getAvailableBufferSizes(); }
    int getDefaultBufferSize() override                     { return inner->getDefaultBufferSize(); }

    juce::String open (const juce::BigInteger& inputChannels, const juce::BigInteger& outputChannels,
                       double sampleRate, int bufferSizeSamples) override
    {
        auto result = std::make_shared<juce::String>();
        auto* device = inner.get();

        if (watch->run ("opening " + getName(), [=] { *result = device->open (inputChannels, outputChannels, sampleRate, bufferSizeSamples); }))
            return *result;

        return watch->getMessage();
    }

    void close() override
    {
        auto* device = inner.get();
        watch->run ("closing " + getName(), [device] { device->close(); });
    }

    bool isOpen() override                                  { return ! watch->timedOut.load() && inner->isOpen(); }
    void start (juce::AudioIODeviceCallback* callback) override { if (! watch->timedOut.load()) inner->start (callback); }
    void stop() override                                    { if (! watch->timedOut.load()) inner->stop(); }
    bool isPlaying() override                               { return ! watch->timedOut.load() && inner->isPlaying(); }
    juce::String getLastError() override                    { return watch->timedOut.load() ? watch->getMessage() : inner->getLastError(); }
    int getCurrentBufferSizeSamples() override              { return inner->getCurrentBufferSizeSamples(); }
    double getCurrentSampleRate() override                  { return inner->getCurrentSampleRate(); }
    int getCurrentBitDepth() override                       { return inner->getCurrentBitDepth(); }
    juce::BigInteger getActiveOutputChannels() const override { return inner->getActiveOutputChannels(); }
    juce::BigInteger getActiveInputChannels() const override  { return inner->getActiveInputChannels(); }
    int getOutputLatencyInSamples() override                { return inner->getOutputLatencyInSamples(); }
    int getInputLatencyInSamples() override                 { return inner->getInputLatencyInSamples(); }
    bool hasControlPanel() const override                   { return inner->hasControlPanel(); }
    bool showControlPanel() override                        { return inner->showControlPanel(); }
    bool setAudioPreprocessingEnabled (bool enabled) override { return inner->setAudioPreprocessingEnabled (enabled); }
    int getXRunCount() const noexcept override              { return inner->getXRunCount(); }

private:
    std::unique_ptr<juce::AudioIODevice> inner;
    const std::shared_ptr<Watch> watch;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Device)
};

//==============================================================================
/** Hands the inner type's device-list changes on to the type while it exists. A stuck inner
    type outlives the type and may still call its listener when its call finally returns: the
    forwarder is then left with it, pointing nowhere. */
class TimeLimitedDeviceType::ListChangeForwarder final : public juce::AudioIODeviceType::Listener
{
public:
    explicit ListChangeForwarder (TimeLimitedDeviceType& type) : owner (&type) {}

    void audioDeviceListChanged() override
    {
        if (auto* type = owner.load())
            type->callDeviceChangeListeners();
    }

    std::atomic<TimeLimitedDeviceType*> owner;
};

//==============================================================================
TimeLimitedDeviceType::TimeLimitedDeviceType (std::unique_ptr<juce::AudioIODeviceType> innerType, int timeLimitMilliseconds,
                                              TimeoutReporter reporter)
    : juce::AudioIODeviceType (innerType->getTypeName()),
      inner (std::move (innerType)),
      separateInputsAndOutputs (inner->hasSeparateInputsAndOutputs()),
      watch (std::make_shared<Watch> (timeLimitMilliseconds, std::move (reporter))),
      forwarder (std::make_unique<ListChangeForwarder> (*this))
{
    inner->addListener (forwarder.get());
}

TimeLimitedDeviceType::~TimeLimitedDeviceType()
{
    forwarder->owner = nullptr;

    // A thread stuck inside the inner type may still use it, and tell its listener when it
    // returns: then neither is ever freed.
    if (watch->timedOut.load())
    {
        inner.release();
        forwarder.release();
    }
    else
    {
        inner->removeListener (forwarder.get());
    }
}

bool TimeLimitedDeviceType::hasTimedOut() const noexcept
{
    return watch->timedOut.load();
}

juce::String TimeLimitedDeviceType::getTimeoutMessage() const
{
    return watch->getMessage();
}

namespace
{
std::atomic<int> callsRunning { 0 };
} // namespace

bool TimeLimitedDeviceType::runWithin (int milliseconds, std::function<void()> work)
{
    auto finished = std::make_shared<juce::WaitableEvent> (true);
    ++callsRunning;

    std::thread ([finished, work = std::move (work)]
    {
        work();
        --callsRunning;
        finished->signal();
    }).detach();

    return finished->wait (milliseconds);
}

int TimeLimitedDeviceType::getNumCallsRunning() noexcept
{
    return callsRunning.load();
}

//==============================================================================
void TimeLimitedDeviceType::scanForDevices()
{
    auto* type = inner.get();
    watch->run ("looking for devices", [type] { type->scanForDevices(); });
}

juce::StringArray TimeLimitedDeviceType::getDeviceNames (bool wantInputNames) const
{
    return hasTimedOut() ? juce::StringArray() : inner->getDeviceNames (wantInputNames);
}

int TimeLimitedDeviceType::getDefaultDeviceIndex (bool forInput) const
{
    return hasTimedOut() ? -1 : inner->getDefaultDeviceIndex (forInput);
}

int TimeLimitedDeviceType::getIndexOfDevice (juce::AudioIODevice* device, bool asInput) const
{
    if (hasTimedOut())
        return -1;

    // The inner type recognises only its own devices.
    if (auto* wrapped = dynamic_cast<Device*> (device))
        device = wrapped->getInner();

    return inner->getIndexOfDevice (device, asInput);
}

bool TimeLimitedDeviceType::hasSeparateInputsAndOutputs() const
{
    return separateInputsAndOutputs;
}

juce::AudioIODevice* TimeLimitedDeviceType::createDevice (const juce::String& outputDeviceName, const juce::String& inputDeviceName)
{
    auto created = std::make_shared<juce::AudioIODevice*> (nullptr);
    auto* type = inner.get();

    if (! watch->run ("connecting to " + (outputDeviceName.isNotEmpty() ? outputDeviceName : inputDeviceName),
                      [=] { *created = type->createDevice (outputDeviceName, inputDeviceName); }))
        return nullptr;

    if (*created == nullptr)
        return nullptr;

    return std::make_unique<Device> (std::unique_ptr<juce::AudioIODevice> (*created), watch).release();
}

} // namespace vux
