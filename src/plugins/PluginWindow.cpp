#include "plugins/PluginWindow.h"

#include <juce_events/juce_events.h>

namespace vux
{

void PluginWindow::closeAllWindows()
{
    // Plug-ins finish closing their editors while the message loop runs.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
}

} // namespace vux
