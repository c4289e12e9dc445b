#pragma once

#include <juce_core/juce_core.h>
#include <lv2/urid/urid.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vux
{

/** The URI-to-number map an LV2 editor is given (`urid:map` and `urid:unmap`): each URI gets
    one number for the map's life, from 1 up. Message thread (editors map URIs while they
    start and when they idle).
*/
class LV2UridMap
{
public:
    LV2UridMap();

    LV2_URID map (const char* uri);
    const char* unmap (LV2_URID urid) const;

    LV2_URID_Map* getMapFeatureData() noexcept      { return &mapData; }
    LV2_URID_Unmap* getUnmapFeatureData() noexcept  { return &unmapData; }

private:
    std::map<std::string, LV2_URID> numbers;
    std::vector<std::unique_ptr<std::string>> uris; // by number - 1; the texts stay where they are
    LV2_URID_Map mapData;
    LV2_URID_Unmap unmapData;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LV2UridMap)
};

} // namespace vux
