#include "plugins/LV2BusOrder.h"

#include "plugins/LilvPointers.h"

#include <algorithm>
#include <memory>
#include <set>
#include <string>

namespace vux
{

namespace
{
constexpr const char* audioPortUri = "http://lv2plug.in/ns/lv2core#AudioPort";
constexpr const char* inputPortUri = "http://lv2plug.in/ns/lv2core#InputPort";
constexpr const char* groupUri = "http://lv2plug.in/ns/ext/port-groups#group";
constexpr const char* mainInputUri = "http://lv2plug.in/ns/ext/port-groups#mainInput";
constexpr const char* mainOutputUri = "http://lv2plug.in/ns/ext/port-groups#mainOutput";

using Node = LilvNodePtr;

/** One bus: its group (empty for a port of no group) and its ports' indices. */
struct Bus
{
    std::string group;
    std::set<uint32_t> ports;
};

std::string firstValueOf (const LilvPlugin* plugin, LilvWorld* world, const char* property)
{
    const Node predicate (lilv_new_uri (world, property));
    const LilvNodesPtr values (lilv_plugin_get_value (plugin, predicate.get()));

    if (values == nullptr || lilv_nodes_size (values.get()) == 0)
        return {};

    const auto* first = lilv_nodes_get (values.get(), lilv_nodes_begin (values.get()));
    return lilv_node_is_uri (first) ? lilv_node_as_uri (first) : std::string();
}

/** The buses of one side as the class library lists them, and as the plug-in declares them. */
std::vector<int> orderOfSide (std::vector<Bus> groups, std::vector<Bus> ungrouped, const std::string& mainGroup)
{
    // Without groups every port is its own bus or one of a single bus, in the order of
    // their indices either way.
    if (groups.empty())
        return {};

    // The class library: its groups by name, the main one moved to the front, the ports of no
    // group after them, and all but the first sorted by their ports.
    std::sort (groups.begin(), groups.end(), [] (const Bus& a, const Bus& b) { return a.group < b.group; });
    const auto main = std::find_if (groups.begin(), groups.end(), [&] (const Bus& b) { return b.group == mainGroup; });

    if (main != groups.end())
        std::rotate (groups.begin(), main, main + 1);

    std::vector<Bus> library (groups);
    library.insert (library.end(), ungrouped.begin(), ungrouped.end());
    const auto byPorts = [] (const Bus& a, const Bus& b) { return a.ports < b.ports; };
    std::sort (library.begin() + 1, library.end(), byPorts);

    // As declared: the main group first when there is one, and everything by its ports.
    auto declared = library;
    std::sort (declared.begin() + (main != groups.end() ? 1 : 0), declared.end(), byPorts);

    std::vector<int> order;

    for (const auto& bus : declared)
        for (size_t i = 0; i < library.size(); ++i)
            if (library[i].ports == bus.ports)
                order.push_back ((int) i);

    for (size_t i = 0; i < order.size(); ++i)
        if (order[i] != (int) i)
            return order;

    return {};
}
} // namespace

LV2BusOrder::LV2BusOrder (std::function<juce::File (const juce::String&)> bundleFinder)
    : findBundle (std::move (bundleFinder))
{
}

std::vector<int> LV2BusOrder::getBusOrder (const juce::AudioProcessor& processor, bool isInput)
{
    const auto* instance = dynamic_cast<const juce::AudioPluginInstance*> (&processor);

    if (instance == nullptr)
        return {};

    const auto description = instance->getPluginDescription();

    if (description.pluginFormatName != juce::LV2PluginFormat::getFormatName())
        return {};

    auto found = known.find (description.fileOrIdentifier);

    if (found == known.end())
        found = known.emplace (description.fileOrIdentifier,
                               readOrders (findBundle (description.fileOrIdentifier), description.fileOrIdentifier)).first;

    return isInput ? found->second.inputs : found->second.outputs;
}

LV2BusOrder::Orders LV2BusOrder::readOrders (const juce::File& bundle, const juce::String& uri)
{
    if (! bundle.isDirectory())
        return {};

    const auto world = makeLilvWorldOfBundle (bundle);

    const Node pluginUri (lilv_new_uri (world.get(), uri.toRawUTF8()));
    const auto* plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world.get()), pluginUri.get());

    if (plugin == nullptr)
        return {};

    const Node audio (lilv_new_uri (world.get(), audioPortUri));
    const Node input (lilv_new_uri (world.get(), inputPortUri));
    const Node group (lilv_new_uri (world.get(), groupUri));

    std::vector<Bus> groups[2], ungrouped[2];

    for (uint32_t i = 0; i < lilv_plugin_get_num_ports (plugin); ++i)
    {
        const auto* port = lilv_plugin_get_port_by_index (plugin, i);

        if (port == nullptr || ! lilv_port_is_a (plugin, port, audio.get()))
            continue;

        const auto side = lilv_port_is_a (plugin, port, input.get()) ? 0 : 1;
        const Node portGroup (lilv_port_get (plugin, port, group.get()));

        if (portGroup == nullptr || ! lilv_node_is_uri (portGroup.get()))
        {
            ungrouped[side].push_back ({ {}, { i } });
            continue;
        }

        const std::string name (lilv_node_as_uri (portGroup.get()));
        auto& sideGroups = groups[side];
        const auto existing = std::find_if (sideGroups.begin(), sideGroups.end(), [&] (const Bus& b) { return b.group == name; });

        if (existing != sideGroups.end())
            existing->ports.insert (i);
        else
            sideGroups.push_back ({ name, { i } });
    }

    return { orderOfSide (groups[0], ungrouped[0], firstValueOf (plugin, world.get(), mainInputUri)),
             orderOfSide (groups[1], ungrouped[1], firstValueOf (plugin, world.get(), mainOutputUri)) };
}

} // namespace vux
