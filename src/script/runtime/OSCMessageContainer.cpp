/*
 * Supplies the pool for OSCMessageContainer objects, created once on first use.
 */
#include "script/runtime/OSCMessageContainer.h"

namespace vux
{

AllocatorThreadSafe& OSCMessageContainer::getPool()
{
    static AllocatorThreadSafe pool (sizeof (OSCMessageContainer), "OSCMessageContainer");
    return pool;
}

} // namespace vux
