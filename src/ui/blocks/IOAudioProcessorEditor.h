#pragma once

#include "app/BasicTimer.h"
#include "ui/blocks/InternalPluginEditor.h"

namespace vux
{

class IOAudioProcessor;
class VuxRackMeter;
class VuxRackSlider;

/** The editor of a rackspace's audio input or output block: one gain slider and one level
    meter per channel, side by side. */
class IOAudioProcessorEditor : public InternalPluginEditor
{
public:
    explicit IOAudioProcessorEditor (IOAudioProcessor& block);
    ~IOAudioProcessorEditor() override;

    int getNumSliders() const noexcept           { return sliders.size(); }
    VuxRackSlider* getSlider (int channel) const { return sliders[channel]; }
    VuxRackMeter* getMeter (int channel) const   { return meters[channel]; }

    /** Shows a channel's gain parameter value without sending it back. */
    void setGainValue (int channel, float value);

    /** Parameter 1 + n is channel n's gain; the editor shows only those. */
    void parameterChanged (int index, float value) override;

    /** Shows the channels' levels now (the timer does it every 100 ms otherwise). */
    void updateMeters (double = 0.0);

    void resized() override;
    void visibilityChanged() override;

private:
    IOAudioProcessor& ioBlock;
    int meterWidth = 13, sliderWidth = 24;
    static constexpr int gap = 0;
    juce::OwnedArray<VuxRackMeter> meters;
    juce::OwnedArray<VuxRackSlider> sliders;
    BasicTimer<IOAudioProcessorEditor> meterTimer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IOAudioProcessorEditor)
};

} // namespace vux
