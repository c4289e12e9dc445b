#pragma once

#include "document/RackSpace.h"
#include "internal/audio/AudioRecorder.h"

#include <vector>

#include <atomic>

namespace vux
{

class AppSettings;
class AudioFilePlayerAudioProcessor;
class Globals;
class MidiRecorder;
class MidiRecordingFeed;
class RackSpaceManager;

/** The rackspace that is always active while the program runs, named "Background": never
    shown, never saved with the show, and edits to it never mark the show changed.

    Its graph drives the transport (the play head's step runs before each of its blocks) and
    holds the metronome: two audio file players, one for the accent click on the first beat
    of a bar and one for the click on the other beats, wired to the output channels of the
    setting "metronomeChannels". The clicks come from the files the settings name, or from the
    built-in sounds.

    Everything runs on the message thread except playMetronomeClick (the audio thread) and
    stopMetronomePlayers (the audio thread, or with the audio callback lock held).
*/
class BackgroundRackspace : public RackSpace
{
public:
    /** Built by the show, whose services outlive it. Reads "metronomeAccentFile",
        "metronomeBeatFile", "metronomeVolume" and the metronome channels, and wires the
        players. */
    BackgroundRackspace (RackSpaceManager& show, Globals& globals, AppSettings& settings);
    ~BackgroundRackspace() override;

    /** Edits to the background rackspace never concern the show. */
    void changed() override {}
    bool isBackgroundRackspace() const override { return true; }

    //==============================================================================
    /** Load a click into the accent or the beat player; an empty path, a missing file, a
        folder or a file that does not load gives the built-in click. */
    void loadMetronomeAccentFile (const juce::String& path);
    void loadMetronomeBeatFile (const juce::String& path);

    /** As the loads above, also storing the path ("metronomeAccentFile", "metronomeBeatFile"). */
    void selectMetronomeAccentFile (const juce::String& path);
    void selectMetronomeBeatFile (const juce::String& path);

    /** Sets "Lane 1 Volume" of both players to percent / 100 and stores "metronomeVolume". */
    void setMetronomeVolume (int percent);

    /** Rewires both players to the output channels of "metronomeChannels" (only their first
        output, which carries the click). */
    void connectMetronomeOutputs();

    //==============================================================================
    /** Starts a take: one mono WAV file per input channel of "recordChannels" in a new
        folder under the record folder, named after the show and the start minute; a second
        take in the same minute gets a folder of its own. Every channel starts in the same
        audio block. True when recording runs afterwards (also when it ran already); false,
        with nothing left behind, when a file or the folder could not be made. Announces
        "MSG_REC" when it starts or fails, not when it ran already. */
    bool startRecording();

    /** Ends a take: every file is completed, and what was lost is logged and returned.
        Announces "MSG_REC"; nothing happens when nothing records. */
    std::vector<AudioRecorder::Summary> stopRecording();

    bool isRecording() const noexcept;

    /** The MIDI recorder of the running take, when "recordMIDI" is on; else null. Message
        thread. */
    MidiRecorder* getMidiRecorder() const noexcept;

    /** Any thread: a tempo change reaches the running take's MIDI recorder, if any. */
    void recordingTempoChanged (double bpm);

    /** The folder of the running or last take. */
    juce::File getTakeFolder() const { return takeFolder; }

    //==============================================================================
    /** Audio thread, before the graph renders the block: stops both clicks and starts the
        accent or the beat click, so it sounds in this very block. */
    void playMetronomeClick (bool accent) noexcept;

    /** Stops and rewinds both players. */
    void stopMetronomePlayers() noexcept;

    /** Audio thread, before each block of its graph: the transport step, when this is the
        show's background rackspace. */
    void runTransportStep (int numSamples) noexcept;

    /** Blocks its graph has rendered since it was built. Any thread. */
    juce::int64 getNumBlocksProcessed() const noexcept { return blocksProcessed.load(); }

    AudioFilePlayerAudioProcessor& getAccentPlayer() const noexcept { return *accentPlayer; }
    AudioFilePlayerAudioProcessor& getBeatPlayer() const noexcept   { return *beatPlayer; }
    juce::uint32 getAccentNodeId() const noexcept                    { return accentNodeId; }
    juce::uint32 getBeatNodeId() const noexcept                      { return beatNodeId; }

private:
    AudioFilePlayerAudioProcessor* addPlayer (juce::uint32& nodeId);
    void loadClick (AudioFilePlayerAudioProcessor& player, const juce::String& path, const juce::MemoryBlock& builtIn);
    void disconnectNode (juce::uint32 nodeId);
    juce::File makeTakeFolder() const;
    void startMidiRecording (const juce::File& folder);
    void stopMidiRecording (std::vector<AudioRecorder::Summary>& summaries);

    RackSpaceManager& show;
    AppSettings& settings;

    // Owned by their graph nodes.
    AudioFilePlayerAudioProcessor* accentPlayer = nullptr;
    AudioFilePlayerAudioProcessor* beatPlayer = nullptr;
    juce::uint32 accentNodeId = 0, beatNodeId = 0;
    std::atomic<juce::int64> blocksProcessed { 0 };
    juce::File takeFolder;

    // Guards the feed's pointer against tempo changes from other threads; the MIDI thread
    // reaches the feed through the MIDI control listener.
    juce::CriticalSection midiRecorderLock;
    std::unique_ptr<MidiRecordingFeed> midiFeed;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BackgroundRackspace)
};

} // namespace vux
