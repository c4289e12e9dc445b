/*
 * Numbers URIs in the order they are first seen and turns numbers back into text, through C
 * callbacks whose handle is the map object itself.
 */
#include "plugins/LV2UridMap.h"

namespace vux
{

LV2UridMap::LV2UridMap()
{
    mapData.handle = this;
    mapData.map = [] (LV2_URID_Map_Handle handle, const char* uri) { return static_cast<LV2UridMap*> (handle)->map (uri); };
    unmapData.handle = this;
    unmapData.unmap = [] (LV2_URID_Unmap_Handle handle, LV2_URID urid) { return static_cast<LV2UridMap*> (handle)->unmap (urid); };
}

LV2_URID LV2UridMap::map (const char* uri)
{
    if (uri == nullptr)
        return 0;

    const auto found = numbers.find (uri);

    if (found != numbers.end())
        return found->second;

    uris.push_back (std::make_unique<std::string> (uri));
    // Taken after the push, so the first URI gets 1 and 0 stays free for a null URI.
    const auto number = (LV2_URID) uris.size();
    numbers.emplace (*uris.back(), number);
    return number;
}

const char* LV2UridMap::unmap (LV2_URID urid) const
{
    // Number 3 reads uris[2]; 0 and numbers not yet given out yield null.
    return urid >= 1 && urid <= uris.size() ? uris[urid - 1]->c_str() : nullptr;
}

} // namespace vux
