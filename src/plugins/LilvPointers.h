#pragma once

#include <juce_core/juce_core.h>
#include <juce_audio_processors/format_types/LV2_SDK/lilv/lilv/lilv.h>

#include <memory>

namespace vux
{

/** Owners of what the LV2 library (the copy the class library builds with) hands out. */
struct LilvWorldDeleter { void operator() (LilvWorld* w) const noexcept { lilv_world_free (w); } };
struct LilvNodeDeleter { void operator() (LilvNode* n) const noexcept { lilv_node_free (n); } };
struct LilvNodesDeleter { void operator() (LilvNodes* n) const noexcept { lilv_nodes_free (n); } };
struct LilvUIsDeleter { void operator() (LilvUIs* u) const noexcept { lilv_uis_free (u); } };

using LilvWorldPtr = std::unique_ptr<LilvWorld, LilvWorldDeleter>;
using LilvNodePtr = std::unique_ptr<LilvNode, LilvNodeDeleter>;
using LilvNodesPtr = std::unique_ptr<LilvNodes, LilvNodesDeleter>;
using LilvUIsPtr = std::unique_ptr<LilvUIs, LilvUIsDeleter>;

/** The file a file URI names; a missing file for none. */
inline juce::File fileOfLilvUri (const LilvNode* uri)
{
    if (uri == nullptr)
        return {};

    std::unique_ptr<char, decltype (&lilv_free)> path (lilv_file_uri_parse (lilv_node_as_uri (uri), nullptr), &lilv_free);
    return path != nullptr ? juce::File (juce::CharPointer_UTF8 (path.get())) : juce::File();
}

/** A world that knows one bundle folder. */
inline LilvWorldPtr makeLilvWorldOfBundle (const juce::File& bundle)
{
    LilvWorldPtr world (lilv_world_new());
    const auto path = juce::File::addTrailingSeparator (bundle.getFullPathName());
    const LilvNodePtr node (lilv_new_file_uri (world.get(), nullptr, path.toRawUTF8()));
    lilv_world_load_bundle (world.get(), node.get());
    return world;
}

} // namespace vux
