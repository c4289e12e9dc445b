#pragma once

#include <atomic>

namespace vux
{

/** The nine Block switches of a MIDI IN block: each, when set, keeps one kind of message
    from going on into the block's routing. Written by the block's parameters on any
    thread and read by the script callback dispatch on the thread that delivers a message.
*/
class VXMidiEventHandler
{
public:
    VXMidiEventHandler() = default;
    virtual ~VXMidiEventHandler() = default;

    std::atomic<bool> blockNoteOn { false };
    std::atomic<bool> blockNoteOff { false };
    std::atomic<bool> blockPitchbend { false };
    std::atomic<bool> blockControllers { false };
    std::atomic<bool> blockModWheel { false };
    std::atomic<bool> blockVolume { false };
    std::atomic<bool> blockSustain { false };
    std::atomic<bool> blockAftertouch { false };
    std::atomic<bool> blockPolytouch { false };
};

} // namespace vux
