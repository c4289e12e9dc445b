#include "control/OSCUtils.h"

namespace vux
{

void OSCUtils::sendSelectSongPart (int) {}
void OSCUtils::sendCurrentBPM (double) {}

} // namespace vux
