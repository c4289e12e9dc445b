#pragma once

namespace vux::BlockWidgetStyles
{

/** The front-panel widget styles the block editors build their controls in. */
constexpr int verticalSlider = 1;
constexpr int verticalMeter = 0;

} // namespace vux::BlockWidgetStyles
