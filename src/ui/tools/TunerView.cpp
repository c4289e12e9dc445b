#include "ui/tools/TunerView.h"

namespace vux
{

JUCE_IMPLEMENT_SINGLETON (TunerView)

TunerView::TunerView()
{
    setName ("TunerView");
    setAlwaysOnTop (true);
}

TunerView::~TunerView()
{
    clearSingletonInstance();
}

void TunerView::setTunerActive (bool shouldBeActive)
{
    active = shouldBeActive;
    setVisible (active);

    if (active)
        toFront (false);
}

void TunerView::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black.withAlpha (0.92f));
    g.setColour (juce::Colours::whitesmoke);
    g.setFont (juce::Font (28.0f, juce::Font::bold));
    g.drawText ("Tuner", getLocalBounds(), juce::Justification::centred);
}

} // namespace vux
