#pragma once

#include <juce_graphics/juce_graphics.h>

namespace vux
{

/** One entry of the widget palette: a look in which a widget can be created. */
struct WidgetStyleInfo
{
    juce::String category;   // the palette group, for example "Knobs"
    juce::String name;       // the name shown, for example "Blue knob"
    juce::Image image;       // the preview picture
    int style = 0;           // what the widget factory gets
    int type = 0;            // 0 knob, 1 meter, 2 slider, 3 button, 4 label, 5 panel
};

} // namespace vux
