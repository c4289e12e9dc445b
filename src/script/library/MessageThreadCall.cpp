/*
 * Tests for an existing MessageManager first, so a late call does not create one.
 */
#include "script/library/MessageThreadCall.h"

#include <juce_events/juce_events.h>

namespace vux
{

void callOnMessageThread (std::function<void()> call)
{
    if (juce::MessageManager::getInstanceWithoutCreating() != nullptr)
        juce::MessageManager::callAsync (std::move (call));
}

} // namespace vux
