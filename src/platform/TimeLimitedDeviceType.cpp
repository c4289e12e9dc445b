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
    Device (std::unique_ptr<juce::AudioIODevice> d, std::shared_ptr<Watch> w, std::shared_ptr<Wrapped> t)
        : juce::AudioIODevice (d->getName(), d->getTypeName()), inner (std::move (d)), watch (std::move (w)),
          type (std::move (t))
    {
    }

    ~Device() override
    {
        // Destroying the device closes its client: never wait on that for ever, and once the
        // server stopped answering, not at all. A call stuck in the device holds it too, and
        // the last to let go frees it.
        auto closing = [device = std::move (inner), madeBy = type]() mutable { device.reset(); };

        if (watch->timedOut.load())
            runWithin (0, std::move (closing));
        else
            watch->run ("closing " + getName(), std::move (closing));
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

        if (watch->run ("opening " + getName(), [=, device = inner, madeBy = type]
                        { *result = device->open (inputChannels, outputChannels, sampleRate, bufferSizeSamples); }))
            return *result;

        return watch->getMessage();
    }

    void close() override
    {
        watch->run ("closing " + getName(), [device = inner, madeBy = type] { device->close(); });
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
    std::shared_ptr<juce::AudioIODevice> inner;   // shared with the calls running in it
    const std::shared_ptr<Watch> watch;
    const std::shared_ptr<Wrapped> type;          // the device may tell it of changes to the end

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Device)
};

//==============================================================================
/** Hands the inner type's device-list changes on to the type while it exists, on the
    message thread. The inner type tells of changes from within the calls this type runs on
    threads of their own (a device that finds its ports connected as it opens): its
    listeners, the device manager among them, expect the message thread, so the change is
    posted there. A stuck inner type outlives the type and may still call its listener when
    its call finally returns: the forwarder then points nowhere. */
class TimeLimitedDeviceType::ListChangeForwarder final : public juce::AudioIODeviceType::Listener
{
public:
    explicit ListChangeForwarder (TimeLimitedDeviceType& type) : owner (std::make_shared<std::atomic<TimeLimitedDeviceType*>> (&type)) {}

    void audioDeviceListChanged() override
    {
        auto* messages = juce::MessageManager::getInstanceWithoutCreating();

        if (messages == nullptr || messages->isThisTheMessageThread())
            tell (*owner);
        else
            juce::MessageManager::callAsync ([target = owner] { tell (*target); });
    }

    void forget() { owner->store (nullptr); }

private:
    static void tell (const std::atomic<TimeLimitedDeviceType*>& target)
    {
        if (auto* type = target.load())
            type->callDeviceChangeListeners();
    }

    // Shared with the changes posted and not yet told; cleared on the message thread.
    const std::shared_ptr<std::atomic<TimeLimitedDeviceType*>> owner;
};

//==============================================================================
/** The wrapped type with its listener. The type, its devices and every call running through
    it share it, so it goes with the last of them: a call that got stuck and returns after the
    type went frees it then. */
struct TimeLimitedDeviceType::Wrapped
{
    Wrapped (std::unique_ptr<juce::AudioIODeviceType> t, TimeLimitedDeviceType& owner)
        : forwarder (owner), type (std::move (t))
    {
        type->addListener (&forwarder);
    }

    ~Wrapped()
    {
        type->removeListener (&forwarder);
    }

    ListChangeForwarder forwarder;   // first, so that it outlives the type it listens to
    const std::unique_ptr<juce::AudioIODeviceType> type;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Wrapped)
};

//==============================================================================
TimeLimitedDeviceType::TimeLimitedDeviceType (std::unique_ptr<juce::AudioIODeviceType> innerType, int timeLimitMilliseconds,
                                              TimeoutReporter reporter)
    : juce::AudioIODeviceType (innerType->getTypeName()),
      inner (std::make_shared<Wrapped> (std::move (innerType), *this)),
      separateInputsAndOutputs (inner->type->hasSeparateInputsAndOutputs()),
      watch (std::make_shared<Watch> (timeLimitMilliseconds, std::move (reporter)))
{
}

TimeLimitedDeviceType::~TimeLimitedDeviceType()
{
    // A call stuck inside the inner type may tell its listener when it returns: no one hears it.
    inner->forwarder.forget();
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

    std::thread ([finished, work = std::move (work)]() mutable
    {
        work();
        work = nullptr;   // what the call holds goes before it counts as ended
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
    watch->run ("looking for devices", [wrapped = inner] { wrapped->type->scanForDevices(); });
}

juce::StringArray TimeLimitedDeviceType::getDeviceNames (bool wantInputNames) const
{
    return hasTimedOut() ? juce::StringArray() : inner->type->getDeviceNames (wantInputNames);
}

int TimeLimitedDeviceType::getDefaultDeviceIndex (bool forInput) const
{
    return hasTimedOut() ? -1 : inner->type->getDefaultDeviceIndex (forInput);
}

int TimeLimitedDeviceType::getIndexOfDevice (juce::AudioIODevice* device, bool asInput) const
{
    if (hasTimedOut())
        return -1;

    // The inner type recognises only its own devices.
    if (auto* wrapped = dynamic_cast<Device*> (device))
        device = wrapped->getInner();

    return inner->type->getIndexOfDevice (device, asInput);
}

bool TimeLimitedDeviceType::hasSeparateInputsAndOutputs() const
{
    return separateInputsAndOutputs;
}

juce::AudioIODevice* TimeLimitedDeviceType::createDevice (const juce::String& outputDeviceName, const juce::String& inputDeviceName)
{
    auto created = std::make_shared<juce::AudioIODevice*> (nullptr);

    if (! watch->run ("connecting to " + (outputDeviceName.isNotEmpty() ? outputDeviceName : inputDeviceName),
                      [=, wrapped = inner] { *created = wrapped->type->createDevice (outputDeviceName, inputDeviceName); }))
        return nullptr;

    if (*created == nullptr)
        return nullptr;

    return std::make_unique<Device> (std::unique_ptr<juce::AudioIODevice> (*created), watch, inner).release();
}

} // namespace vux
