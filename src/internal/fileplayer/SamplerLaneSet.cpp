/*
 * Mixes the lanes' sounds into an output buffer and lets other threads replace sounds and start or
 * stop playback without a lock. A new sound goes into its lane's incoming slot; render moves it to
 * current and puts the old one into the retired slot, from which the message thread frees it, so
 * the audio thread never deletes a sound. Start and stop change one atomic transport word, and
 * render rewinds all lanes when it differs from the value it last handled. The current sounds,
 * lane positions and playedFrames belong to the audio thread.
 */
#include "internal/fileplayer/SamplerLaneSet.h"

#include <cmath>

namespace vux
{

namespace
{
/** Takes back ownership of what a slot held. */
std::unique_ptr<SamplerLaneSet::Sound> owned (SamplerLaneSet::Sound* sound)
{
    // A caller that drops the result frees the sound at once; null does nothing.
    return std::unique_ptr<SamplerLaneSet::Sound> (sound);
}

/** The outputs a lane's choice feeds: a stereo pair, or one output for both channels. */
struct Targets
{
    float* left = nullptr;
    float* right = nullptr;
};

// Choice 0 and outputs the buffer does not have give null pointers, which renderLane skips. Choice
// 3 gives outputs 4 and 5, counted from 0. A single output comes back as left alone, and a null
// right is what renderLane takes as the sign for mixing both channels into one.
Targets targetsOf (int choice, juce::AudioBuffer<float>& outputs) noexcept
{
    int left = -1, right = -1;

    if (choice >= 1 && choice < SamplerLaneSet::firstMonoChoice)
    {
        left = (choice - 1) * 2;
        right = left + 1;
    }
    else if (choice >= SamplerLaneSet::firstMonoChoice)
    {
        left = choice - SamplerLaneSet::firstMonoChoice;
    }

    const auto channels = outputs.getNumChannels();
    return { juce::isPositiveAndBelow (left, channels) ? outputs.getWritePointer (left) : nullptr,
             juce::isPositiveAndBelow (right, channels) ? outputs.getWritePointer (right) : nullptr };
}
} // namespace

SamplerLaneSet::SamplerLaneSet() = default;

// Rendering must have ended by now, because current is taken without any exchange with the audio
// thread.
SamplerLaneSet::~SamplerLaneSet()
{
    for (auto& lane : lanes)
    {
        owned (lane.incoming.exchange (nullptr));
        owned (lane.retired.exchange (nullptr));
        owned (lane.current);
    }
}

//==============================================================================
void SamplerLaneSet::setSound (int lane, std::unique_ptr<Sound> sound)
{
    // Emptying the retired slots first also lets the audio thread take the new sound where no
    // timer does this.
    releaseRetiredSounds();

    if (! juce::isPositiveAndBelow (lane, numLanes))
        return;

    // An empty lane is an empty sound, so that "no sound" travels the same way as a sound.
    if (sound == nullptr)
        sound = std::make_unique<Sound>();

    // A sound the audio thread has not taken yet is still ours to free.
    owned (lanes[(size_t) lane].incoming.exchange (sound.release(), std::memory_order_acq_rel));
}

void SamplerLaneSet::releaseRetiredSounds()
{
    // This deletes sample memory, so it must not run on the audio thread. The emptied slot is what
    // adoptIncomingSound waits for.
    for (auto& lane : lanes)
        owned (lane.retired.exchange (nullptr, std::memory_order_acq_rel));
}

void SamplerLaneSet::setOutputChoice (int lane, int choice) noexcept
{
    if (juce::isPositiveAndBelow (lane, numLanes))
        lanes[(size_t) lane].outputChoice = juce::jlimit (0, numOutputChoices - 1, choice);
}

int SamplerLaneSet::getOutputChoice (int lane) const noexcept
{
    return juce::isPositiveAndBelow (lane, numLanes) ? lanes[(size_t) lane].outputChoice.load() : 0;
}

void SamplerLaneSet::setVolume (int lane, float volume) noexcept
{
    if (juce::isPositiveAndBelow (lane, numLanes))
        lanes[(size_t) lane].volume = juce::jlimit (0.0f, 1.0f, volume);
}

float SamplerLaneSet::getVolume (int lane) const noexcept
{
    return juce::isPositiveAndBelow (lane, numLanes) ? lanes[(size_t) lane].volume.load() : 0.0f;
}

//==============================================================================
void SamplerLaneSet::startAll (double fromSeconds) noexcept
{
    // Stored before the transport changes: the release below and the acquire in render make sure
    // that a block which sees the new state also sees this start point.
    startSeconds.store (juce::jmax (0.0, fromSeconds), std::memory_order_relaxed);
    auto state = transport.load();

    // Adding 2 changes the word even if the lanes already run, so render notices a restart and
    // rewinds. The loop tries again with the fresh value when another thread got in between, so no
    // start or stop is lost.
    while (! transport.compare_exchange_weak (state, ((state | runningBit) + 2) | runningBit, std::memory_order_release))
    {
    }
}

void SamplerLaneSet::stopAll() noexcept
{
    auto state = transport.load();

    // The word changes here as well, so the next block rewinds the lanes, though it plays none.
    while (! transport.compare_exchange_weak (state, (state & ~runningBit) + 2, std::memory_order_release))
    {
    }
}

bool SamplerLaneSet::isLanePlaying (int lane) const noexcept
{
    return juce::isPositiveAndBelow (lane, numLanes) && lanes[(size_t) lane].audible.load();
}

bool SamplerLaneSet::isAnyLanePlaying() const noexcept
{
    for (auto& lane : lanes)
        if (lane.audible.load())
            return true;

    return false;
}

//==============================================================================
double SamplerLaneSet::elapsedSeconds (double outputSampleRate) const noexcept
{
    // Counts in output frames: a start at 10 seconds and 24000 frames played at 48 kHz give 10.5.
    return startSeconds.load (std::memory_order_relaxed) + (double) playedFrames / outputSampleRate;
}

void SamplerLaneSet::adoptIncomingSound (Lane& lane, double outputSampleRate) noexcept
{
    // The retired slot must be empty first: the message thread has not freed the last one yet
    // otherwise, and the new sound waits a block or two.
    if (lane.incoming.load (std::memory_order_relaxed) == nullptr || lane.retired.load (std::memory_order_acquire) != nullptr)
        return;

    auto* sound = lane.incoming.exchange (nullptr, std::memory_order_acq_rel);

    if (sound == nullptr)
        return;

    // The old sound belongs to the message thread from this store on and must not be touched here
    // again.
    lane.retired.store (lane.current, std::memory_order_release);
    lane.current = sound;

    // A sound swapped in while the lanes play joins them where they are.
    lane.position = elapsedSeconds (outputSampleRate) * sound->sampleRate;
    lane.finished = false;
}

void SamplerLaneSet::rewind (double outputSampleRate) noexcept
{
    // Has to be zeroed before elapsedSeconds reads it, so that the result is just the start point.
    playedFrames = 0;
    const auto seconds = elapsedSeconds (outputSampleRate);

    for (auto& lane : lanes)
    {
        lane.finished = false;
        lane.position = lane.current != nullptr ? seconds * lane.current->sampleRate : 0.0;
    }
}

void SamplerLaneSet::render (juce::AudioBuffer<float>& outputs, double outputSampleRate) noexcept
{
    if (outputSampleRate <= 0.0)
        return;

    // Read once, so the whole block works with one state, and the check at the end can tell
    // whether it has changed since.
    const auto state = transport.load (std::memory_order_acquire);
    const auto running = (state & runningBit) != 0;

    if (state != renderedTransport)
    {
        renderedTransport = state;
        rewind (outputSampleRate);
    }

    bool anyPlaying = false;

    for (auto& lane : lanes)
    {
        // Done while stopped too, so that a sound loaded then is in place for the next start.
        adoptIncomingSound (lane, outputSampleRate);

        if (running && ! lane.finished)
            renderLane (lane, outputs, outputSampleRate);

        // Tested again because renderLane may just have finished the lane.
        const auto sounding = running && ! lane.finished;
        lane.audible.store (sounding, std::memory_order_relaxed);
        anyPlaying = anyPlaying || sounding;
    }

    if (! running)
        return;

    playedFrames += outputs.getNumSamples();
    positionSeconds.store (elapsedSeconds (outputSampleRate), std::memory_order_relaxed);

    // Every lane is over: the set stops, unless someone started or stopped it meanwhile.
    if (! anyPlaying)
    {
        auto expected = state;

        // A start in the meantime makes the exchange fail, and the next block handles it. On
        // success renderedTransport follows, or the next block would take the cleared bit for a
        // new command and rewind.
        if (transport.compare_exchange_strong (expected, state & ~runningBit))
            renderedTransport = state & ~runningBit;
    }
}

void SamplerLaneSet::renderLane (Lane& lane, juce::AudioBuffer<float>& outputs, double outputSampleRate) noexcept
{
    const auto* sound = lane.current;
    const auto length = sound != nullptr ? sound->samples.getNumSamples() : 0;

    // Finishes the lane even when looping: a length of 0 would leave the loop below without
    // progress. A set of empty lanes thus stops by itself.
    if (length == 0 || sound->samples.getNumChannels() == 0 || sound->sampleRate <= 0.0)
    {
        lane.finished = true;
        return;
    }

    const auto gain = lane.volume.load (std::memory_order_relaxed);
    const auto out = targetsOf (lane.outputChoice.load (std::memory_order_relaxed), outputs);
    const auto stereoSound = sound->samples.getNumChannels() > 1;
    const auto* first = sound->samples.getReadPointer (0);
    // A mono sound uses its one channel twice, so both outputs of a pair get it at full gain.
    const auto* second = sound->samples.getReadPointer (stereoSound ? 1 : 0);

    // One output for a stereo sound takes both channels at half level each.
    const auto monoGain = stereoSound ? gain * 0.5f : gain;
    // Sound frames per output frame: 44100 / 48000 = 0.91875.
    const auto step = sound->sampleRate / outputSampleRate;
    const auto numSamples = outputs.getNumSamples();
    int done = 0;

    while (done < numSamples)
    {
        if (lane.position >= (double) length)
        {
            if (! looping.load (std::memory_order_relaxed))
            {
                lane.finished = true;
                return;
            }

            // Keeps the fraction, so the loop stays in time: 1000.5 in a sound of 1000 frames
            // becomes 0.5. It also brings back a start point several lengths past the end.
            lane.position = std::fmod (lane.position, (double) length);
        }

        const auto index = (int) lane.position;

        // A start between two frames fails the second test and is interpolated, even at equal
        // rates.
        if (step == 1.0 && (double) index == lane.position)
        {
            // The sound's rate is the output's: its samples are added as they are.
            const auto count = juce::jmin (numSamples - done, length - index);

            if (out.right != nullptr)
            {
                if (out.left != nullptr)
                    juce::FloatVectorOperations::addWithMultiply (out.left + done, first + index, gain, count);

                juce::FloatVectorOperations::addWithMultiply (out.right + done, second + index, gain, count);
            }
            else if (out.left != nullptr)
            {
                juce::FloatVectorOperations::addWithMultiply (out.left + done, first + index, monoGain, count);

                if (stereoSound)
                    juce::FloatVectorOperations::addWithMultiply (out.left + done, second + index, monoGain, count);
            }

            // Moves on even when the lane feeds no output, so a lane switched on later is in time
            // with the others.
            lane.position += count;
            done += count;
            continue;
        }

        // Otherwise linear interpolation, up to the sound's end or the block's.
        for (; done < numSamples && lane.position < (double) length; ++done, lane.position += step)
        {
            const auto i = (int) lane.position;
            // The last frame has no successor and is used for both ends, which keeps the read
            // inside the buffer.
            const auto next = juce::jmin (i + 1, length - 1);
            const auto fraction = (float) (lane.position - i);
            // At position 10.25 this is three quarters of frame 10 and one quarter of frame 11.
            const auto l = first[i] + fraction * (first[next] - first[i]);
            const auto r = second[i] + fraction * (second[next] - second[i]);

            if (out.right != nullptr)
            {
                if (out.left != nullptr)
                    out.left[done] += gain * l;

                out.right[done] += gain * r;
            }
            else if (out.left != nullptr)
            {
                out.left[done] += stereoSound ? monoGain * (l + r) : gain * l;
            }
        }
    }
}

} // namespace vux
