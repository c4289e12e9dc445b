#pragma once

#include <juce_graphics/juce_graphics.h>

namespace vux
{

/** One entry of the widget palette: which kind and look a dropped entry makes. */
struct WidgetStyleInfo
{
    juce::String category;
    juce::String displayName;
    juce::Image previewImage;
    int style = 0;
    int widgetType = 0;
};

} // namespace vux
