#pragma once

namespace vux
{

class RackView;

/** Stand-ins for copying the selected widgets of a front panel to the clipboard and pasting
    them: the calls are recorded (StandInCalls) until panel editing has them. */
void copySelectionToClipboard (RackView& rackView);
void pasteFromClipboard (RackView& rackView);

} // namespace vux
