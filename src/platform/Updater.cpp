/*
 * Builds the shared updater on first use and answers a check with fixed text, whatever feed
 * address is set.
 */
#include "platform/Updater.h"

namespace vux
{

Updater& Updater::getShared()
{
    static Updater updater;
    return updater;
}

juce::String Updater::checkForUpdates() const
{
    return noFeedText;
}

} // namespace vux
