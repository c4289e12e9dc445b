/*
 * Keeps the one process-wide pointer behind the registration: unowned, without a lock, and
 * replaced by each call to setRegistered().
 */
#include "plugins/PluginEditorWindows.h"

namespace vux
{

namespace
{
PluginEditorWindows* registeredEditorWindows = nullptr;
} // namespace

PluginEditorWindows* PluginEditorWindows::getRegistered() noexcept
{
    return registeredEditorWindows;
}

void PluginEditorWindows::setRegistered (PluginEditorWindows* windows) noexcept
{
    registeredEditorWindows = windows;
}

} // namespace vux
