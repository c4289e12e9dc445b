#pragma once

#include "app/BasicTimer.h"
#include "ui/blocks/InternalPluginEditor.h"

#include <memory>

namespace vux
{

class GainControlAudioProcessor;
class VuxRackKnob;
class VuxRackMeter;
class VuxRackSlider;

/** The gain block's editor: a gain slider, one meter per output, a balance or pan knob for
    the stereo variants, and a mute button. */
class GainControlEditor : public InternalPluginEditor,
                          private juce::Button::Listener
{
public:
    explicit GainControlEditor (GainControlAudioProcessor& block);
    ~GainControlEditor() override;

    /** Shows a parameter's value on its control without sending it back. */
    void setParamWidgetValue (int index, float value);
    void parameterChanged (int index, float value) override { setParamWidgetValue (index, value); }

    /** Shows the output magnitudes now (the timer does it every 100 ms otherwise). */
    void updateMeters (double = 0.0);

    VuxRackSlider& getSlider() const noexcept   { return *slider; }
    VuxRackKnob& getKnob() const noexcept       { return *knob; }
    VuxRackMeter& getMeter (int index) const    { return index == 0 ? *meter1 : *meter2; }
    juce::TextButton& getMuteButton() noexcept  { return btnMute; }

    void resized() override;
    void visibilityChanged() override;

private:
    void buttonClicked (juce::Button*) override;

    GainControlAudioProcessor& gainBlock;
    std::unique_ptr<VuxRackMeter> meter1, meter2;
    std::unique_ptr<VuxRackSlider> slider;
    std::unique_ptr<VuxRackKnob> knob;
    juce::TextButton btnMute { "btnMute" };
    BasicTimer<GainControlEditor> meterTimer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GainControlEditor)
};

} // namespace vux
