/*
 * Draws two channels on one list line and tells which tick box a click hits, with the caller
 * passing the same rightX and tick size to both so that they agree.
 */
#include "ui/options/ChannelPairRow.h"

namespace vux
{

float ChannelPairRow::getTickSize (int rowHeight) noexcept
{
    return 0.75f * (float) rowHeight;
}

ChannelPairRow::Half ChannelPairRow::hitTest (float x, float rightX, float tickSize) noexcept
{
    // The margin before the box counts as well: at a tick size of 16.5, x below 20.5 is left.
    if (x < 4.0f + tickSize)
        return Half::left;

    if (x > rightX && x <= rightX + tickSize)
        return Half::right;

    return Half::none;
}

void ChannelPairRow::paint (juce::Graphics& g, juce::Component& list, int width, int height, int rightX, float tickSize,
                            juce::Colour textColour, const Channel& left, const Channel* right)
{
    auto& look = list.getLookAndFeel();
    const auto tickY = ((float) height - tickSize) / 2.0f;
    g.setFont ((float) height * 0.6f);

    const auto draw = [&] (const Channel& channel, float boxX, int textX, int textWidth)
    {
        look.drawTickBox (g, list, boxX, tickY, tickSize, tickSize, channel.ticked, true, true, false);
        g.setColour (textColour);
        g.drawText (channel.name, textX, 0, textWidth, height, juce::Justification::centredLeft, true);
    };

    // The name stops at the middle: at width 200 it starts at 24 and is 75 wide.
    draw (left, 4.0f, (int) (tickSize + 8.0f), (int) ((float) (width / 2) - tickSize - 8.0f));

    if (right != nullptr)
        draw (*right, (float) rightX, (int) ((float) rightX + tickSize + 4.0f), (int) ((float) (width - rightX) - tickSize - 4.0f));
}

} // namespace vux
