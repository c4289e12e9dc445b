#include "script/runtime/SysexManager.h"

namespace vux
{

AllocatorThreadSafe& SysexManager::getPool()
{
    static AllocatorThreadSafe pool (sizeof (SysexManager), "SysexManager");
    return pool;
}

juce::String SysexManager::ToString() const
{
    return message.getDescription().removeCharacters (" ").toUpperCase();
}

} // namespace vux
