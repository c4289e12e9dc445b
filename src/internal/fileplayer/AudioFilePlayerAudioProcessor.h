#pragma once

#include "internal/audio/InternalPlugin.h"
#include "internal/fileplayer/SamplerLaneSet.h"

#include <array>
#include <atomic>
#include <memory>

namespace juce
{
class AudioFormatReader;
}

namespace vux
{

/** The audio file player block: eight lanes that play sounds from audio files on the
    player's eight outputs; it has no inputs. All lanes start and stop together: with the
    play head, with the editor's Play and Stop, or through parameter 0.

    The metronome's two click players are metronome instances: they post no updates to an
    editor, run no timer and follow no play head; the metronome starts and stops them.

    Files are decoded on the calling thread (the message thread) and handed to the audio
    thread without a lock (SamplerLaneSet). A file that cannot be read leaves its lane silent,
    writes a line to the log and keeps its name in the lane, so a show saved without the file
    still names it.
*/
class AudioFilePlayerAudioProcessor : public InternalPlugin,
                                      public juce::ChangeBroadcaster,
                                      private juce::Timer
{
public:
    static constexpr int numLanes = SamplerLaneSet::numLanes;
    static constexpr int numOutputs = SamplerLaneSet::numOutputs;

    /** The parameters by index; the others are unused and read 0. */
    enum ParameterIndex
    {
        playParameter = 0,          // 1 plays, 0 stops and rewinds
        playingParameter = 1,       // 1 while playing (read only)
        positionParameter = 2,      // the play position, 0..1 of the longest lane
        loopParameter = 3,          // the global loop
        selectedLaneParameter = 6,  // 0 no lane, else lane / 8
        firstLaneVolumeParameter = 25,
        numParameters = firstLaneVolumeParameter + numLanes
    };

    /** Parameters by the index above (InternalPlugin's numbering). */
    float getParameterValue (int index) const override;
    juce::String getParameterValueText (int index) const override;
    juce::String getParameterNameOf (int index) const override;

    /** The longest sound a lane takes: 20 minutes, and never more than 2^26 frames (a
        damaged header may claim any length). */
    static constexpr double maximumSoundSeconds = 20.0 * 60.0;
    static constexpr juce::int64 maximumSoundFrames = juce::int64 (1) << 26;

    /** What the message thread knows of a lane. */
    struct LaneInfo
    {
        juce::String file;          // as the user chose it; kept when it fails to load
        juce::String error;         // why it did not load, or empty
        juce::int64 frames = 0;     // of the loaded sound; 0 for none
        int channels = 0;           // the lane plays one or two
        double sampleRate = 0.0;

        double getLengthSeconds() const noexcept { return sampleRate > 0.0 ? (double) frames / sampleRate : 0.0; }
    };

    explicit AudioFilePlayerAudioProcessor (bool metronomeInstance);
    ~AudioFilePlayerAudioProcessor() override;

    bool isMetronomeInstance() const noexcept { return metronome; }

    //==============================================================================
    /** Loads an audio file into a lane (message thread). False, with a line in the log and
        the reason in the lane's info, when the file cannot be read; the lane is silent then. */
    bool loadLaneFile (int lane, const juce::String& path, const juce::String& fullPath);

    /** Empties a lane (message thread). */
    void clearLane (int lane);

    /** Loads a WAV image into the first lane, reading from the stream (message thread). */
    bool loadWavFromMemory (std::unique_ptr<juce::InputStream> stream);

    const LaneInfo& getLaneInfo (int lane) const;

    //==============================================================================
    /** Any thread: stops every lane and rewinds the lanes and the play position. */
    void stopPlayback() noexcept;

    /** Any thread: starts every lane from the play position. */
    void startPlayback() noexcept;

    bool isPlaying() const noexcept              { return lanes.isRunning(); }

    /** Where the lanes are while playing, else where the next start begins, in seconds. */
    double getPlayPositionSeconds() const noexcept;

    void setGlobalLoop (bool shouldLoop) noexcept { lanes.setLooping (shouldLoop); }
    bool getGlobalLoop() const noexcept          { return lanes.isLooping(); }

    void setLaneOutput (int lane, int choice) noexcept { lanes.setOutputChoice (lane, choice); }
    int getLaneOutput (int lane) const noexcept  { return lanes.getOutputChoice (lane); }

    /** The lane the user picked in the editor, or -1. */
    int getSelectedLane() const noexcept         { return selectedLane.load(); }
    void selectLane (int lane);

    /** No lane selected; used before a click sound is loaded. */
    void clearLaneSelection()                    { selectLane (-1); }

    /** Tells an open editor to show the player afresh (asynchronously; message thread). */
    void triggerUpdate();

    SamplerLaneSet& getLanes() noexcept          { return lanes; }
    const SamplerLaneSet& getLanes() const noexcept { return lanes; }

    /** The names of the 13 output choices, "Off" first. */
    static juce::StringArray getOutputChoiceNames();

    //==============================================================================
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using InternalPlugin::processBlock;

    bool hasEditor() const override              { return ! metronome; }

    const juce::String getProgramName (int) override { return "Default"; }

    bool wantsEveryParameterChange (int parameterIndex) override;
    bool movesParameterItself (int parameterIndex) const override;

private:
    int writeParameter (int index, float value) override;
    void writeState (juce::XmlElement& state) override;
    void restoreState (const juce::XmlElement& state) override;

    bool loadLane (int lane, std::unique_ptr<juce::AudioFormatReader> reader, const juce::String& file, const juce::String& shownName);
    bool failLane (int lane, const juce::String& file, const juce::String& reason, const juce::String& shownName = {});
    void followPlayHead() noexcept;
    double longestLaneSeconds() const noexcept;
    void timerCallback() override;

    const bool metronome;
    SamplerLaneSet lanes;
    std::array<LaneInfo, numLanes> laneInfo;
    std::atomic<double> longestSeconds { 0.0 };
    std::atomic<double> playPositionSeconds { 0.0 };
    std::atomic<int> selectedLane { -1 };
    bool playHeadWasPlaying = false;   // audio thread

    // What the display timer last reported.
    bool shownPlaying = false;
    double shownPosition = 0.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioFilePlayerAudioProcessor)
};

} // namespace vux
