#include "platform/AudioDeviceWatcher.h"

namespace vux
{

AudioDeviceWatcher::AudioDeviceWatcher (juce::AudioDeviceManager& managerToWatch, int intervalMilliseconds)
    : manager (managerToWatch)
{
    if (auto* type = manager.getCurrentDeviceTypeObject())
        lastOutputNames = type->getDeviceNames (false);

    startTimer (intervalMilliseconds);
}

AudioDeviceWatcher::~AudioDeviceWatcher()
{
    stopTimer();
}

bool AudioDeviceWatcher::isDeviceRunning() const
{
    auto* device = manager.getCurrentAudioDevice();
    return device != nullptr && device->isOpen();
}

void AudioDeviceWatcher::checkNow()
{
    if (isDeviceRunning())
    {
        deviceWasRunning = true;
        return;
    }

    auto* type = manager.getCurrentDeviceTypeObject();

    if (type == nullptr)
        return;

    type->scanForDevices();
    const auto outputNames = type->getDeviceNames (false);
    const auto justStopped = std::exchange (deviceWasRunning, false);

    if (outputNames != lastOutputNames || justStopped)
    {
        lastOutputNames = outputNames;
        manager.sendChangeMessage();
    }
}

} // namespace vux
