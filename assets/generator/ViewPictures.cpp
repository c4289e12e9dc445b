// Pictures of the main views: the front view's watermark.
#include "AssetGenerator.h"

namespace vux::assets
{
namespace
{
/** The program's mark: a stylised rack with a "V" of two faders, and the name below. Drawn
    light on the front view's own background grey, so that only the mark shows through when
    the view paints it faintly. */
juce::Image makeWatermark()
{
    constexpr int w = 480, h = 240;
    juce::Image image (juce::Image::RGB, w, h, true);
    juce::Graphics g (image);
    g.fillAll (juce::Colour (0xff303030));

    const auto ink = juce::Colour (0xffe8e8e8);
    g.setColour (ink);

    // The rack: a rounded frame with two rails of screw holes.
    const juce::Rectangle<float> rack (150.0f, 20.0f, 180.0f, 130.0f);
    g.drawRoundedRectangle (rack, 10.0f, 6.0f);

    for (int i = 0; i < 3; ++i)
    {
        const auto y = rack.getY() + 28.0f + (float) i * 37.0f;
        g.fillEllipse (rack.getX() + 12.0f, y, 9.0f, 9.0f);
        g.fillEllipse (rack.getRight() - 21.0f, y, 9.0f, 9.0f);
    }

    // The "V": two fader slots meeting at the bottom, with their caps.
    juce::Path v;
    v.startNewSubPath (195.0f, 40.0f);
    v.lineTo (240.0f, 132.0f);
    v.lineTo (285.0f, 40.0f);
    g.strokePath (v, juce::PathStrokeType (10.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    g.fillRoundedRectangle (201.0f, 62.0f, 22.0f, 12.0f, 3.0f);
    g.fillRoundedRectangle (257.0f, 88.0f, 22.0f, 12.0f, 3.0f);

    g.setFont (juce::Font (getHandwritingTypeface()).withHeight (56.0f));
    g.drawText ("VUXSTAGE", juce::Rectangle<int> (0, 160, w, 70), juce::Justification::centred);
    return image;
}
} // namespace

void addViewAssets (std::vector<Asset>& assets)
{
    assets.push_back ({ "watermark.jpg", [] { return encodeJpeg (makeWatermark(), 0.8f); } });
}

} // namespace vux::assets
