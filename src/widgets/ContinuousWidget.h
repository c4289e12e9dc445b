#pragma once

#include "widgets/VuxRackWidget.h"

namespace vux
{

/** What the knob and the slider share: one inner slider control, running from 0 to 100,
    that takes the mouse outside edit mode and keeps the value (the widget value is the
    inner value divided by 100). */
class ContinuousWidget : public VuxRackWidget,
                         private juce::Slider::Listener
{
public:
    ~ContinuousWidget() override;

    void setValue (bool displayOnly, float value) override;
    void setTooltip (const juce::String& text) override;
    void resized() override;

    void forwardMouseDrag (const juce::MouseEvent&) override;
    void forwardMouseDown (const juce::MouseEvent&) override;
    void forwardMouseUp (const juce::MouseEvent&) override;
    void forwardMouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;

    /** The inner control, for owners that set its double-click value and the like. */
    juce::Slider& getSlider() noexcept              { return slider; }

protected:
    ContinuousWidget (RackSpace* rackSpace, int type, int style, juce::Slider::SliderStyle sliderStyle);

private:
    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;
    juce::AudioProcessorParameter* findDirectParameter() const;

    juce::Slider slider;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ContinuousWidget)
};

} // namespace vux
