#include "app/AudioDeviceStartup.h"

#include "platform/ProgramLog.h"
#include "platform/SharedImageSegments.h"
#include "platform/TimeLimitedDeviceType.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>
#include <cstdlib>

namespace vux
{

namespace
{
/** The class library's own alert window, not the desktop's: it must show even before the
    application has any window of its own.
*/
class ScopedOwnAlertWindows
{
public:
    ScopedOwnAlertWindows()  { juce::LookAndFeel::getDefaultLookAndFeel().setUsingNativeAlertWindows (false); }
    ~ScopedOwnAlertWindows() { juce::LookAndFeel::getDefaultLookAndFeel().setUsingNativeAlertWindows (true); }
};
} // namespace

AudioDeviceStartup::Answers AudioDeviceStartup::Answers::askUser()
{
    Answers answers;

    answers.continueWithoutInterface = [] (const juce::String& interfaceName)
    {
        const ScopedOwnAlertWindows ownWindows;
        return juce::AlertWindow::showOkCancelBox (
            juce::MessageBoxIconType::WarningIcon, "Audio Interface not found",
            "The audio interface (" + interfaceName + ") could not be found or has no output channels.\n"
            "You can quit and reconnect the device or continue and select a different device in the audio options dialog.",
            "Quit", "Continue") == false;
    };

    answers.reportNoInterface = []
    {
        const ScopedOwnAlertWindows ownWindows;
        juce::AlertWindow::showMessageBox (
            juce::MessageBoxIconType::WarningIcon, "Error",
            "Vuxstage cannot run without an audio interface. Please install/connect/power up an audio interface and try again.");
    };

    answers.reportTimeout = [] (const juce::String& message)
    {
        // Not modal: the program goes on while the user reads it.
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Audio Interface", message);
    };

    answers.endProcess = [] (int status)
    {
        // Nothing has been built that needs tearing down; the settings are on disk. The
        // splash's shared image would outlive the process.
        SharedImageSegments::releaseAllOfThisProcess();
        std::fflush (nullptr);
        ProgramLog::flush();
        std::_Exit (status);
    };

    return answers;
}

AudioDeviceStartup::Answers AudioDeviceStartup::Answers::unattended()
{
    Answers answers;
    answers.continueWithoutInterface = [] (const juce::String& interfaceName)
    {
        std::fprintf (stderr, "Vuxstage: the audio interface (%s) could not be found or has no output channels; trying another\n",
                      interfaceName.toRawUTF8());
        return true;
    };
    answers.reportNoInterface = [] { std::fprintf (stderr, "Vuxstage: no audio interface can be opened\n"); };
    answers.reportTimeout = [] (const juce::String&) {}; // the device type has said it on the error output
    answers.endProcess = [] (int) {};
    return answers;
}

AudioDeviceStartup::Answers AudioDeviceStartup::Answers::forThisProcess()
{
    return juce::JUCEApplicationBase::getInstance() != nullptr ? askUser() : unattended();
}

juce::String AudioDeviceStartup::getSavedInterfaceName (const juce::XmlElement& savedState)
{
    const auto name = savedState.getStringAttribute ("audioDeviceName");
    return name.isNotEmpty() ? name : savedState.getStringAttribute ("audioOutputDeviceName");
}

bool AudioDeviceStartup::hasActiveOutput (juce::AudioDeviceManager& manager)
{
    auto* device = manager.getCurrentAudioDevice();
    return device != nullptr && device->getActiveOutputChannels().countNumberOfSetBits() > 0;
}

bool AudioDeviceStartup::open (juce::AudioDeviceManager& manager, const juce::XmlElement* savedState, const Answers& answers)
{
    manager.initialise (maxChannels, maxChannels, savedState, false, {}, nullptr);

    if (hasActiveOutput (manager))
        return true;

    if (savedState != nullptr)
    {
        const auto interfaceName = getSavedInterfaceName (*savedState);

        if (interfaceName.isNotEmpty() && ! answers.continueWithoutInterface (interfaceName))
        {
            answers.endProcess (0);
            return false;
        }
    }

    openAnyDevice (manager);

    if (! hasActiveOutput (manager))
        openFirstDeviceWithOutputs (manager);

    // A device that opened without outputs still lets the program run.
    if (manager.getCurrentAudioDevice() == nullptr)
    {
        if (const auto timeout = findTimeout (manager); timeout.isNotEmpty())
        {
            if (answers.reportTimeout != nullptr)
                answers.reportTimeout (timeout);

            return true;
        }

        answers.reportNoInterface();
        answers.endProcess (1);
        return false;
    }

    return true;
}

juce::String AudioDeviceStartup::findTimeout (juce::AudioDeviceManager& manager)
{
    for (auto* type : manager.getAvailableDeviceTypes())
        if (auto* limited = dynamic_cast<TimeLimitedDeviceType*> (type); limited != nullptr && limited->hasTimedOut())
            return limited->getTimeoutMessage();

    return {};
}

void AudioDeviceStartup::openAnyDevice (juce::AudioDeviceManager& manager)
{
    juce::AudioDeviceManager::AudioDeviceSetup defaultChannels;
    defaultChannels.useDefaultInputChannels = true;
    defaultChannels.useDefaultOutputChannels = true;
    manager.initialise (maxChannels, maxChannels, nullptr, true, "*", &defaultChannels);
}

void AudioDeviceStartup::openFirstDeviceWithOutputs (juce::AudioDeviceManager& manager)
{
    const auto typeNames = [&manager]
    {
        juce::StringArray names;

        for (auto* type : manager.getAvailableDeviceTypes())
            names.add (type->getTypeName());

        return names;
    }();

    for (const auto& typeName : typeNames)
    {
        manager.setCurrentAudioDeviceType (typeName, false);
        auto* type = manager.getCurrentDeviceTypeObject();

        if (type == nullptr)
            continue;

        type->scanForDevices();

        for (const auto& outputName : type->getDeviceNames (false))
        {
            juce::AudioDeviceManager::AudioDeviceSetup setup;
            setup.outputDeviceName = outputName;
            setup.useDefaultInputChannels = true;
            manager.initialise (0, maxChannels, nullptr, true, "*", &setup);

            if (hasActiveOutput (manager))
                return;
        }
    }
}

} // namespace vux
