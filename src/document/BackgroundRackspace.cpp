/*
 * Holds the metronome's two click players and drives the show's transport from the audio blocks.
 * The constructor adds both players to the graph, loads a user file or the built-in click into
 * each, sets their volume and connects them to the chosen output channels. The select methods and
 * the volume setter change the players and store the setting, while the load methods leave the
 * settings alone. Starting a click first stops both players.
 */
#include "document/BackgroundRackspace.h"

#include "app/AppSettings.h"
#include "document/MidiRecordingFeed.h"
#include "document/RackSpaceGraph.h"
#include "document/RackSpaceManager.h"
#include "engine/MetronomeClickSounds.h"
#include "internal/fileplayer/AudioFilePlayerAudioProcessor.h"

namespace vux
{

namespace
{
constexpr int clickLane = 0;
constexpr int clickOutputChoice = 5; // mono, on the player's first output

juce::String stringSetting (const juce::PropertiesFile* file, const char* key)
{
    return file != nullptr ? file->getValue (key) : juce::String();
}

void storeSetting (juce::PropertiesFile* file, const char* key, const juce::var& value)
{
    if (file != nullptr)
        file->setValue (key, value);
}
} // namespace

BackgroundRackspace::BackgroundRackspace (RackSpaceManager& showToUse, Globals& globalsToUse, AppSettings& settingsToUse)
    : RackSpace ("Background", globalsToUse, showToUse, false),
      show (showToUse),
      settings (settingsToUse)
{
    drivesTransport = true;

    accentPlayer = addPlayer (accentNodeId);
    loadMetronomeAccentFile (stringSetting (settings.userSettings, "metronomeAccentFile"));

    beatPlayer = addPlayer (beatNodeId);
    loadMetronomeBeatFile (stringSetting (settings.userSettings, "metronomeBeatFile"));

    auto* file = settings.userSettings;
    // The setting is a whole percentage and the player takes a fraction, so the default of 70
    // becomes 0.7. The default also applies when there is no settings file.
    const auto volume = (float) (file != nullptr ? file->getIntValue ("metronomeVolume", 70) : 70) / 100.0f;
    beatPlayer->setParameterValue (AudioFilePlayerAudioProcessor::firstLaneVolumeParameter, volume);
    accentPlayer->setParameterValue (AudioFilePlayerAudioProcessor::firstLaneVolumeParameter, volume);

    // Comes after both players are added, since the connections need their node ids.
    connectMetronomeOutputs();
}

// Ownership of the player passes to addNode. The raw pointer returned is for direct control and
// must not be used after the node is gone.
AudioFilePlayerAudioProcessor* BackgroundRackspace::addPlayer (juce::uint32& nodeId)
{
    auto player = std::make_unique<AudioFilePlayerAudioProcessor> (true);
    auto* added = player.get();
    player->prepareToPlay (getGraph().getSampleRate(), getGraph().getBlockSize());
    player->setGlobalLoop (false);
    player->setLaneOutput (clickLane, clickOutputChoice);

    nodeId = addNode (std::move (player))->nodeId;
    return added;
}

//==============================================================================
void BackgroundRackspace::loadMetronomeAccentFile (const juce::String& path)
{
    loadClick (*accentPlayer, path, MetronomeClickSounds::getAccentWav());
}

void BackgroundRackspace::loadMetronomeBeatFile (const juce::String& path)
{
    loadClick (*beatPlayer, path, MetronomeClickSounds::getBeatWav());
}

void BackgroundRackspace::loadClick (AudioFilePlayerAudioProcessor& player, const juce::String& path, const juce::MemoryBlock& builtIn)
{
    player.clearLaneSelection();

    // A relative path is turned away before a juce::File is made from it, as that class expects
    // absolute ones. An empty path, a missing file or a failed load all end at the built-in click.
    if (path.isNotEmpty() && juce::File::isAbsolutePath (path))
    {
        const juce::File file (path);

        if (file.existsAsFile() && player.loadLaneFile (clickLane, path, file.getFullPathName()))
            return;
    }

    // The built-in image lives as long as the program; the stream reads it in place.
    player.loadWavFromMemory (std::make_unique<juce::MemoryInputStream> (builtIn, false));
}

void BackgroundRackspace::selectMetronomeAccentFile (const juce::String& path)
{
    loadMetronomeAccentFile (path);
    // The path is stored even if the file couldn't be loaded and the built-in click plays; the
    // next construction tries it again.
    storeSetting (settings.userSettings, "metronomeAccentFile", path);
}

void BackgroundRackspace::selectMetronomeBeatFile (const juce::String& path)
{
    loadMetronomeBeatFile (path);
    storeSetting (settings.userSettings, "metronomeBeatFile", path);
}

void BackgroundRackspace::setMetronomeVolume (int percent)
{
    const auto value = (float) percent / 100.0f;
    beatPlayer->setParameterValue (AudioFilePlayerAudioProcessor::firstLaneVolumeParameter, value);
    accentPlayer->setParameterValue (AudioFilePlayerAudioProcessor::firstLaneVolumeParameter, value);
    storeSetting (settings.userSettings, "metronomeVolume", percent);
}

//==============================================================================
void BackgroundRackspace::disconnectNode (juce::uint32 nodeId)
{
    auto& graph = getGraph();

    // Runs backwards because removing a connection shifts the ones after it; counting up would
    // skip the neighbour of each one removed.
    for (auto i = graph.getNumConnections(); --i >= 0;)
        if (auto* c = graph.getConnection (i); c != nullptr && (c->sourceNodeId == nodeId || c->destNodeId == nodeId))
            graph.removeConnection (i);
}

void BackgroundRackspace::connectMetronomeOutputs()
{
    // Dropping the old connections first lets this run again after the channels change, without
    // leaving clicks on channels no longer chosen.
    disconnectNode (accentNodeId);
    disconnectNode (beatNodeId);

    const auto channels = settings.getMetronomeChannels();
    auto& graph = getGraph();

    // The search gives -1 after the last set bit, which ends the loop. Each player's first output
    // goes to every chosen channel, so channels 0 and 1 make four connections, and an empty set
    // makes none.
    for (auto channel = channels.findNextSetBit (0); channel >= 0; channel = channels.findNextSetBit (channel + 1))
    {
        graph.addConnection (accentNodeId, 0, getAudioOutputNodeId(), channel);
        graph.addConnection (beatNodeId, 0, getAudioOutputNodeId(), channel);
    }
}

//==============================================================================
void BackgroundRackspace::playMetronomeClick (bool accent) noexcept
{
    // Stops both players, not just the one about to start, so a beat still sounding doesn't run
    // into an accent.
    stopMetronomePlayers();
    (accent ? accentPlayer : beatPlayer)->startPlayback();
}

void BackgroundRackspace::stopMetronomePlayers() noexcept
{
    accentPlayer->stopPlayback();
    beatPlayer->stopPlayback();
}

void BackgroundRackspace::runTransportStep (int numSamples) noexcept
{
    // Counts each block, even in a rackspace that no longer moves the transport. Relaxed order is
    // enough for the count itself, but it tells another thread nothing about other data.
    blocksProcessed.fetch_add (1, std::memory_order_relaxed);

    // A background rackspace being replaced still renders until it leaves the device; only
    // the show's own one moves the transport.
    if (show.getBackgroundRackspace() == this)
        show.beatCallback (numSamples, getGraph().getSampleRate());
}

} // namespace vux
