#include "internal/fileplayer/SamplerLaneSet.h"

namespace vux
{

SamplerLaneSet::SamplerLaneSet() = default;
SamplerLaneSet::~SamplerLaneSet() = default;

std::unique_ptr<SamplerLaneSet::Sound> SamplerLaneSet::exchangeSound (int lane, std::unique_ptr<Sound> sound)
{
    if (! juce::isPositiveAndBelow (lane, numLanes))
        return sound;

    auto& l = lanes[(size_t) lane];
    l.playing = false;
    l.position = -1.0;
    std::swap (l.sound, sound);
    return sound;
}

const SamplerLaneSet::Sound* SamplerLaneSet::getSound (int lane) const noexcept
{
    return juce::isPositiveAndBelow (lane, numLanes) ? lanes[(size_t) lane].sound.get() : nullptr;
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

void SamplerLaneSet::startAll (double positionSeconds) noexcept
{
    // The sounds are not touched here: a lane without one stops again in its first block.
    for (auto& lane : lanes)
    {
        lane.startSeconds = juce::jmax (0.0, positionSeconds);
        lane.position = -1.0;
        lane.playing = true;
    }
}

void SamplerLaneSet::stopAll() noexcept
{
    for (auto& lane : lanes)
    {
        lane.playing = false;
        lane.startSeconds = 0.0;
        lane.position = -1.0;
    }
}

bool SamplerLaneSet::isLanePlaying (int lane) const noexcept
{
    return juce::isPositiveAndBelow (lane, numLanes) && lanes[(size_t) lane].playing.load();
}

bool SamplerLaneSet::isAnyLanePlaying() const noexcept
{
    for (auto& lane : lanes)
        if (lane.playing.load())
            return true;

    return false;
}

void SamplerLaneSet::render (juce::AudioBuffer<float>& outputs, double outputSampleRate) noexcept
{
    if (outputSampleRate <= 0.0)
        return;

    for (auto& lane : lanes)
        if (lane.playing.load (std::memory_order_relaxed))
            renderLane (lane, outputs, outputSampleRate);
}

void SamplerLaneSet::renderLane (Lane& lane, juce::AudioBuffer<float>& outputs, double outputSampleRate) noexcept
{
    const auto* sound = lane.sound.get();
    const auto length = sound != nullptr ? sound->samples.getNumSamples() : 0;

    if (length == 0 || sound->sampleRate <= 0.0)
    {
        lane.playing = false;
        return;
    }

    if (lane.position < 0.0)
        lane.position = lane.startSeconds * sound->sampleRate;

    const auto step = sound->sampleRate / outputSampleRate;
    const auto choice = lane.outputChoice.load (std::memory_order_relaxed);
    const auto gain = lane.volume.load (std::memory_order_relaxed);
    const auto stereoSound = sound->samples.getNumChannels() > 1;

    // Where the lane's channels go: a stereo pair, or one output for both.
    int left = -1, right = -1;

    if (choice >= 1 && choice < firstMonoChoice)
    {
        left = (choice - 1) * 2;
        right = left + 1;
    }
    else if (choice >= firstMonoChoice)
    {
        left = choice - firstMonoChoice;
    }

    auto* leftOut = juce::isPositiveAndBelow (left, outputs.getNumChannels()) ? outputs.getWritePointer (left) : nullptr;
    auto* rightOut = juce::isPositiveAndBelow (right, outputs.getNumChannels()) ? outputs.getWritePointer (right) : nullptr;
    const auto* first = sound->samples.getReadPointer (0);
    const auto* second = sound->samples.getReadPointer (stereoSound ? 1 : 0);
    const auto monoGain = rightOut == nullptr && stereoSound ? gain * 0.5f : gain;

    for (int i = 0; i < outputs.getNumSamples(); ++i)
    {
        if (lane.position >= (double) length)
        {
            if (! looping.load (std::memory_order_relaxed))
            {
                lane.playing = false;
                lane.position = -1.0;
                lane.startSeconds = 0.0;
                return;
            }

            lane.position = std::fmod (lane.position, (double) length);
        }

        const auto index = (int) lane.position;
        const auto next = juce::jmin (index + 1, length - 1);
        const auto fraction = (float) (lane.position - index);
        const auto l = first[index] + fraction * (first[next] - first[index]);
        const auto r = second[index] + fraction * (second[next] - second[index]);

        if (rightOut != nullptr)
        {
            if (leftOut != nullptr)
                leftOut[i] += gain * l;

            rightOut[i] += gain * r;
        }
        else if (leftOut != nullptr)
        {
            leftOut[i] += monoGain * (stereoSound ? l + r : l);
        }

        lane.position += step;
    }
}

} // namespace vux
