// The insert-plug-in menu: the built-in blocks by kind, then the known plug-ins. The ids mean
// the same wherever the menu is shown, so that whoever shows it can insert what was chosen.
#include "ui/plugin/PluginMenu.h"

#include "app/Globals.h"
#include "document/RackSpace.h"
#include "plugins/PluginServices.h"

namespace vux
{

namespace
{
struct BuiltInSubmenu
{
    const char* title;
    const char* category;
};

// The second text has to equal a description's category exactly, or the block appears in none of
// these submenus.
const BuiltInSubmenu builtInSubmenus[] =
{
    { "Gain Controls",   "Gain Control" },
    { "Audio Mixers",    "Audio Mixer" },
    { "MIDI Inputs",     "MIDI IN Processor" },
    { "MIDI Outputs",    "MIDI OUT Processor" },
    { "MIDI Processors", "MIDI Utility" },
    { "Media Players",   "Media Player" },
};

// The plug-in being named is itself in the list, so one match is normal and the second one
// decides.
bool hasDuplicateName (const juce::Array<juce::PluginDescription>& plugins, const juce::String& name)
{
    int count = 0;

    for (const auto& plugin : plugins)
        if (plugin.name == name && ++count > 1)
            return true;

    return false;
}

/** The class library's menu of a plug-in tree, with each plug-in's id taken from its position
    in the whole known list (not only among the plug-ins offered). */
void addTree (juce::PopupMenu& menu, const juce::KnownPluginList::PluginTree& tree,
              const juce::Array<PluginDescription>& allKnown)
{
    for (auto* folder : tree.subFolders)
    {
        juce::PopupMenu subMenu;
        addTree (subMenu, *folder, allKnown);
        menu.addSubMenu (folder->folder, subMenu, true);
    }

    for (const auto& plugin : tree.plugins)
    {
        // Zero stays when nothing matches, and findPluginDescriptionForMenu answers null for it.
        int id = 0;

        for (int i = 0; i < allKnown.size(); ++i)
            if (allKnown.getReference (i).isDuplicateOf (plugin))
            {
                // The first known plug-in gets 843383796 and the third 843383798.
                id = PluginMenu::knownPluginMenuIdBase + i;
                break;
            }

        auto name = plugin.name;

        // The check covers this folder's plug-ins alone: two called Echo become, say, "Echo
        // (VST3)" and "Echo (AudioUnit)".
        if (hasDuplicateName (tree.plugins, name))
            name << " (" << plugin.pluginFormatName << ')';

        menu.addItem (id, name, true, false);
    }
}
} // namespace

void PluginMenu::createPluginMenu (Globals& globals, juce::PopupMenu& menu)
{
    const auto& builtIns = globals.getBuiltInPluginDescriptions();

    for (const auto& submenu : builtInSubmenus)
    {
        juce::PopupMenu items;

        // The id is the place in the full list of built-ins plus one, whatever the submenu,
        // because a popup menu returns 0 when it is dismissed.
        for (int i = 0; i < builtIns.size(); ++i)
            if (builtIns[i]->category == submenu.category)
                items.addItem (i + 1, builtIns[i]->name, true, false);

        menu.addSubMenu (submenu.title, items, true);
    }

    menu.addSeparator();

    const auto& known = globals.getPluginServices().getKnownPluginList();
    const auto sortMethod = (juce::KnownPluginList::SortMethod) globals.getPluginSortMethod();

    // The tree is built from the types meant for the menu, but the ids come from getTypes(), the
    // same list that findPluginDescriptionForMenu indexes. Its order must stay the same between
    // showing the menu and looking up the choice.
    if (const auto tree = juce::KnownPluginList::createTree (known.getTypesForMenu(), sortMethod))
        addTree (menu, *tree, known.getTypes());
}

std::unique_ptr<PluginDescription> PluginMenu::findPluginDescriptionForMenu (Globals& globals, int menuId)
{
    const auto& builtIns = globals.getBuiltInPluginDescriptions();

    if (menuId >= 1 && menuId <= builtIns.size())
        return std::make_unique<PluginDescription> (*builtIns[menuId - 1]);

    const auto known = globals.getPluginServices().getKnownPluginList().getTypes();
    // Widened to 64 bits so that a large negative id cannot overflow in the subtraction; 843383798
    // gives index 2.
    const auto index = (juce::int64) menuId - knownPluginMenuIdBase;

    if (index < 0 || index >= known.size())
        return {};

    return std::make_unique<PluginDescription> (known.getReference ((int) index));
}

juce::uint32 PluginMenu::addPluginFromMenu (Globals& globals, RackSpace* rackSpace, int menuId)
{
    if (rackSpace == nullptr)
        return 0;

    // An id of 0, from a dismissed menu, finds no description and so adds nothing. The description
    // belongs to this call and is deleted on return.
    const auto description = findPluginDescriptionForMenu (globals, menuId);
    return description != nullptr ? rackSpace->addPluginFromDescription (description.get(), 0) : 0;
}

} // namespace vux
