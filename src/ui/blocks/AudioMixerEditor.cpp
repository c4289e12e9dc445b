/*
 * Lays out one strip per mixer channel and passes the block's state on to them. Parameter changes
 * arrive as one flat index that is split into strip and kind, while meter levels are polled by a
 * timer that runs only while the editor is visible. Strip size comes from the first strip.
 */
#include "ui/blocks/AudioMixerEditor.h"

#include "ui/blocks/AudioMixerChannelComponent.h"
#include "internal/audio/AudioMixerProcessor.h"

namespace vux
{

AudioMixerEditor::AudioMixerEditor (AudioMixerProcessor& block)
    : InternalPluginEditor (block),
      mixer (block)
{
    for (int channel = 1; channel <= block.getNumMixerChannels(); ++channel)
        addAndMakeVisible (strips.add (std::make_unique<AudioMixerChannelComponent> (block, channel)));

    if (auto* first = strips.getFirst())
        setSize (strips.size() * first->getWidth(), first->getHeight());
}

AudioMixerEditor::~AudioMixerEditor()
{
    // The timer's callback walks the strips and the block may still post changes to them, so both
    // are cut off before the strips go.
    meterTimer.stop();
    detachFromBlock();
    strips.clear();
}

void AudioMixerEditor::setParamWidgetValue (int parameterIndex, float value)
{
    // With 7 parameters per channel, index 16 is strip 2, kind 2. An index past the last strip
    // yields null and is ignored.
    if (auto* strip = strips[parameterIndex / AudioMixerProcessor::parametersPerChannel])
        strip->showParameter (parameterIndex % AudioMixerProcessor::parametersPerChannel, value);
}

void AudioMixerEditor::showChannelName (int channel)
{
    if (auto* strip = strips[channel])
        strip->showName (mixer.getChannelName (channel));
}

void AudioMixerEditor::refreshMeters (double)
{
    for (int i = 0; i < strips.size(); ++i)
    {
        const auto base = i * AudioMixerProcessor::parametersPerChannel;
        strips.getUnchecked (i)->showLevels (mixer.getParameterValue (base + AudioMixerProcessor::leftMeterParameter),
                                             mixer.getParameterValue (base + AudioMixerProcessor::rightMeterParameter));
    }
}

void AudioMixerEditor::resized()
{
    for (int i = 0; i < strips.size(); ++i)
    {
        auto* strip = strips.getUnchecked (i);
        strip->setTopLeftPosition (i * strips.getFirst()->getWidth(), 0);
    }
}

void AudioMixerEditor::visibilityChanged()
{
    if (isVisible())
        meterTimer.start (this, &AudioMixerEditor::refreshMeters, 100);
    else
        meterTimer.stop();
}

} // namespace vux
