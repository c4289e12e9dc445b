#pragma once

namespace vux
{

/** Outgoing OSC notifications, as far as songs need them so far.

    Stand-in until the OSC server is built: there is no remote client to tell yet, so the
    notifications go nowhere.
*/
struct OSCUtils
{
    /** Tells the remote client which song part became current. */
    static void sendSelectSongPart (int partIndex);

    /** Tells the remote client the tempo ("/CurrentBPM"). Any thread but the audio thread. */
    static void sendCurrentBPM (double bpm);
};

} // namespace vux
