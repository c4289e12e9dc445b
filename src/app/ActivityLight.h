#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vux
{

/** A light that flashes when MIDI (or other traffic) passes. The services hold the
    program's lights through this, and the user interface gives the look.

    flash() may be called from any thread, the audio and MIDI threads included: it must
    never allocate, lock or wait.
*/
class ActivityLight : public juce::Component
{
public:
    /** Asks for a flash that stays lit for a moment, or fades. Any thread. */
    virtual void flash (bool fade = false) noexcept = 0;
};

} // namespace vux
