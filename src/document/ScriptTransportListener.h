#pragma once

#include "document/RackSpacePlayHead.h"

namespace vux
{

/** Hands the play head's beats, tempo changes and start or stop requests to the script of
    the rackspace concerned: each only queues that script's callback, so none of them runs
    script code on the audio, MIDI, Link or message thread that reports it. */
class ScriptTransportListener : public RackSpaceManager::RackSpacePlayHead::Listener
{
public:
    ScriptTransportListener() = default;

    void beatChangedSync (RackSpace& current, int beat) override;
    void beatChanged (RackSpace& rackSpace, int beat) override;
    void tempoChanged (RackSpace& current, double bpm) override;
    bool startStopRequested (RackSpace& current, bool play) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScriptTransportListener)
};

} // namespace vux
