// The audio file player's sound loading, as the metronome's click players use it: an audio
// file chosen by the user (any format the player reads, picked by the file's extension) and a
// WAV image from memory; whatever loads is then played for a block.
#include "internal/fileplayer/AudioFilePlayerAudioProcessor.h"

#include <juce_events/juce_events.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace
{
/** The folder inputs are written to, removed when the process ends. */
struct InputFolder
{
    InputFolder()
    {
        char pattern[] = "/tmp/vux-fuzz-player-XXXXXX";

        if (const char* made = ::mkdtemp (pattern))
            folder = juce::File (juce::String (made));
    }

    ~InputFolder() { folder.deleteRecursively(); }

    juce::File folder;
};

const juce::File& inputFolder()
{
    static const InputFolder made;
    return made.folder;
}

void play (vux::AudioFilePlayerAudioProcessor& player)
{
    juce::AudioBuffer<float> buffer (vux::AudioFilePlayerAudioProcessor::numOutputs, 512);
    juce::MidiBuffer midi;
    player.startPlayback();
    player.processBlock (buffer, midi);
    player.stopPlayback();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static const juce::ScopedJuceInitialiser_GUI classLibrary;
    static const char* const extensions[] = { ".wav", ".aiff", ".flac", ".ogg" };
    static const char* const magics[] = { "RIFF", "FORM", "fLaC", "OggS" };

    // Named as its contents say, as a user's file would be; anything else by its first byte.
    auto type = size > 0 ? data[0] % 4 : 0;

    for (int i = 0; i < 4; ++i)
        if (size >= 4 && std::memcmp (data, magics[i], 4) == 0)
            type = i;

    vux::AudioFilePlayerAudioProcessor player (true);
    player.prepareToPlay (48000.0, 512);
    player.setLaneOutput (0, 1);

    const auto file = inputFolder().getChildFile (juce::String ("input") + extensions[type]);
    file.replaceWithData (data, size);

    if (player.loadLaneFile (0, file.getFullPathName(), file.getFullPathName()))
        play (player);

    if (player.loadWavFromMemory (std::make_unique<juce::MemoryInputStream> (data, size, false)))
        play (player);

    file.deleteFile();
    return 0;
}
