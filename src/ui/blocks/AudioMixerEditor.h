#pragma once

#include "app/BasicTimer.h"
#include "ui/blocks/InternalPluginEditor.h"

namespace vux
{

class AudioMixerChannelComponent;
class AudioMixerProcessor;

/** The audio mixer's editor: one channel strip per mixer channel, side by side. */
class AudioMixerEditor : public InternalPluginEditor
{
public:
    explicit AudioMixerEditor (AudioMixerProcessor& block);
    ~AudioMixerEditor() override;

    int getNumStrips() const noexcept                         { return strips.size(); }
    AudioMixerChannelComponent* getStrip (int index) const    { return strips[index]; }

    /** Shows a parameter change on its strip. Message thread (the block posts it). */
    void setParamWidgetValue (int parameterIndex, float value);
    void parameterChanged (int index, float value) override { setParamWidgetValue (index, value); }

    /** Shows the block's name of that channel (from 0) on its strip. Message thread. */
    void showChannelName (int channel);
    void channelNameChanged (int channel) override { showChannelName (channel); }

    /** Shows the block's levels on the strips' meters (the timer does it every 100 ms). */
    void refreshMeters (double = 0.0);

    bool isPollingMeters() const noexcept                     { return meterTimer.isRunning(); }

    void paint (juce::Graphics&) override {}
    void resized() override;
    void visibilityChanged() override;

private:
    AudioMixerProcessor& mixer;
    juce::OwnedArray<AudioMixerChannelComponent> strips;
    BasicTimer<AudioMixerEditor> meterTimer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioMixerEditor)
};

} // namespace vux
