#pragma once

#include "document/RackSpaceManager.h"
#include "document/RackSpace.h"

namespace vux::test
{

/** Writes the manager's show, its first rackspace active, with the block's first two outputs
    wired to that rackspace's audio output, then empties the manager.

    The test process has no audio device, so its output block has no channels to connect yet:
    the block's outputs are wired in the file, for the program's JACK outputs. */
inline bool writeShowWithBlockOnOutputs (RackSpaceManager& manager, RackSpace& rackSpace, juce::uint32 blockId, const juce::File& show)
{
    auto root = manager.createXml (false);
    root->setAttribute ("activeRackSpace", 0);
    auto* element = root->getChildByName ("RACKSPACE");

    for (int channel = 0; element != nullptr && channel < 2; ++channel)
    {
        auto* connection = element->createNewChildElement ("CONNECTION");
        connection->setAttribute ("srcID", (int) blockId);
        connection->setAttribute ("srcChannel", channel);
        connection->setAttribute ("dstID", (int) rackSpace.getAudioOutputNodeId());
        connection->setAttribute ("dstChannel", channel);
    }

    const auto written = element != nullptr && root->writeTo (show);
    manager.removeAllRackSpaces (true);
    return written;
}

} // namespace vux::test
