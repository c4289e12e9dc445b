#pragma once

namespace vux
{

/** The floating editor windows of hosted plug-ins. None are opened yet, so closing them all
    only gives the message loop its pause. */
class PluginWindow
{
public:
    /** Deletes every open plug-in editor window, then lets the message loop run for 50 ms. */
    static void closeAllWindows();
};

} // namespace vux
