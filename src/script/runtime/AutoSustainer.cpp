#include "script/runtime/AutoSustainer.h"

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
    if (! message.isNoteOnOrOff())
        return;

    channel = message.getChannel();
    const int before = keys.getHeldCount();
    keys.track (message);

    if (keys.getHeldCount() > 0 && before == 0 && keys.getHeldCount() == 1)
        if (auto* t = target.get())
            sounding.StopAll (*t, respectParameters, channel);

    if (! message.isNoteOn (false))
        return;

    sounding.noteOn (message.getNoteNumber());

    if (auto* t = target.get())
        t->send (message, respectParameters);
}

void AutoSustainer::Stop()
{
    if (auto* t = target.get())
        sounding.StopAll (*t, respectParameters, channel);
}

} // namespace vux
