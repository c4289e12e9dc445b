#pragma once

namespace vux
{

/** What the MIDI control side decided about one incoming message before any block sees it:
    whether MIDI learn was running, and whether a learned assignment (a widget of the active
    rackspace or a global command) took the message. A block plays only what nobody claimed. */
struct MidiControlDecision
{
    bool learning = false;
    bool assigned = false;

    bool isClaimed() const noexcept { return learning || assigned; }
};

} // namespace vux
