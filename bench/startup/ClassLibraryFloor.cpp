// The yardstick of bench/startup/measure-idle-cost: what the class library costs on its own
// while nothing happens, so that the program's idle figure can be read against it.
//
//   vux_class_library_floor [show] [-nosave]
//
// One window of the size the program's opens with, and the MDA test tone (an installed LV2
// plug-in) playing through the class library's own JACK device and plug-in player into the
// first two outputs of the JACK client "Vuxstage": the same client name, plug-in and sound as
// the show measure-idle-cost has the program play. Nothing of the program's own code runs;
// the arguments measure-idle-cost hands the program are taken and ignored.
#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>

namespace
{
constexpr const char* testToneUri = "http://drobilla.net/plugins/mda/TestTone";

class ClassLibraryFloor : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override    { return "Vuxstage class library floor"; }
    const juce::String getApplicationVersion() override { return "1"; }
    bool moreThanOneInstanceAllowed() override          { return true; }

    void initialise (const juce::String&) override
    {
        window = std::make_unique<juce::DocumentWindow> (getApplicationName(), juce::Colours::darkgrey,
                                                         juce::DocumentWindow::allButtons);
        window->setUsingNativeTitleBar (true);
        window->setSize (1000, 700);
        window->setVisible (true);

        // Without its tone it measures nothing: it says why and ends.
        if (! startTone())
        {
            setApplicationReturnValue (1);
            quit();
        }
    }

    void shutdown() override
    {
        devices.removeAudioCallback (&player);
        player.setProcessor (nullptr);
        tone.reset();
        window.reset();
    }

    void systemRequestedQuit() override { quit(); }

private:
    bool startTone()
    {
        juce::LV2PluginFormat format;
        juce::OwnedArray<juce::PluginDescription> found;
        format.findAllTypesForFile (found, testToneUri);

        juce::String error = "the MDA test tone (mda-lv2) is not installed";

        if (! found.isEmpty())
            tone = format.createInstanceFromDescription (*found[0], 48000.0, 256, error);

        if (tone == nullptr)
        {
            std::fprintf (stderr, "%s\n", error.toRawUTF8());
            return false;
        }

        devices.setCurrentAudioDeviceType ("JACK", true);
        error = devices.initialiseWithDefaultDevices (0, 2);

        if (error.isNotEmpty() || devices.getCurrentAudioDevice() == nullptr)
        {
            std::fprintf (stderr, "no JACK device: %s\n", error.isNotEmpty() ? error.toRawUTF8() : "no server answered");
            return false;
        }

        player.setProcessor (tone.get());
        devices.addAudioCallback (&player);
        return true;
    }

    juce::AudioDeviceManager devices;
    juce::AudioProcessorPlayer player;
    std::unique_ptr<juce::AudioPluginInstance> tone;
    std::unique_ptr<juce::DocumentWindow> window;
};
} // namespace

START_JUCE_APPLICATION (ClassLibraryFloor)
