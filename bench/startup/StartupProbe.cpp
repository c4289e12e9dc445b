// The two helpers of bench/startup/measure-startup:
//
//   vux_startup_probe show <file.vux> [plug-ins]
//       writes a show whose one rackspace plays the MDA test tone (an installed LV2 plug-in)
//       into its audio outputs as soon as it is loaded; with a number of plug-ins, the
//       rackspace holds that many in all: the tone and MDA effects beside it, in turn;
//
//   vux_startup_probe first-audio <client name> <seconds>
//       listens, as a JACK client, to the first audio output of the JACK client of that name
//       (the program's is "Vuxstage") and prints the time (milliseconds since 1970) of the
//       first block that is not silent; nothing, and status 1, when none comes within the
//       time given. The probe and the program need a JACK server of their own.
//
// The show is made by the program's own engine, so that it is read back as any show is.
#include "app/Globals.h"
#include "application/StandardProgramParts.h"
#include "document/RackSpaceManager.h"
#include "document/RackSpace.h"
#include "plugins/PluginDescription.h"
#include "ui/common/ModalLoops.h"
#include "ui/panel/RackView.h"

#include <jack/jack.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <thread>

namespace
{
constexpr const char* testToneUri = "http://drobilla.net/plugins/mda/TestTone";

long long wallClockMilliseconds() noexcept
{
    timespec now {};
    ::clock_gettime (CLOCK_REALTIME, &now);
    return (long long) now.tv_sec * 1000 + now.tv_nsec / 1000000;
}

/** The MDA effects a larger show holds beside the tone, in turn. */
constexpr const char* mdaEffects[] = { "Ambience", "Bandisto", "Combo", "DeEss", "Degrade", "Delay", "Detune",
                                       "Dither", "DubDelay", "Dynamics", "Image", "Leslie", "Limiter", "Loudness",
                                       "MultiBand", "Overdrive", "RePsycho", "RezFilter", "RingMod", "RoundPan",
                                       "Shepard", "Splitter", "Stereo", "SubSynth", "ThruZero", "Tracker", "Transient" };

int writeShow (const juce::File& show, int numPlugins)
{
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;

    juce::LV2PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, testToneUri);

    if (found.isEmpty())
    {
        std::fprintf (stderr, "the MDA test tone (mda-lv2) is not installed\n");
        return 1;
    }

    auto& manager = vux::RackSpaceManager::createInstance();
    manager.prompts.showProgressWindow = false;
    manager.newDocument();
    auto& rackSpace = *manager.getRackSpace (0);
    rackSpace.name = "Tone";

    const vux::PluginDescription description (*found[0]);
    const auto toneId = rackSpace.addPluginFromDescription (&description, 0);

    if (toneId == vux::RackSpace::invalidNodeId)
    {
        std::fprintf (stderr, "the MDA test tone could not be loaded\n");
        return 1;
    }

    for (int i = 1; i < numPlugins; ++i)
    {
        const juce::String uri = juce::String ("http://drobilla.net/plugins/mda/") + mdaEffects[(size_t) (i - 1) % std::size (mdaEffects)];
        juce::OwnedArray<juce::PluginDescription> effect;
        format.findAllTypesForFile (effect, uri);

        if (effect.isEmpty() || [&] { const vux::PluginDescription d (*effect[0]); return rackSpace.addPluginFromDescription (&d, 0); }()
                                    == vux::RackSpace::invalidNodeId)
        {
            std::fprintf (stderr, "%s could not be loaded\n", uri.toRawUTF8());
            return 1;
        }
    }

    // This process has no audio device, so the output block has no channels to connect
    // yet: the tone's outputs are wired in the file.
    auto root = manager.createXml (false);
    root->setAttribute ("activeRackSpace", 0);

    if (auto* element = root->getChildByName ("RACKSPACE"))
    {
        for (int channel = 0; channel < 2; ++channel)
        {
            auto* connection = element->createNewChildElement ("CONNECTION");
            connection->setAttribute ("srcID", (int) toneId);
            connection->setAttribute ("srcChannel", channel);
            connection->setAttribute ("dstID", (int) rackSpace.getAudioOutputNodeId());
            connection->setAttribute ("dstChannel", channel);
        }
    }

    const auto written = root->writeTo (show);
    manager.removeAllRackSpaces (true);
    std::fflush (nullptr);

    // The engine's long-lived services are never torn down, as in the program.
    std::_Exit (written ? 0 : 1);
}

struct Listener
{
    jack_port_t* input = nullptr;
    std::atomic<long long> firstSound { 0 };

    static int process (jack_nframes_t frames, void* arg)
    {
        auto& self = *static_cast<Listener*> (arg);
        const auto* samples = static_cast<const float*> (jack_port_get_buffer (self.input, frames));

        if (self.firstSound.load() == 0)
            for (jack_nframes_t i = 0; i < frames; ++i)
                if (std::abs (samples[i]) > 0.001f)
                {
                    self.firstSound = wallClockMilliseconds();
                    break;
                }

        return 0;
    }
};

/** The first audio output port of the named JACK client, or empty. */
std::string findOutputOf (jack_client_t* client, const std::string& clientName)
{
    std::string result;
    const auto pattern = "^" + clientName + ":";
    const char** ports = jack_get_ports (client, pattern.c_str(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput);

    if (ports != nullptr && ports[0] != nullptr)
        result = ports[0];

    jack_free (ports);
    return result;
}

int listenForFirstAudio (const std::string& clientName, int seconds)
{
    auto* client = jack_client_open ("vux_startup_probe", JackNoStartServer, nullptr);

    if (client == nullptr)
    {
        std::fprintf (stderr, "no JACK server\n");
        return 2;
    }

    Listener listener;
    listener.input = jack_port_register (client, "in", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    jack_set_process_callback (client, &Listener::process, &listener);
    jack_activate (client);

    const auto deadline = wallClockMilliseconds() + (long long) seconds * 1000;
    bool connected = false;

    while (listener.firstSound.load() == 0 && wallClockMilliseconds() < deadline)
    {
        if (! connected)
        {
            const auto output = findOutputOf (client, clientName);
            connected = ! output.empty() && jack_connect (client, output.c_str(), jack_port_name (listener.input)) == 0;
        }

        std::this_thread::sleep_for (std::chrono::milliseconds (connected ? 2 : 20));
    }

    const auto firstSound = listener.firstSound.load();
    jack_client_close (client);

    if (firstSound == 0)
        return 1;

    std::printf ("%lld\n", firstSound);
    return 0;
}
} // namespace

int main (int argc, char* argv[])
{
    vux::Globals::useProgramParts (vux::StandardProgramParts::maker());
    vux::RackView::install();
    vux::commands::installSettling();
    const juce::String command (argc > 1 ? argv[1] : "");

    if (command == "show" && (argc == 3 || argc == 4))
        return writeShow (juce::File (juce::CharPointer_UTF8 (argv[2])), argc == 4 ? juce::jmax (1, std::atoi (argv[3])) : 1);

    if (command == "first-audio" && argc == 4)
        return listenForFirstAudio (argv[2], std::atoi (argv[3]));

    std::fputs ("usage: vux_startup_probe show <file.vux> [plug-ins]\n"
                "       vux_startup_probe first-audio <client name> <seconds>\n", stderr);
    return 2;
}
