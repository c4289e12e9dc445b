#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

namespace vux
{

/** Notices an audio device going away and coming back where the system does not say so.

    JACK and ALSA do not tell a running program that a server stopped or an interface was
    unplugged or plugged in again. While the open device keeps running this watcher costs
    nothing; once it has stopped it is closed, and while none is open the watcher rescans the
    current device type now and then and sends the device manager's change message whenever
    the list of devices differs from the last one seen, so the manager's listeners can check
    their device.
*/
class AudioDeviceWatcher : private juce::Timer
{
public:
    explicit AudioDeviceWatcher (juce::AudioDeviceManager& managerToWatch, int intervalMilliseconds = 500);
    ~AudioDeviceWatcher() override;

    /** One check now, as the timer would make it. */
    void checkNow();

private:
    void timerCallback() override { checkNow(); }
    bool isDeviceRunning() const;

    juce::AudioDeviceManager& manager;
    juce::StringArray lastOutputNames;
    bool deviceWasRunning = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioDeviceWatcher)
};

} // namespace vux
