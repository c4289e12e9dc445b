/*
 * Tracks held keys and sounding notes separately, so that notes outlast their keys until a new
 * chord begins.
 */
#include "script/runtime/AutoSustainer.h"

#include "script/runtime/ScriptMidiValue.h"

namespace vux
{

AutoSustainer::~AutoSustainer()
{
    Stop();
}

AllocatorThreadSafe& AutoSustainer::getPool()
{
    static AllocatorThreadSafe pool (sizeof (AutoSustainer), "AutoSustainer");
    return pool;
}

void AutoSustainer::Play (const juce::MidiMessage& message)
{
    const int kind = ScriptMidiValue::readByte (message, 0) & 0xF0;

    if (kind != 0x80 && kind != 0x90)
        return;

    const int before = keys.getHeldCount();
    keys.track (message);

    // Only a change from 0 to 1 held keys starts a chord. Pressing C then E gives 1, 2 and stops
    // nothing; after both are released, the next key gives 1 again and stops the old notes before
    // its own is sent.
    if (keys.getHeldCount() > 0 && before == 0 && keys.getHeldCount() == 1)
        if (auto* t = target.get())
            sounding.StopAll (*t, respectParameters);

    if (! ScriptMidiValue::isNoteOn (message))
        return;

    sounding.noteOn (ScriptMidiValue::readByte (message, 1), ScriptMidiValue::getChannel (message));

    if (auto* t = target.get())
        t->send (message, respectParameters);
}

void AutoSustainer::Stop()
{
    if (auto* t = target.get())
        sounding.StopAll (*t, respectParameters);
}

} // namespace vux
