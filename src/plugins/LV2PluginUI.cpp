/*
 * Reads an LV2 plug-in's bundle through lilv and settles on the first X11 editor that suil can
 * wrap and whose required features the host gives. The search works in a temporary lilv world.
 * What the result needs (addresses, paths, control input ranges) is copied out of that world into
 * strings and numbers, so a found editor stays valid after the world is freed. The lookups by
 * symbol and by index then work on the copied port list alone.
 */
#include "plugins/LV2PluginUI.h"

#include "plugins/LilvPointers.h"

#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>
#include <suil/suil.h>

namespace vux
{

namespace
{
constexpr const char* enabledDesignationUri = "http://lv2plug.in/ns/lv2core#enabled";

float floatOf (const LilvNode* node, float fallback)
{
    return node != nullptr && (lilv_node_is_float (node) || lilv_node_is_int (node)) ? lilv_node_as_float (node) : fallback;
}

/** The first feature the editor requires that the host does not give; empty when none. */
juce::String missingFeatureOf (LilvWorld* world, const LilvUI* ui)
{
    // The null object in the search is lilv's wildcard, so this collects whatever features the
    // editor requires. It sees just what the world has loaded by now, so find loads the editor's
    // own resource first.
    const LilvNodePtr required (lilv_new_uri (world, LV2_CORE__requiredFeature));
    const LilvNodesPtr features (lilv_world_find_nodes (world, lilv_ui_get_uri (ui), required.get(), nullptr));

    LILV_FOREACH (nodes, i, features.get())
    {
        const auto feature = juce::String::fromUTF8 (lilv_node_as_uri (lilv_nodes_get (features.get(), i)));

        if (! LV2PluginUI::getGivenFeatures().contains (feature))
            return feature;
    }

    return {};
}

std::vector<LV2PluginUI::ControlPort> controlInputsOf (LilvWorld* world, const LilvPlugin* plugin)
{
    const LilvNodePtr control (lilv_new_uri (world, LV2_CORE__ControlPort));
    const LilvNodePtr input (lilv_new_uri (world, LV2_CORE__InputPort));
    const LilvNodePtr enabled (lilv_new_uri (world, enabledDesignationUri));
    // Null when no input port has this designation; no port then matches it below, and isEnable
    // stays false throughout.
    const auto* enablePort = lilv_plugin_get_port_by_designation (plugin, input.get(), enabled.get());
    std::vector<LV2PluginUI::ControlPort> ports;

    for (uint32_t i = 0; i < lilv_plugin_get_num_ports (plugin); ++i)
    {
        const auto* port = lilv_plugin_get_port_by_index (plugin, i);

        if (port == nullptr || ! lilv_port_is_a (plugin, port, control.get()) || ! lilv_port_is_a (plugin, port, input.get()))
            continue;

        // lilv hands out new nodes for the range, which the caller must free, so owners take them
        // right after the call. An end the port does not declare stays null and gets its fallback.
        LilvNode* def = nullptr;
        LilvNode* min = nullptr;
        LilvNode* max = nullptr;
        lilv_port_get_range (plugin, port, &def, &min, &max);
        const LilvNodePtr defOwner (def), minOwner (min), maxOwner (max);

        // The class library reads the range so: a missing end is 0 or 1.
        ports.push_back ({ i, juce::String::fromUTF8 (lilv_node_as_string (lilv_port_get_symbol (plugin, port))),
                           floatOf (min, 0.0f), floatOf (max, 1.0f), port == enablePort });
    }

    return ports;
}
} // namespace

const juce::StringArray& LV2PluginUI::getGivenFeatures()
{
    // LV2SuilEditor::start must back each entry, or find would accept an editor that then lacks a
    // feature. Port map and touch are not in the feature array built there: suil offers them from
    // the callbacks it is given.
    static const juce::StringArray features { LV2_URID__map, LV2_URID__unmap, LV2_UI__parent, LV2_UI__resize,
                                              LV2_UI__idleInterface, LV2_UI__portMap, LV2_UI__touch, LV2_OPTIONS__options };
    return features;
}

std::unique_ptr<LV2PluginUI> LV2PluginUI::find (const juce::String& pluginUri, const juce::File& bundle, juce::String& whyNot)
{
    // Declared before the nodes and lists below, so that it is destroyed after them; they belong
    // to this world.
    auto world = bundle.isDirectory() ? makeLilvWorldOfBundle (bundle) : LilvWorldPtr (lilv_world_new());

    if (! bundle.isDirectory())
        lilv_world_load_all (world.get());

    const LilvNodePtr uri (lilv_new_uri (world.get(), pluginUri.toRawUTF8()));
    const auto* plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world.get()), uri.get());

    if (plugin == nullptr)
    {
        whyNot = "the plug-in is not in its bundle";
        return nullptr;
    }

    const LilvNodePtr x11 (lilv_new_uri (world.get(), LV2_UI__X11UI));
    const LilvUIsPtr uis (lilv_plugin_get_uis (plugin));
    // Set in advance for the case that no editor passes the type test. An editor turned down for a
    // feature overwrites it, so after several such refusals the last one is reported.
    whyNot = "it has no editor for an X11 window";

    LILV_FOREACH (uis, i, uis.get())
    {
        const auto* ui = lilv_uis_get (uis.get(), i);
        const LilvNode* type = nullptr;

        if (! lilv_ui_is_a (ui, x11.get()) || lilv_ui_is_supported (ui, suil_ui_supported, x11.get(), &type) == 0)
            continue;

        // Loads the further files the bundle names for this editor. Required features may be
        // declared there and would go unnoticed if this came after the check.
        lilv_world_load_resource (world.get(), lilv_ui_get_uri (ui));

        if (const auto missing = missingFeatureOf (world.get(), ui); missing.isNotEmpty())
        {
            whyNot = "its editor needs the feature " + missing + ", which this host does not give";
            continue;
        }

        std::unique_ptr<LV2PluginUI> found (new LV2PluginUI());
        found->pluginUri = pluginUri;
        found->uiUri = juce::String::fromUTF8 (lilv_node_as_uri (lilv_ui_get_uri (ui)));
        found->uiTypeUri = LV2_UI__X11UI;
        // LV2 bundle paths end in a separator, since editors append file names straight to them.
        found->bundlePath = juce::File::addTrailingSeparator (fileOfLilvUri (lilv_ui_get_bundle_uri (ui)).getFullPathName());
        found->binaryPath = fileOfLilvUri (lilv_ui_get_binary_uri (ui)).getFullPathName();
        found->controlInputs = controlInputsOf (world.get(), plugin);
        whyNot.clear();
        return found;
    }

    return nullptr;
}

const LV2PluginUI::ControlPort* LV2PluginUI::findControlPort (const juce::String& symbol) const
{
    for (const auto& port : controlInputs)
        if (port.symbol == symbol)
            return &port;

    return nullptr;
}

// Compares the plug-in's port number, not the position in the list: with control inputs at ports 4
// and 7, index 7 finds the second entry.
const LV2PluginUI::ControlPort* LV2PluginUI::findControlPort (uint32_t index) const
{
    for (const auto& port : controlInputs)
        if (port.index == index)
            return &port;

    return nullptr;
}

} // namespace vux
