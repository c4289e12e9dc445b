#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <thread>

namespace vux::test
{

/** Holds a lock on a thread of its own (as the MIDI thread would during a switch) from
    construction until destruction, so a test can see what the message thread does while
    the lock stays busy.
*/
class LockHeldElsewhere
{
public:
    explicit LockHeldElsewhere (const juce::CriticalSection& lockToHold)
        : holder ([this, &lockToHold]
          {
              const juce::ScopedLock sl (lockToHold);
              holding = true;

              while (! release)
                  juce::Thread::sleep (5);
          })
    {
        while (! holding)
            juce::Thread::sleep (1);
    }

    ~LockHeldElsewhere()
    {
        release = true;
        holder.join();
    }

private:
    std::atomic<bool> holding { false }, release { false };
    std::thread holder;

    JUCE_DECLARE_NON_COPYABLE (LockHeldElsewhere)
};

} // namespace vux::test
