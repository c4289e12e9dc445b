#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <memory>

namespace vux
{

/** The lanes of the audio file player: each holds one sound, plays it from a position at the
    sound's own rate (converted to the output rate as it plays) and adds it to the outputs it
    is assigned to, at its volume.

    Stand-in: as far as the metronome's click players use it; the complete audio file player
    replaces it.

    Threads: sounds are swapped on the message thread while the player's callback lock is
    held, so render() (inside that lock) never meets a sound being freed. Starting and stopping
    happen on the audio thread, or while the audio device's callback lock is held.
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

    /** Puts a sound into a lane and hands the lane's old sound back, to be freed by the
        caller once the lock is released. Call with the player's callback lock held. */
    std::unique_ptr<Sound> exchangeSound (int lane, std::unique_ptr<Sound> sound);

    /** The lane's sound (message thread, or inside the callback lock); null for none. */
    const Sound* getSound (int lane) const noexcept;

    void setOutputChoice (int lane, int choice) noexcept;
    int getOutputChoice (int lane) const noexcept;

    void setVolume (int lane, float volume) noexcept;
    float getVolume (int lane) const noexcept;

    /** With looping on, a lane that reaches its end starts again. */
    void setLooping (bool shouldLoop) noexcept   { looping = shouldLoop; }
    bool isLooping() const noexcept              { return looping.load(); }

    /** Starts every lane from the position, in seconds. */
    void startAll (double positionSeconds) noexcept;

    /** Stops every lane and rewinds it. */
    void stopAll() noexcept;

    bool isLanePlaying (int lane) const noexcept;
    bool isAnyLanePlaying() const noexcept;

    /** Audio thread: adds every playing lane to the outputs. */
    void render (juce::AudioBuffer<float>& outputs, double outputSampleRate) noexcept;

private:
    struct Lane
    {
        std::unique_ptr<Sound> sound;
        std::atomic<bool> playing { false };
        std::atomic<int> outputChoice { 0 };
        std::atomic<float> volume { 1.0f };
        double startSeconds = 0.0;
        double position = -1.0; // in the sound's frames; below 0 until the lane's first block
    };

    void renderLane (Lane& lane, juce::AudioBuffer<float>& outputs, double outputSampleRate) noexcept;

    std::array<Lane, numLanes> lanes;
    std::atomic<bool> looping { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SamplerLaneSet)
};

} // namespace vux
