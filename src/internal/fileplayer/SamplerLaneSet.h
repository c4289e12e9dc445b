#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <memory>

namespace vux
{

/** The lanes of the audio file player: each holds one sound, plays it from the play position
    at the sound's own rate (converted to the output rate as it plays) and adds it to the
    outputs it is assigned to, at its volume. All lanes start and stop together.

    Threads: sounds are decoded elsewhere and handed over without a lock. setSound() (message
    thread) leaves the sound in the lane's incoming slot; render() (audio thread) takes it at
    the start of its next block and leaves the sound it replaces in the lane's retired slot,
    which releaseRetiredSounds() (message thread) frees. The audio thread never allocates or
    frees a sound. Starting and stopping are atomic requests that any thread may make, the
    audio thread included; render() alone moves the lanes' positions.
*/
class SamplerLaneSet
{
public:
    static constexpr int numLanes = 8;
    static constexpr int numOutputs = 8;

    /** 0 off; 1 to 4 the stereo pairs 1/2, 3/4, 5/6, 7/8; 5 to 12 mono on output 1 to 8. */
    static constexpr int numOutputChoices = 13;
    static constexpr int firstMonoChoice = 5;

    /** A loaded sound: one or two channels at their own sample rate. */
    struct Sound
    {
        juce::AudioBuffer<float> samples;
        double sampleRate = 44100.0;
    };

    SamplerLaneSet();
    ~SamplerLaneSet();

    //==============================================================================
    /** Message thread: hands a sound (or none, to empty the lane) to the lane. It plays from
        the audio thread's next block on, at the place the other lanes have reached. */
    void setSound (int lane, std::unique_ptr<Sound> sound);

    /** Message thread: frees the sounds the audio thread has let go. */
    void releaseRetiredSounds();

    void setOutputChoice (int lane, int choice) noexcept;
    int getOutputChoice (int lane) const noexcept;

    void setVolume (int lane, float volume) noexcept;
    float getVolume (int lane) const noexcept;

    /** With looping on, a lane that reaches its end starts again. */
    void setLooping (bool shouldLoop) noexcept   { looping = shouldLoop; }
    bool isLooping() const noexcept              { return looping.load(); }

    //==============================================================================
    /** Any thread: starts every lane from the position, in seconds. */
    void startAll (double positionSeconds) noexcept;

    /** Any thread: stops every lane; the next start begins where it says. */
    void stopAll() noexcept;

    /** Started, and not every lane has reached its end since. */
    bool isRunning() const noexcept              { return (transport.load() & runningBit) != 0; }

    /** The lane sounded in the last block. */
    bool isLanePlaying (int lane) const noexcept;
    bool isAnyLanePlaying() const noexcept;

    /** Where the lanes are, in seconds from the start of their sounds. */
    double getPositionSeconds() const noexcept   { return positionSeconds.load(); }

    //==============================================================================
    /** Audio thread: takes over handed sounds and adds every playing lane to the outputs. */
    void render (juce::AudioBuffer<float>& outputs, double outputSampleRate) noexcept;

private:
    static constexpr juce::uint32 runningBit = 1;

    struct Lane
    {
        std::atomic<Sound*> incoming { nullptr };
        std::atomic<Sound*> retired { nullptr };
        std::atomic<int> outputChoice { 0 };
        std::atomic<float> volume { 1.0f };
        std::atomic<bool> audible { false };

        // The audio thread's own.
        Sound* current = nullptr;
        double position = 0.0;   // in the sound's frames
        bool finished = true;
    };

    void adoptIncomingSound (Lane& lane, double outputSampleRate) noexcept;
    void rewind (double outputSampleRate) noexcept;
    void renderLane (Lane& lane, juce::AudioBuffer<float>& outputs, double outputSampleRate) noexcept;
    double elapsedSeconds (double outputSampleRate) const noexcept;

    std::array<Lane, numLanes> lanes;
    std::atomic<bool> looping { false };

    /** Bit 0 running; the bits above count starts and stops, so render() sees each one. */
    std::atomic<juce::uint32> transport { 0 };
    std::atomic<double> startSeconds { 0.0 };
    std::atomic<double> positionSeconds { 0.0 };

    // The audio thread's own.
    juce::uint32 renderedTransport = 0;
    juce::int64 playedFrames = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SamplerLaneSet)
};

} // namespace vux
