#include "script/runtime/VXSRTString.h"

#include "script/runtime/AllocatorThreadSafe.h"

namespace vux
{

AllocatorThreadSafe& VXSRTString::getPool()
{
    // Strings are made on the callback thread and, for a script's initialisation and its
    // constants, on the thread that compiles it: the pool must serialise the two.
    static AllocatorThreadSafe pool (sizeof (VXSRTString), "VXSRTString");
    return pool;
}

VXSRTString& VXSRTString::getTrueConstant()
{
    static VXSRTString constant (PermanentTag{}, "true");
    return constant;
}

VXSRTString& VXSRTString::getFalseConstant()
{
    static VXSRTString constant (PermanentTag{}, "false");
    return constant;
}

void VXSRTString::destroyAndFree() noexcept
{
    if (! permanent)
        PooledObject<VXSRTString>::destroyAndFree();
}

} // namespace vux
