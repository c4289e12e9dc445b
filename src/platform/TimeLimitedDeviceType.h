#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <atomic>
#include <functional>
#include <memory>

namespace vux
{

/** An audio device type that never lets the audio server hold the program up.

    It wraps another type (JACK's, in practice) and runs every call that talks to the server
    (scanning, creating, opening, closing and destroying a device) on a thread of its own,
    waiting at most `timeLimitMilliseconds`. The JACK client library can hang for ever inside
    jack_client_close when other clients come and go at the same moment; when a call does not
    return in time, the type reports it once, offers no devices from then on, and leaves the
    stuck thread alone. The thread holds what it uses (the wrapped type with its listener, a
    device) and frees it when it returns, if the type and its devices have gone by then.
    Everything else is passed straight through.
*/
class TimeLimitedDeviceType : public juce::AudioIODeviceType
{
public:
    /** Told, on the calling thread, once, when the server first fails to answer in time. */
    using TimeoutReporter = std::function<void (const juce::String& message)>;

    TimeLimitedDeviceType (std::unique_ptr<juce::AudioIODeviceType> inner, int timeLimitMilliseconds,
                           TimeoutReporter reporter = {});
    ~TimeLimitedDeviceType() override;

    /** A few seconds: a server that answers at all answers well within this. */
    static constexpr int defaultTimeLimitMilliseconds = 8000;

    /** True once a call did not return in time; the type then offers nothing. */
    bool hasTimedOut() const noexcept;

    /** The message given to the reporter, or empty. */
    juce::String getTimeoutMessage() const;

    /** Runs `work` on a thread of its own and waits for it at most `milliseconds`; false when
        it did not finish (it goes on running, so what it uses must stay alive).
    */
    static bool runWithin (int milliseconds, std::function<void()> work);

    /** How many calls given to runWithin() are still running, stuck ones included. */
    static int getNumCallsRunning() noexcept;

    //==============================================================================
    void scanForDevices() override;
    juce::StringArray getDeviceNames (bool wantInputNames) const override;
    int getDefaultDeviceIndex (bool forInput) const override;
    int getIndexOfDevice (juce::AudioIODevice* device, bool asInput) const override;
    bool hasSeparateInputsAndOutputs() const override;
    juce::AudioIODevice* createDevice (const juce::String& outputDeviceName, const juce::String& inputDeviceName) override;

private:
    class Device;
    class ListChangeForwarder;
    struct Watch;
    struct Wrapped;

    const std::shared_ptr<Wrapped> inner;   // shared with the devices and the calls still running
    const bool separateInputsAndOutputs;
    std::shared_ptr<Watch> watch;      // shared with the devices, which may outlive the type

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TimeLimitedDeviceType)
};

} // namespace vux
