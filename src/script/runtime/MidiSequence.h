#pragma once

#include "script/runtime/AllocatorThreadSafe.h"
#include "script/runtime/VXSRTBaseObject.h"

#include <memory>

namespace vux
{

class MidiFileManager;

/** Steps a script through a standard MIDI file: each collection plays the events due at the
    current position and advances it by the step. */
class MidiSequence : public PooledObject<MidiSequence>
{
public:
    MidiSequence();
    ~MidiSequence() override;

    static AllocatorThreadSafe& getPool();

    juce::String ToString() const override { return "MidiSequence"; }

    int position = 0; ///< ticks
    int step = 1;     ///< ticks one collection advances

    MidiFileManager& getPlayer() noexcept { return *player; }

private:
    std::unique_ptr<MidiFileManager> player;
};

} // namespace vux
