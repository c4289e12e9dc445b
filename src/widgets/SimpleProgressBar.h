#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vux
{

/** A flat bar with a centred text, in one colour while in progress and another once done. */
class SimpleProgressBar : public juce::Component,
                          public juce::SettableTooltipClient
{
public:
    SimpleProgressBar (juce::Colour completeColour, juce::Colour progressColour, juce::Colour textColour);
    ~SimpleProgressBar() override;

    /** Repaints only when the text changes. */
    void setText (const juce::String& newText);

    /** The fraction done, 0..1; repaints only when it changes. */
    void setProgress (double newProgress);

    const juce::String& getText() const noexcept { return text; }
    double getProgress() const noexcept          { return progress; }

    void paint (juce::Graphics& g) override;

private:
    double progress = 0.0;
    juce::String text;
    const juce::Colour completeColour, progressColour, textColour;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SimpleProgressBar)
};

} // namespace vux
