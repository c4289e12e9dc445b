#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <functional>
#include <memory>

namespace vux
{

/** Opens the audio device at start: the saved device state first, else any device that has
    an output, asking the user when the saved interface cannot be opened.
*/
class AudioDeviceStartup
{
public:
    /** How start-up reaches the user and ends the process; tests give their own. */
    struct Answers
    {
        /** Asked when the saved interface is missing or has no outputs: true to go on with
            another device, false to quit.
        */
        std::function<bool (const juce::String& interfaceName)> continueWithoutInterface;

        /** Told that no audio interface can be opened at all, and why. */
        std::function<void (const juce::String& reason)> reportNoInterface;

        /** Told that the audio server did not answer in time; the program goes on without
            an audio device, which the user can choose later.
        */
        std::function<void (const juce::String& message)> reportTimeout;

        /** Ends the process with the status; does not return in a real run. */
        std::function<void (int status)> endProcess;

        /** The alert windows of a normal run. */
        static Answers askUser();

        /** For a process that is not the application (tests, tools): nobody is asked, the
            default device is tried, problems go to the error output and the process goes on.
        */
        static Answers unattended();

        /** askUser() inside the application, else unattended(). */
        static Answers forThisProcess();
    };

    /** Runs the sequence on the message thread. Returns false when the process was asked to
        end (the user chose to quit, or there is no interface at all). An audio server that
        does not answer in time is reported and the sequence goes on without a device.
    */
    static bool open (juce::AudioDeviceManager& manager, const juce::XmlElement* savedState, const Answers& answers);

    /** The exit status for a process that is asked to end now: 1 while it reports that
        there is no audio interface (it ends with that status anyway), else 0. */
    static int getStatusForEndingNow() noexcept;

    /** Why no device opened: the device manager's last error, or what each device type
        offered. */
    static juce::String describeFailure (juce::AudioDeviceManager& manager, const juce::String& lastError);

    /** The name the saved state gives the interface ("audioDeviceName", else "audioOutputDeviceName"). */
    static juce::String getSavedInterfaceName (const juce::XmlElement& savedState);

private:
    static constexpr int maxChannels = 256;

    /** How long an open device may take to report its connections. */
    static constexpr int connectionWaitMilliseconds = 3000;

    static bool hasActiveOutput (juce::AudioDeviceManager& manager);
    /** The saved state with the input device a first start would choose, when the saved
        input device is not offered but the output device is; null otherwise. */
    static std::unique_ptr<juce::XmlElement> withInputReplaced (juce::AudioDeviceManager& manager, const juce::XmlElement& savedState);
    static void reportFallBack (juce::AudioDeviceManager& manager);
    static juce::String findTimeout (juce::AudioDeviceManager& manager);
    static juce::String openAnyDevice (juce::AudioDeviceManager& manager);
    static juce::String openFirstDeviceWithOutputs (juce::AudioDeviceManager& manager);
};

} // namespace vux
