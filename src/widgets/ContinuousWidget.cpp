/*
 * Joins a rack widget to one inner JUCE slider that holds the value on a 0 to 100 scale. Changes
 * from the program enter through setValue, changes by the user through the slider's listener
 * calls; both store the value, pass it to the parameter and refresh the caption, but setValue can
 * leave the parameter out. Mouse events are translated and handed to the slider.
 */
#include "widgets/ContinuousWidget.h"

namespace vux
{

ContinuousWidget::ContinuousWidget (RackSpace* owner, int widgetType, int widgetStyle, juce::Slider::SliderStyle sliderStyle)
    : VuxRackWidget (owner, widgetType, widgetStyle), slider (sliderStyle, juce::Slider::NoTextBox)
{
    slider.setRange (0.0, 100.0);
    addAndMakeVisible (slider);
    slider.addListener (this);

    invertible = true;
    setDisplayRange (2);
}

ContinuousWidget::~ContinuousWidget()
{
    slider.removeListener (this);
}

void ContinuousWidget::setValue (bool displayOnly, float value)
{
    // The slider clips to its range, so the stored value is read back from it: 1.5 becomes 150, is
    // held at 100 and stored as 1.0. Suppressing the notification keeps sliderValueChanged from
    // sending the value a second time.
    slider.setValue (100.0 * (double) value, juce::dontSendNotification);
    storeValue ((float) (slider.getValue() / 100.0));

    if (! displayOnly)
        sendValueToParameter (getValue());

    showValueInCaption();
}

void ContinuousWidget::sliderValueChanged (juce::Slider*)
{
    resetMIDIPickup();
    storeValue ((float) (slider.getValue() / 100.0));
    sendValueToParameter (getValue());
    showValueInCaption();
}

juce::AudioProcessorParameter* ContinuousWidget::findDirectParameter() const
{
    // Only the built-in editors' widgets, bound straight to a processor, make gestures.
    auto* target = isDirectlyBound() ? findProcessor() : nullptr;
    // JUCE's array yields nullptr for an index past its end, so callers need only test the result.
    return target != nullptr && getParamIndex() >= 0 ? target->getParameters()[getParamIndex()] : nullptr;
}

void ContinuousWidget::sliderDragStarted (juce::Slider*)
{
    if (auto* parameter = findDirectParameter())
        parameter->beginChangeGesture();
}

void ContinuousWidget::sliderDragEnded (juce::Slider*)
{
    if (auto* parameter = findDirectParameter())
        parameter->endChangeGesture();
}

void ContinuousWidget::setTooltip (const juce::String& text)
{
    slider.setTooltip (text);
}

void ContinuousWidget::resized()
{
    VuxRackWidget::resized();
    slider.setBounds (0, 0, getWidth(), getHeight() - getVisibleCaptionHeight());
}

void ContinuousWidget::forwardMouseDrag (const juce::MouseEvent& e)  { slider.mouseDrag (e.getEventRelativeTo (&slider)); }
void ContinuousWidget::forwardMouseDown (const juce::MouseEvent& e)  { slider.mouseDown (e.getEventRelativeTo (&slider)); }
void ContinuousWidget::forwardMouseUp (const juce::MouseEvent& e)    { slider.mouseUp (e.getEventRelativeTo (&slider)); }

void ContinuousWidget::forwardMouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    slider.mouseWheelMove (e.getEventRelativeTo (&slider), wheel);
}

} // namespace vux
