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

    // A device whose server went away must be gone before anything asks the server library
    // again: the library tears its state down on the next attempt to connect, and the dead
    // device may still have an update of its ports queued that would then use that state.
    // Deleting the device cancels the update; the device's setup stays with the manager.
    if (manager.getCurrentAudioDevice() != nullptr)
        manager.closeAudioDevice();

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
