#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace vux
{

class Globals;
class PluginDescription;
class RackSpace;

/** The insert-plug-in menu, the same wherever it is shown (the right pane, the wiring view and
    its blocks' menus): the built-in blocks by kind, then the known plug-ins. Message thread. */
struct PluginMenu
{
    static void createPluginMenu (Globals& globals, juce::PopupMenu& menu);
    static juce::uint32 addPluginFromMenu (Globals& globals, RackSpace* rackSpace, int menuId);

    /** The description a result of that menu stands for; null when it names none. */
    static std::unique_ptr<PluginDescription> findPluginDescriptionForMenu (Globals& globals, int menuId);
    static constexpr int knownPluginMenuIdBase = 843383796;
};

} // namespace vux
