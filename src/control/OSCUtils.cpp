#include "control/OSCUtils.h"

namespace vux
{

void OSCUtils::sendSelectSongPart (int) {}

} // namespace vux
