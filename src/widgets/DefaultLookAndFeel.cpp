#include "widgets/DefaultLookAndFeel.h"

#include "widgets/VuxRackWidget.h"

namespace vux
{

namespace
{
juce::Image drawButtonPicture (juce::Colour face, bool lit)
{
    constexpr int width = 40, height = 60;
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);

    const auto area = juce::Rectangle<float> (2.0f, 2.0f, width - 4.0f, height - 4.0f);
    g.setColour (lit ? face : face.darker (0.8f));
    g.fillRoundedRectangle (area, 6.0f);
    g.setColour (lit ? face.brighter (0.6f) : juce::Colours::grey);
    g.drawRoundedRectangle (area, 6.0f, 2.0f);
    return image;
}
} // namespace

DefaultLookAndFeel::DefaultLookAndFeel()
{
    const juce::Colour faces[] { juce::Colours::steelblue, juce::Colours::steelblue, juce::Colours::whitesmoke,
                                 juce::Colours::forestgreen, juce::Colours::orange, juce::Colours::yellow,
                                 juce::Colours::dodgerblue, juce::Colours::red, juce::Colours::limegreen };

    for (auto face : faces)
        buttonImagePairs.add ({ drawButtonPicture (face, true), drawButtonPicture (face, false) });

    handwritingFont = juce::Font (18.0f, juce::Font::italic);
}

DefaultLookAndFeel::~DefaultLookAndFeel() = default;

void DefaultLookAndFeel::drawWidgetBackground (juce::Graphics& g, VuxRackWidget& widget)
{
    const auto area = widget.getLocalBounds().toFloat();

    if (widget.isColourSpecified (widgetFillColourId))
    {
        g.setColour (widget.findColour (widgetFillColourId));
        g.fillRect (area);
    }
    else if (widget.isBackPlateVisible() && widget.getBackPlate() > 0)
    {
        g.setColour (juce::Colours::white.withAlpha (0.08f));
        g.fillRoundedRectangle (area.reduced (1.0f), 4.0f);
    }
}

} // namespace vux
