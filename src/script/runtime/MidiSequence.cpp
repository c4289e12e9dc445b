/*
 * Creates a file player with each sequence, destroys it where its type is complete, and shares one
 * pool among all sequences.
 */
#include "script/runtime/MidiSequence.h"

#include "script/runtime/MidiFileManager.h"

namespace vux
{

MidiSequence::MidiSequence() : player (std::make_unique<MidiFileManager>())
{
}

MidiSequence::~MidiSequence() = default;

AllocatorThreadSafe& MidiSequence::getPool()
{
    static AllocatorThreadSafe pool (sizeof (MidiSequence), "MidiSequence");
    return pool;
}

} // namespace vux
