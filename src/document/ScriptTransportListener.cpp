#include "document/ScriptTransportListener.h"

#include "document/RackSpace.h"

namespace vux
{

void ScriptTransportListener::beatChangedSync (RackSpace& current, int beat)
{
    current.fireBeatChangedSyncCallback (beat);
}

void ScriptTransportListener::beatChanged (RackSpace& rackSpace, int beat)
{
    rackSpace.fireBeatChangedCallback (beat);
}

void ScriptTransportListener::tempoChanged (RackSpace& current, double bpm)
{
    current.fireTempoChangedCallback (bpm);
}

bool ScriptTransportListener::startStopRequested (RackSpace& current, bool play)
{
    // A script that handles the play head decides itself whether the transport moves.
    return current.firePlayHeadCallback (play);
}

} // namespace vux
