/*
 * Stands in for audio hardware: a thread of its own calls the installed callback with silent input
 * at a fixed pace, whatever that callback then renders. Opening only sets a flag; start launches
 * the thread and stop ends it, with an atomic flag as the signal between them. The function at the
 * end registers the device type with the program's device manager and selects it.
 */
#pragma once

#include "app/Globals.h"

#include "SingleDeviceType.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace vux::bench
{

/** A device that calls its callback from its own thread at the pace of 256 frames at 48 kHz. */
class PacedDevice final : public juce::AudioIODevice
{
public:
    PacedDevice() : juce::AudioIODevice ("Paced", "Paced") {}
    // Closing joins the thread, which uses this object's members, before they are destroyed.
    ~PacedDevice() override { close(); }

    juce::StringArray getOutputChannelNames() override       { return { "L", "R" }; }
    juce::StringArray getInputChannelNames() override        { return { "L", "R" }; }
    juce::Array<double> getAvailableSampleRates() override   { return { 48000.0 }; }
    juce::Array<int> getAvailableBufferSizes() override      { return { 256 }; }
    int getDefaultBufferSize() override                      { return 256; }
    // The requested channels, rate and size are ignored, as only one format is offered; the empty
    // string means no error.
    juce::String open (const juce::BigInteger&, const juce::BigInteger&, double, int) override { opened = true; return {}; }
    void close() override                                    { stop(); opened = false; }
    bool isOpen() override                                   { return opened; }
    bool isPlaying() override                                { return running; }
    juce::String getLastError() override                     { return {}; }
    int getCurrentBufferSizeSamples() override               { return 256; }
    double getCurrentSampleRate() override                   { return 48000.0; }
    int getCurrentBitDepth() override                        { return 32; }
    // A bit mask: 3 is binary 11, so channels 0 and 1 are active.
    juce::BigInteger getActiveOutputChannels() const override { return 3; }
    juce::BigInteger getActiveInputChannels() const override  { return 3; }
    int getOutputLatencyInSamples() override                 { return 0; }
    int getInputLatencyInSamples() override                  { return 0; }

    void start (juce::AudioIODeviceCallback* newCallback) override
    {
        callback = newCallback;
        callback->audioDeviceAboutToStart (this);
        // Set before the thread exists, otherwise its loop could see false and end without a
        // single block.
        running = true;
        thread = std::thread ([this]
        {
            juce::AudioBuffer<float> in (2, 256), out (2, 256);
            in.clear();
            auto due = std::chrono::steady_clock::now();

            while (running)
            {
                callback->audioDeviceIOCallbackWithContext (in.getArrayOfReadPointers(), 2, out.getArrayOfWritePointers(), 2, 256, {});
                // 256 / 48000 s is 5333.3 microseconds, cut to whole ones. The deadline advances
                // from the previous deadline, not from now, so the callback's own run time doesn't
                // stretch the period; after an overrun the next blocks follow without a wait until
                // the schedule is caught up.
                due += std::chrono::microseconds (5333);
                std::this_thread::sleep_until (due);
            }
        });
    }

    void stop() override
    {
        // The exchange lets one call through per start, so close after stop, or without any start,
        // does nothing here.
        if (! running.exchange (false))
            return;

        // Joined first, so that no block can reach the callback after it is told the device
        // stopped.
        thread.join();
        callback->audioDeviceStopped();
    }

private:
    bool opened = false;
    std::atomic<bool> running { false };
    juce::AudioIODeviceCallback* callback = nullptr;
    std::thread thread;
};

/** Makes the paced device the program's audio device, once per process. */
inline void openPacedDevice()
{
    static bool opened = false;

    if (opened)
        return;

    auto& devices = Globals::getInstance().getAudioDeviceManager();
    // The type has to be registered before it can be chosen by name.
    devices.addAudioDeviceType (std::make_unique<SingleDeviceType<PacedDevice>> ("Paced"));
    devices.setCurrentAudioDeviceType ("Paced", true);
    juce::AudioDeviceManager::AudioDeviceSetup setup;
    setup.outputDeviceName = setup.inputDeviceName = "Paced";
    devices.setAudioDeviceSetup (setup, true);
    opened = true;
}

} // namespace vux::bench
