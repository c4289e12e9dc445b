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

void SysexManager::setDataByte (int index, int value) noexcept
{
    const int size = message.getRawDataSize();
    const int lastDataIndex = size > 0 && message.getRawData()[0] == 0xf0 ? size - 2 : 0;

    if (index < 1 || index > lastDataIndex)
        return;

    // The message owns its bytes (a copy never shares them), so they may be changed in place:
    // scripts change single bytes often and should not pay for a new message each time.
    const_cast<juce::uint8*> (message.getRawData())[index] = static_cast<juce::uint8> (value & 0x7f);
}

} // namespace vux
