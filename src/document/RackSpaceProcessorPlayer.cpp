/*
 * Runs a rackspace's graph as an audio callback. The first non-null device prepares the base
 * player and sets a flag; later device starts see the flag and do nothing.
 */
#include "document/RackSpaceProcessorPlayer.h"

#include "document/RackSpaceGraph.h"

namespace vux
{

RackSpace::RackSpaceProcessorPlayer::RackSpaceProcessorPlayer (RackSpaceGraph& graphToPlay)
    : juce::AudioProcessorPlayer (false), graph (graphToPlay)
{
}

RackSpace::RackSpaceProcessorPlayer::~RackSpaceProcessorPlayer()
{
    // Called on the base by name, since the override here only resets processors and leaves the
    // base player prepared.
    juce::AudioProcessorPlayer::audioDeviceStopped();
}

void RackSpace::RackSpaceProcessorPlayer::prepareForDevice (juce::AudioIODevice* device)
{
    if (device == nullptr)
        return;

    juce::AudioProcessorPlayer::audioDeviceAboutToStart (device);
    prepared = true;
}

void RackSpace::RackSpaceProcessorPlayer::audioDeviceAboutToStart (juce::AudioIODevice* device)
{
    if (! prepared)
        prepareForDevice (device);
}

void RackSpace::RackSpaceProcessorPlayer::audioDeviceStopped()
{
    for (int i = 0; i < graph.getNumNodes(); ++i)
        if (auto* processor = graph.getNode (i)->getProcessor())
            processor->reset();
}

} // namespace vux
