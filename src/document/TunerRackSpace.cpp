/*
 * Builds a rackspace around one pitch detector node and wires the audio input to it on request.
 * The constructor leaves the detector unconnected, so no input reaches it until setInputChannel is
 * called.
 */
#include "document/TunerRackSpace.h"

#include "app/Globals.h"
#include "document/RackSpaceGraph.h"
#include "document/RackSpaceManager.h"
#include "internal/audio/PitchDetectorAudioProcessor.h"

namespace vux
{

TunerRackSpace::TunerRackSpace (Globals& programGlobals, OSCServer& osc) : RackSpace ("Tuner", programGlobals, osc, false)
{
    auto detector = std::make_unique<PitchDetectorAudioProcessor>();
    // Taken before ownership moves to the graph node, and valid only as long as that node keeps
    // the processor.
    pitchDetector = detector.get();
    detector->prepareToPlay (getGraph().getSampleRate(), getGraph().getBlockSize());
    pitchDetectorNodeId = addNode (std::move (detector))->nodeId;
}

TunerRackSpace::~TunerRackSpace() = default;

void TunerRackSpace::removeDetectorConnections()
{
    auto& graph = getGraph();

    // Counts down because each removal shifts the later connections.
    for (int i = graph.getNumConnections(); --i >= 0;)
        if (const auto* c = graph.getConnection (i); c->sourceNodeId == pitchDetectorNodeId || c->destNodeId == pitchDetectorNodeId)
            graph.removeConnection (i);
}

void TunerRackSpace::setInputChannel (int channel)
{
    const auto numInputs = getGlobals().getNumInputChannels();

    if (channel == 0)
    {
        // The graph refuses a connection that is there already.
        for (int input = 0; input < numInputs; ++input)
            addConnection (getAudioInputNodeId(), input, pitchDetectorNodeId, 0);
    }
    else if (channel >= 1 && channel <= numInputs)
    {
        // Drops the earlier feed, single or summed; channel 3 then connects input index 2 alone.
        removeDetectorConnections();
        changed();
        addConnection (getAudioInputNodeId(), channel - 1, pitchDetectorNodeId, 0);
    }

    if (auto* manager = getShow(); manager != nullptr && manager->isLoading() && hasChangedSinceSaved())
        setChangedFlag (false);
}

} // namespace vux
