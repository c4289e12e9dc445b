// "Clear all" on the Setlist options page, with the global MIDI mappings page open beside
// it as in the options dialog: 29 mappings cleared, each change announced, both pages
// saving what changed, on a settings file of 1 MB. Against it: one plain save of the same
// file. The pages batch their saves, so the clear should cost a few saves, not 29.
//
//   build/bench/vux_bench --benchmark_filter='Options|SettingsSave' (needs a display: Xvfb)
#include "app/AppSettings.h"
#include "tests/support/ProgramServicesForTests.h"
#include "app/Globals.h"
#include "midi/MIDIControlListener.h"
#include "ui/options/OptionsMIDIMappings.h"
#include "ui/options/OptionsSetlist.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace vux
{
namespace
{
constexpr int settingsBytes = 1 << 20;

/** The settings of this process, in a folder of its own with a 1 MB file. */
class BenchSettings
{
public:
    BenchSettings()
    {
        folder.createDirectory();
        static char path[512] = {};
        folder.getFullPathName().copyToUTF8 (path, sizeof (path));
        std::atexit ([] { juce::File (path).deleteRecursively(); });
        ::setenv ("XDG_CONFIG_HOME", folder.getFullPathName().toRawUTF8(), 1);
        AppSettings::openSettingsFile (properties, "settings");
        AppSettings::useApplicationProperties (properties);
    }


    /** The program's settings record, when it is this folder's. */
    AppSettings* get()
    {
        auto& settings = AppSettings::getInstance();
        return settings.userSettings->getFile().isAChildOf (folder) ? &settings : nullptr;
    }

    void fill (AppSettings& settings)
    {
        // A large plug-in list is what makes real settings files this big. Built in a stream:
        // a text's length is counted character by character, and asking it for every entry
        // made the filling take minutes on a busy machine.
        juce::MemoryOutputStream list;
        list << "<KNOWNPLUGINS>";

        for (int i = 0; list.getDataSize() < (size_t) settingsBytes; ++i)
            list << "<PLUGIN name=\"Plug-in " << i << "\" format=\"LV2\" category=\"Effect\" manufacturer=\"Maker\""
                 << " version=\"1.0\" file=\"urn:example:plugin" << i << "\" uniqueId=\"" << i << "\"/>";

        list << "</KNOWNPLUGINS>";
        settings.userSettings->setValue ("pluginList", list.toString());
        settings.saveIfNeeded();
    }

private:
    const juce::File folder { juce::File::getSpecialLocation (juce::File::tempDirectory)
                                  .getNonexistentChildFile ("vux-bench-settings", {}) };
    juce::ApplicationProperties properties;
};

BenchSettings& benchSettings()
{
    // The program's settings record keeps pointing at it until the process ends.
    static auto* const settings = new BenchSettings();
    return *settings;
}

/** Runs the message loop until everything posted so far, and what that posts, is done. */
void drainMessages()
{
    bool done = false;
    juce::MessageManager::callAsync ([&done] { juce::MessageManager::callAsync ([&done] { done = true; }); });

    while (! done)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
}

void BM_SettingsSaveOf1MB (benchmark::State& state)
{
    auto* settings = benchSettings().get();

    if (settings == nullptr)
    {
        state.SkipWithError ("the settings are not the benchmark's own");
        return;
    }

    benchSettings().fill (*settings);
    int counter = 0;

    for (auto _ : state)
    {
        settings->userSettings->setValue ("benchCounter", ++counter);
        settings->saveIfNeeded();
    }

    state.counters["fileBytes"] = (double) settings->userSettings->getFile().getSize();
}

void BM_OptionsSetlistClearAll (benchmark::State& state)
{
    auto* settings = benchSettings().get();

    if (settings == nullptr || juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
    {
        state.SkipWithError ("needs a display and the benchmark's own settings");
        return;
    }

    benchSettings().fill (*settings);
    auto& midi = Globals::getInstance().getMidiControlListener();
    OptionsMIDIMappings mappingsPage (test::programServices());
    OptionsSetlist setlistPage (test::programServices());
    drainMessages();

    for (auto _ : state)
    {
        state.PauseTiming();

        for (int index = OptionsSetlist::firstMapping; index < OptionsSetlist::firstMapping + OptionsSetlist::numMappings; ++index)
            midi.getGlobalListener (index)->setMIDIAssignment ("Keys : Controller " + juce::String (index) + ", Channel 1",
                                                               "Keys", 0xB0 | index << 8, 0, false, nullptr, nullptr, false);

        drainMessages();
        state.ResumeTiming();

        setlistPage.clearAllAssignments();
        drainMessages();
    }

    if (settings->userSettings->getValue ("songPart24") != "")
        state.SkipWithError ("the cleared mappings were not saved");
}

BENCHMARK (BM_SettingsSaveOf1MB)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_OptionsSetlistClearAll)->Unit (benchmark::kMillisecond);

} // namespace
} // namespace vux
