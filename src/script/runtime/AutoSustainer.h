#pragma once

#include "script/runtime/NoteTracker.h"
#include "script/runtime/ScriptMidiTarget.h"

namespace vux
{

/** Sustains what the player plays until the next chord starts: the first key of a new chord
    releases every note still sounding, each on the channel it was played on. Note-offs are
    never passed on. Releasing the object
    releases the notes it left sounding, so that unloading a script never strands a note. */
class AutoSustainer : public PooledObject<AutoSustainer>
{
public:
    AutoSustainer() = default;
    ~AutoSustainer() override;

    static AllocatorThreadSafe& getPool();

    juce::String ToString() const override { return "AutoSustainer"; }

    /** Plays one note message through the sustainer; anything else is ignored. */
    void Play (const juce::MidiMessage& message);

    /** Releases every note still sounding (through the target, when there is one). */
    void Stop();

    void setTarget (ScriptMidiTarget* newTarget) noexcept { target = newTarget; }
    ScriptMidiTarget* getTarget() const noexcept { return target.get(); }

    /** True: messages go through the block's channel mapping and filtering; false: straight
        into its queue. */
    void setRespectParameters (bool shouldRespect) noexcept { respectParameters = shouldRespect; }
    bool getRespectParameters() const noexcept { return respectParameters; }

    const NoteTracker& getKeys() const noexcept { return keys; }
    const NoteTracker& getSounding() const noexcept { return sounding; }

private:
    NoteTracker keys;
    NoteTracker sounding;
    juce::WeakReference<ScriptMidiTarget> target;
    bool respectParameters = false;
};

} // namespace vux
