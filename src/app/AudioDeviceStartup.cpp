/*
 * Gets an audio device running at program start by falling back step by step: the saved state, the
 * saved output with another input, the manager's own choice, then the outputs of each device type
 * in turn. open() drives these steps, and hasActiveOutput() decides after an attempt whether it
 * was good enough. Questions, messages and the end of the process go through the functions in
 * Answers, so the same steps serve a program with windows and one without. A true result lets the
 * program go on, which after a device type's timeout can mean going on with no device.
 */
#include "app/AudioDeviceStartup.h"

#include "platform/MessageLoop.h"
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
// True just while the error window of reportNoInterface is open. That window blocks its caller but
// keeps handling messages, so code that has to end the program meanwhile can learn the right exit
// status through getStatusForEndingNow().
bool reportingNoInterface = false; // message thread only

/** The class library's own alert window, not the desktop's: it must show even before the
    application has any window of its own.
*/
class ScopedOwnAlertWindows
{
public:
    ScopedOwnAlertWindows()  { juce::LookAndFeel::getDefaultLookAndFeel().setUsingNativeAlertWindows (false); }
    // Sets the flag to true whatever it was before, so these objects must not be nested: the end
    // of an inner one would bring the desktop's windows back for the outer one.
    ~ScopedOwnAlertWindows() { juce::LookAndFeel::getDefaultLookAndFeel().setUsingNativeAlertWindows (true); }
};
} // namespace

AudioDeviceStartup::Answers AudioDeviceStartup::Answers::askUser()
{
    Answers answers;

    answers.continueWithoutInterface = [] (const juce::String& interfaceName)
    {
        const ScopedOwnAlertWindows ownWindows;
        // The box returns true for its first button, "Quit". The comparison turns that round into
        // what open() expects: true to continue, false to quit.
        return juce::AlertWindow::showOkCancelBox (
            juce::MessageBoxIconType::WarningIcon, "Audio Interface not found",
            "The audio interface (" + interfaceName + ") could not be found or has no output channels.\n"
            "You can quit and reconnect the device or continue and select a different device in the audio options dialog.",
            "Quit", "Continue") == false;
    };

    answers.reportNoInterface = [] (const juce::String& reason)
    {
        const juce::String message ("Vuxstage cannot run without an audio interface. Please install/connect/power up an audio interface and try again.");

        // A start from a terminal or a service is told why, even where nobody sees the window.
        std::fprintf (stderr, "Vuxstage: %s\nVuxstage: %s\n", message.toRawUTF8(), reason.toRawUTF8());
        // Written out before the window opens, since the call below blocks until somebody closes
        // it.
        std::fflush (stderr);

        const ScopedOwnAlertWindows ownWindows;
        const juce::ScopedValueSetter<bool> reporting (reportingNoInterface, true);
        juce::AlertWindow::showMessageBox (juce::MessageBoxIconType::WarningIcon, "Error", message);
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
        // _Exit runs no destructors or exit handlers and need not flush open streams, so whatever
        // must be written or released has to come before it.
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
        // Always continues, so open() goes on to the other devices and does not reach its quit
        // branch.
        return true;
    };
    answers.reportNoInterface = [] (const juce::String& reason)
    {
        std::fprintf (stderr, "Vuxstage: no audio interface can be opened: %s\n", reason.toRawUTF8());
    };
    answers.reportTimeout = [] (const juce::String&) {}; // the device type has said it on the error output
    // Does nothing, so open() returns false to its caller, which must then handle the failure
    // itself.
    answers.endProcess = [] (int) {};
    return answers;
}

AudioDeviceStartup::Answers AudioDeviceStartup::Answers::forThisProcess()
{
    return juce::JUCEApplicationBase::getInstance() != nullptr ? askUser() : unattended();
}

// The single name that stands for both directions wins over the output's own name. The result is
// empty when the state has neither, and open() then asks no question.
juce::String AudioDeviceStartup::getSavedInterfaceName (const juce::XmlElement& savedState)
{
    const auto name = savedState.getStringAttribute ("audioDeviceName");
    return name.isNotEmpty() ? name : savedState.getStringAttribute ("audioOutputDeviceName");
}

bool AudioDeviceStartup::hasActiveOutput (juce::AudioDeviceManager& manager)
{
    auto* device = manager.getCurrentAudioDevice();

    if (device == nullptr || ! device->isOpen())
        return false;

    // A desktop audio server makes the connections a moment after it was asked to; the
    // device learns of them on the message thread. A device that is open waits for them
    // rather than counting as one without outputs, which would have it opened again (or
    // another device type tried).
    const auto connected = [device] { return device->getActiveOutputChannels().countNumberOfSetBits() > 0; };
    auto* messages = juce::MessageManager::getInstanceWithoutCreating();

    // Waiting only helps where this thread can run the message loop that delivers the news.
    // Elsewhere the present state is the answer.
    if (connected() || messages == nullptr || ! messages->isThisTheMessageThread())
        return connected();

    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) connectionWaitMilliseconds;

    while (! connected() && juce::Time::getMillisecondCounter() < end && manager.getCurrentAudioDevice() == device)
        MessageLoop::runFor (10);

    return manager.getCurrentAudioDevice() == device && connected();
}

int AudioDeviceStartup::getStatusForEndingNow() noexcept
{
    return reportingNoInterface ? 1 : 0;
}

// Prefers the manager's own error, put on one line. Without one it lists the device types: with
// JACK and ALSA on offer the text is "JACK: no JACK server is running; ALSA: no device".
juce::String AudioDeviceStartup::describeFailure (juce::AudioDeviceManager& manager, const juce::String& lastError)
{
    if (lastError.isNotEmpty())
        return lastError.replace ("\n\n", " ");

    juce::StringArray offered;

    for (auto* type : manager.getAvailableDeviceTypes())
        offered.add (type->getTypeName() + ": " + (type->getTypeName() == "JACK" ? "no JACK server is running" : "no device"));

    return offered.isEmpty() ? juce::String ("no audio device type is available") : offered.joinIntoString ("; ");
}

bool AudioDeviceStartup::open (juce::AudioDeviceManager& manager, const juce::XmlElement* savedState, const Answers& answers)
{
    // The false keeps the manager from choosing another device when the saved one fails, because
    // the user is asked first.
    auto lastError = manager.initialise (maxChannels, maxChannels, savedState, false, {}, nullptr);

    if (hasActiveOutput (manager))
        return true;

    // The saved interface is there but its input device has gone (unplugged, or not a
    // capture device): the interface opens with the input a first start would choose.
    if (savedState != nullptr)
        if (const auto withDefaultInput = withInputReplaced (manager, *savedState))
        {
            // The returned error is dropped, so lastError still tells why the saved state itself
            // failed.
            manager.initialise (maxChannels, maxChannels, withDefaultInput.get(), false, {}, nullptr);

            if (hasActiveOutput (manager))
                return true;
        }

    if (savedState != nullptr)
    {
        const auto interfaceName = getSavedInterfaceName (*savedState);

        if (interfaceName.isNotEmpty() && ! answers.continueWithoutInterface (interfaceName))
        {
            answers.endProcess (0);
            // Reached only when endProcess returns, as the unattended one does.
            return false;
        }
    }

    // An empty result leaves lastError alone, so an earlier reason is not lost.
    if (const auto error = openAnyDevice (manager); error.isNotEmpty())
        lastError = error;

    if (! hasActiveOutput (manager))
        if (const auto error = openFirstDeviceWithOutputs (manager); error.isNotEmpty())
            lastError = error;

    // A device that opened without outputs still lets the program run.
    if (manager.getCurrentAudioDevice() == nullptr)
    {
        // A device type that ran out of time is no proof that there is no interface, so the
        // program goes on without a device instead of ending with status 1.
        if (const auto timeout = findTimeout (manager); timeout.isNotEmpty())
        {
            if (answers.reportTimeout != nullptr)
                answers.reportTimeout (timeout);

            return true;
        }

        answers.reportNoInterface (describeFailure (manager, lastError));
        answers.endProcess (1);
        return false;
    }

    reportFallBack (manager);
    return true;
}

void AudioDeviceStartup::reportFallBack (juce::AudioDeviceManager& manager)
{
    // The first type is the audio server's; ending up on another one is worth a line.
    const auto& types = manager.getAvailableDeviceTypes();
    auto* device = manager.getCurrentAudioDevice();

    if (device != nullptr && ! types.isEmpty() && device->getTypeName() != types.getFirst()->getTypeName())
        std::fprintf (stderr, "Vuxstage: no %s audio server could be used; the audio device is %s's \"%s\"\n",
                      types.getFirst()->getTypeName().toRawUTF8(), device->getTypeName().toRawUTF8(), device->getName().toRawUTF8());
}

std::unique_ptr<juce::XmlElement> AudioDeviceStartup::withInputReplaced (juce::AudioDeviceManager& manager, const juce::XmlElement& savedState)
{
    auto* type = manager.getCurrentDeviceTypeObject();

    // The names in the saved state can only be looked up in the lists of the type they were saved
    // for.
    if (type == nullptr || savedState.getStringAttribute ("deviceType") != type->getTypeName())
        return {};

    const auto combinedName = savedState.getStringAttribute ("audioDeviceName");
    const auto output = combinedName.isNotEmpty() ? combinedName : savedState.getStringAttribute ("audioOutputDeviceName");
    const auto input = combinedName.isNotEmpty() ? combinedName : savedState.getStringAttribute ("audioInputDeviceName");
    const auto inputs = type->getDeviceNames (true);

    // Replacing the input helps only if it is the one thing missing. With no saved input, an input
    // that is still listed or an output that is gone, the result is null and open() moves on.
    if (input.isEmpty() || inputs.contains (input) || ! type->getDeviceNames (false).contains (output))
        return {};

    auto state = std::make_unique<juce::XmlElement> (savedState);
    // A combined name would take precedence over the two separate names set below. For example, a
    // saved "X" that is now listed only as an output becomes output "X" with the type's default
    // input.
    state->removeAttribute ("audioDeviceName");
    // The channel selection belonged to the old input. Without it the manager uses its default
    // input channels.
    state->removeAttribute ("audioDeviceInChans");
    state->setAttribute ("audioOutputDeviceName", output);
    // With no inputs listed the name is empty, which asks for the output alone.
    state->setAttribute ("audioInputDeviceName", inputs.isEmpty() ? juce::String() : inputs[type->getDefaultDeviceIndex (true)]);
    return state;
}

juce::String AudioDeviceStartup::findTimeout (juce::AudioDeviceManager& manager)
{
    for (auto* type : manager.getAvailableDeviceTypes())
        if (auto* limited = dynamic_cast<TimeLimitedDeviceType*> (type); limited != nullptr && limited->hasTimedOut())
            return limited->getTimeoutMessage();

    return {};
}

juce::String AudioDeviceStartup::openAnyDevice (juce::AudioDeviceManager& manager)
{
    juce::AudioDeviceManager::AudioDeviceSetup defaultChannels;
    defaultChannels.useDefaultInputChannels = true;
    defaultChannels.useDefaultOutputChannels = true;
    // The setup names no device, which leaves the choice to the manager.
    return manager.initialise (maxChannels, maxChannels, nullptr, true, "*", &defaultChannels);
}

juce::String AudioDeviceStartup::openFirstDeviceWithOutputs (juce::AudioDeviceManager& manager)
{
    juce::String lastError;

    // The names are copied first, so the loop does not walk the manager's list while switching its
    // type.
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

        // A device type must be scanned before it is asked for its device names.
        type->scanForDevices();

        for (const auto& outputName : type->getDeviceNames (false))
        {
            juce::AudioDeviceManager::AudioDeviceSetup setup;
            setup.outputDeviceName = outputName;
            setup.useDefaultInputChannels = true;
            // Asks for no input channels, so a missing or failing input cannot keep the output
            // from opening.
            if (const auto error = manager.initialise (0, maxChannels, nullptr, true, "*", &setup); error.isNotEmpty())
                lastError = error;

            // Stops at the first output that works and leaves it open. Errors from outputs tried
            // earlier no longer matter.
            if (hasActiveOutput (manager))
                return {};
        }
    }

    return lastError;
}

} // namespace vux
