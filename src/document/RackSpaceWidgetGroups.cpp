/*
 * Keeps lists of widget pointers by group name, with one lock held around each access to the map.
 * Readers get copies, which stay usable after the lock is released. The widgets are not owned
 * here.
 */
#include "document/RackSpaceWidgetGroups.h"

namespace vux
{

void RackSpaceWidgetGroups::add (const juce::String& group, VuxRackWidget* widget)
{
    if (group.isEmpty())
        return;

    const juce::ScopedLock sl (lock);
    groups[group].addIfNotAlreadyThere (widget);
}

void RackSpaceWidgetGroups::remove (const juce::String& group, VuxRackWidget* widget)
{
    if (group.isEmpty())
        return;

    const juce::ScopedLock sl (lock);
    groups[group].removeFirstMatchingValue (widget);
}

juce::Array<VuxRackWidget*> RackSpaceWidgetGroups::getMembers (const juce::String& group)
{
    const juce::ScopedLock sl (lock);
    return groups[group];
}

bool RackSpaceWidgetGroups::tryCopyMembers (const juce::String& group, juce::Array<VuxRackWidget*>& members) const
{
    // False leaves the caller's array untouched. An unknown group is a success with an empty
    // array, and is not created.
    const juce::ScopedTryLock sl (lock);

    if (! sl.isLocked())
        return false;

    const auto found = groups.find (group);
    members = found != groups.end() ? found->second : juce::Array<VuxRackWidget*>();
    return true;
}

} // namespace vux
