// The program's icon for the desktop: the mark of the front view's watermark (a rack with a
// "V" of two faders) on a dark rounded tile, at every size of the icon theme. These files are
// installed with the program, not built into it.
#include "AssetGenerator.h"

namespace vux::assets
{
namespace
{
constexpr int iconSizes[] = { 16, 22, 24, 32, 48, 64, 128, 256, 512 };

/** Drawn on a 100 x 100 grid; the smallest sizes leave out the screw holes and fader caps,
    which would only blur into the frame. */
void drawIcon (juce::Graphics& g, int size)
{
    const auto scale = (float) size / 100.0f;
    g.addTransform (juce::AffineTransform::scale (scale));
    const auto detailed = size >= 32;

    g.setColour (juce::Colour (0xff303030));
    g.fillRoundedRectangle (2.0f, 2.0f, 96.0f, 96.0f, 18.0f);

    const auto ink = juce::Colour (0xffe8e8e8);
    g.setColour (ink);

    const juce::Rectangle<float> rack (14.0f, 18.0f, 72.0f, 64.0f);
    g.drawRoundedRectangle (rack, 7.0f, detailed ? 5.0f : 8.0f);

    if (detailed)
        for (int i = 0; i < 3; ++i)
        {
            const auto y = rack.getY() + 12.0f + (float) i * 17.0f;
            g.fillEllipse (rack.getX() + 6.0f, y, 6.0f, 6.0f);
            g.fillEllipse (rack.getRight() - 12.0f, y, 6.0f, 6.0f);
        }

    juce::Path v;
    v.startNewSubPath (34.0f, 28.0f);
    v.lineTo (50.0f, 72.0f);
    v.lineTo (66.0f, 28.0f);
    g.strokePath (v, juce::PathStrokeType (detailed ? 7.0f : 11.0f, juce::PathStrokeType::curved,
                                           juce::PathStrokeType::rounded));

    if (detailed)
    {
        g.setColour (juce::Colour (0xffe0a030));
        g.fillRoundedRectangle (32.0f, 38.0f, 13.0f, 7.0f, 2.0f);
        g.fillRoundedRectangle (55.0f, 50.0f, 13.0f, 7.0f, 2.0f);
    }
}
} // namespace

void addDesktopIcons (std::vector<Asset>& files)
{
    for (const auto size : iconSizes)
    {
        const auto folder = juce::String (size) + "x" + juce::String (size);
        files.push_back ({ "icons/hicolor/" + folder + "/apps/vuxstage.png",
                           [size] { return picture (size, size, [size] (juce::Graphics& g) { drawIcon (g, size); }); } });
    }
}

} // namespace vux::assets
