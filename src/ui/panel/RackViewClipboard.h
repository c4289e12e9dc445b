#pragma once

#include <juce_core/juce_core.h>

namespace vux
{

class RackView;

/** Copying a front panel's selection to the system clipboard and pasting it back, as XML
    text with the root `VUXSTAGEDATA`: the selected widgets, or else the selected panel with
    its widgets, written as copies (no ids, handles or bindings). Message thread.
    Copying returns how many widgets went to the clipboard (0 when nothing was selected), for
    the main window to tell the user.
*/
int copySelectionToClipboard (RackView& rackView);
void pasteFromClipboard (RackView& rackView);

/** The clipboard text for the selection; empty when nothing is selected. */
juce::String createClipboardText (const RackView& rackView);

/** Inserts what a clipboard text holds: a panel goes below the selected one (or last); widgets
    go onto the selected panel, the panel of the last selected widget, or the last panel.
    Pasted widgets are edited and selected, with ids of their own and unique handles. Text
    that is not panel data, or holds nothing that can be made, changes nothing and fails. */
juce::Result pasteClipboardText (RackView& rackView, const juce::String& text);

} // namespace vux
