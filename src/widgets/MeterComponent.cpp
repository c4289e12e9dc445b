/*
 * Shows a level as the lit part of a bar picture prepared in advance. Setting a level clamps and
 * curves it, then asks for a repaint if the result differs; painting fills the background and
 * copies the matching slice of the picture. The picture comes only from createImages, so until
 * that has run just the background appears.
 */
#include "widgets/MeterComponent.h"

#include <cmath>

namespace vux
{

MeterComponent::MeterComponent (int kindToUse, int numSegments, juce::Colour high, juce::Colour background, float midPointToUse)
    : kind (kindToUse), segments (numSegments), midPoint (midPointToUse), highColour (high), backgroundColour (background)
{
    setOpaque (true);
}

MeterComponent::~MeterComponent() = default;

void MeterComponent::setLevel (float value)
{
    // A NaN would pass through the clamp and compare unequal to the stored level, so it would be
    // kept and cause a repaint on every call.
    if (std::isnan (value))
        return;

    // After the clamp the curve lifts low levels: 0.5 becomes exp(ln 0.5 / 2.718), about 0.775,
    // which lights 154 rows of a bar 200 high.
    value = juce::jlimit (-1.0f, 1.0f, value);

    // log() of a negative level would be not-a-number: a negative level shows nothing.
    if (value < 0.0f)
        value = 0.0f;
    else if (value != 0.0f && curve != 1.0f)
        value = std::exp (std::log (value) / curve);

    if (value != level)
    {
        level = value;
        repaint();
    }
}

void MeterComponent::createImages()
{
    const auto w = getWidth() < 1 ? 10 : getWidth();
    const auto h = getHeight() < 1 ? 10 : getHeight();

    barImage = juce::Image (juce::Image::ARGB, w, h, false);
    juce::Graphics g (barImage);

    if (kind == vertical)
    {
        // With a height of 100 and the default mid point, low is 28 and mid is 88: rows 72 to 99
        // are low, 12 to 71 the gradient and 0 to 11 high.
        const auto low = juce::roundToInt ((float) h * lowPartEnd);
        const auto mid = juce::roundToInt ((float) h * midPoint);

        g.setColour (lowColour);
        g.fillRect (0, h - low, w, low);
        g.setGradientFill (juce::ColourGradient (lowColour, 0.0f, (float) (h - low), midColour, 0.0f, (float) (h - mid), false));
        g.fillRect (0, h - mid, w, mid - low);
        g.setColour (highColour);
        g.fillRect (0, 0, w, h - mid);

        if (segments > 0 && 2 * segments < h)
        {
            g.setColour (backgroundColour);
            g.fillRect (0, 0, separatorThickness, h);
            g.fillRect (w - separatorThickness, 0, separatorThickness, h);

            for (int i = 0; i <= segments; ++i)
                g.fillRect (0, (h / segments) * i, w, separatorThickness);
        }
    }
    else
    {
        const auto low = juce::roundToInt ((float) w * lowPartEnd);
        const auto mid = juce::roundToInt ((float) w * midPoint);

        g.setColour (lowColour);
        g.fillRect (0, 0, low, h);
        g.setGradientFill (juce::ColourGradient (lowColour, (float) low, 0.0f, midColour, (float) mid, 0.0f, false));
        g.fillRect (low, 0, mid - low, h);
        g.setColour (highColour);
        g.fillRect (mid, 0, w - mid, h);

        if (segments > 0 && 2 * segments < w)
        {
            g.setColour (backgroundColour);
            g.fillRect (0, 0, w, separatorThickness);
            g.fillRect (0, h - separatorThickness, w, separatorThickness);

            for (int i = 0; i <= segments; ++i)
                g.fillRect ((w / segments) * i, 0, separatorThickness, h);
        }
    }
}

void MeterComponent::paint (juce::Graphics& g)
{
    g.fillAll (backgroundColour);

    if (! barImage.isValid())
        return;

    g.setOpacity (1.0f);
    const auto w = getWidth(), h = getHeight();

    if (kind == vertical)
    {
        // The picture may still have the size from before a resize, so the lit length is held
        // within both heights. The slice is taken from the picture's bottom end, which keeps the
        // low colours at the foot.
        const auto lit = juce::jlimit (0, juce::jmin (h, barImage.getHeight()), (int) (level * (float) h));
        g.drawImage (barImage, 0, h - lit, w, lit, 0, barImage.getHeight() - lit, barImage.getWidth(), lit);
    }
    else
    {
        const auto lit = juce::jlimit (0, juce::jmin (w, barImage.getWidth()), (int) (level * (float) w));
        g.drawImage (barImage, 0, 0, lit, h, 0, 0, lit, barImage.getHeight());
    }
}

} // namespace vux
