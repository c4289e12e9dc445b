#pragma once

#include "document/RackSpace.h"

namespace vux
{

class PitchDetectorAudioProcessor;

/** The rackspace the tuner plays through while it is on: a pitch detector block fed from
    the audio interface's inputs, in place of the current rackspace. It is not part of the
    show, never saved, and edits to it never mark the show changed.

    Message thread.
*/
class TunerRackSpace : public RackSpace
{
public:
    /** Named "Tuner", outside the show, working with the given services; the detector is
        prepared for the graph's rate and block size and not yet connected. */
    TunerRackSpace (Globals& globals, OSCServer& osc);
    ~TunerRackSpace() override;

    void changed() override {}
    bool isTunerRackspace() const override { return true; }

    /** 0 sums every input channel into the detector (connections already there stay);
        n from 1 to the number of inputs feeds input n alone; anything else changes nothing. */
    void setInputChannel (int channel);

    PitchDetectorAudioProcessor& getPitchDetector() const noexcept { return *pitchDetector; }
    juce::uint32 getPitchDetectorNodeId() const noexcept          { return pitchDetectorNodeId; }

private:
    void removeDetectorConnections();

    PitchDetectorAudioProcessor* pitchDetector = nullptr; // owned by its graph node
    juce::uint32 pitchDetectorNodeId = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TunerRackSpace)
};

} // namespace vux
