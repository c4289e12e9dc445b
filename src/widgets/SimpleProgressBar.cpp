/*
 * Paints a progress bar as a darkened track, a filled part from the left and centred text on top.
 * The setters store a new value and request a repaint only when it differs, and painting derives
 * everything else from the stored values.
 */
#include "widgets/SimpleProgressBar.h"

#include <cmath>

namespace vux
{

SimpleProgressBar::SimpleProgressBar (juce::Colour complete, juce::Colour inProgress, juce::Colour textColourToUse)
    : completeColour (complete), progressColour (inProgress), textColour (textColourToUse)
{
    setOpaque (true);
}

SimpleProgressBar::~SimpleProgressBar() = default;

void SimpleProgressBar::setText (const juce::String& newText)
{
    if (newText == text)
        return;

    text = newText;
    repaint();
}

void SimpleProgressBar::setProgress (double newProgress)
{
    if (newProgress == progress)
        return;

    progress = newProgress;
    repaint();
}

void SimpleProgressBar::paint (juce::Graphics& g)
{
    const auto w = getWidth(), h = getHeight();
    // Progress above 0.9999 counts as complete, so a sum of steps ending just short of 1 still
    // gets there.
    const auto colour = progress <= 0.9999 ? progressColour : completeColour;

    g.setColour (colour.darker (0.4f).darker (0.4f));
    g.fillRect (0, 0, w, h);
    g.setColour (colour);
    const auto done = std::isfinite (progress) ? juce::jlimit (0.0, 1.0, progress) : 0.0;
    g.fillRect (0, 0, (int) (w * done), h);

    g.setColour (textColour);
    g.setFont ((float) h * 0.6f);
    g.drawText (text, 0, 0, w, h, juce::Justification::centred, false);
}

} // namespace vux
