#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vux
{

/** One line of a list that shows audio channels two to a line, each with a tick box: the
    even channel index on the left half, the odd one on the right. The metronome outputs and
    the recorded inputs are listed so; this keeps their geometry in one place. */
class ChannelPairRow
{
public:
    enum class Half { none, left, right };

    /** The side of a tick box: three quarters of the row height (16.5 pixels at 22), not
        rounded, so that the click areas end where the boxes do. */
    static float getTickSize (int rowHeight) noexcept;

    /** Which tick box a click at x lands on, the right half beginning at rightX. */
    static Half hitTest (float x, float rightX, float tickSize) noexcept;

    struct Channel
    {
        const juce::String& name;
        bool ticked;
    };

    /** Paints the line: the left channel's box at x 4, the right one's (when there is one) at
        rightX, each name after its box. */
    static void paint (juce::Graphics& g, juce::Component& list, int width, int height, int rightX, float tickSize,
                       juce::Colour textColour, const Channel& left, const Channel* right);
};

} // namespace vux
