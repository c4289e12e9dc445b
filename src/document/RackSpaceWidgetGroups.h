#pragma once

#include <juce_core/juce_core.h>

#include <map>

namespace vux
{

class VuxRackWidget;

/** The named groups of one rackspace's widgets, whose members move together. Edited on the
    message thread; the MIDI, OSC and script threads read a group only when the lock is
    free at once (tryCopyMembers), so that none of them waits on an edit.
*/
class RackSpaceWidgetGroups
{
public:
    RackSpaceWidgetGroups() = default;

    /** Nothing for an empty name or a widget already in the group. */
    void add (const juce::String& group, VuxRackWidget* widget);

    /** Removes the widget from the group; the group stays, empty if need be. */
    void remove (const juce::String& group, VuxRackWidget* widget);

    /** The members of a group (an unknown group is created empty). Message thread. */
    juce::Array<VuxRackWidget*> getMembers (const juce::String& group);

    /** The members of a group, for any thread; false when the groups are being edited at
        this moment. */
    bool tryCopyMembers (const juce::String& group, juce::Array<VuxRackWidget*>& members) const;

private:
    std::map<juce::String, juce::Array<VuxRackWidget*>> groups;
    mutable juce::CriticalSection lock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RackSpaceWidgetGroups)
};

} // namespace vux
