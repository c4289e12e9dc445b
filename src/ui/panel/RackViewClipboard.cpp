#include "ui/panel/RackViewClipboard.h"

#include "app/StandInCalls.h"

namespace vux
{

void copySelectionToClipboard (RackView&)
{
    StandInCalls::record ("copySelectionToClipboard");
}

void pasteFromClipboard (RackView&)
{
    StandInCalls::record ("pasteFromClipboard");
}

} // namespace vux
