#pragma once

#include <juce_core/juce_core.h>

namespace vux
{

/** Whether the program can reach a graphical display, asked before the class library
    connects to one (which it assumes it can: without a display it crashes at start-up).
*/
class DisplayConnection
{
public:
    /** Empty when a connection to the display DISPLAY names can be made (and is closed at
        once), else what stands in the way, as a user should read it. */
    static juce::String whyNoDisplay();
};

} // namespace vux
