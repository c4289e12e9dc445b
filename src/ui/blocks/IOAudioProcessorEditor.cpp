/*
 * Builds a gain slider and a level meter for each channel of an input or output block. The channel
 * count is read once from the globals during construction and fixes both the number of controls
 * and the editor's width. Sliders write through their parameter binding and are updated by
 * parameterChanged, whereas the meters are fed by a timer that runs while the editor is visible.
 */
#include "ui/blocks/IOAudioProcessorEditor.h"

#include "app/Globals.h"
#include "internal/audio/GainLaw.h"
#include "internal/audio/IOAudioProcessor.h"
#include "ui/blocks/BlockWidgetStyles.h"
#include "widgets/VuxRackMeter.h"
#include "widgets/VuxRackSlider.h"

namespace vux
{

namespace
{
constexpr int meterIntervalMs = 100;
} // namespace

IOAudioProcessorEditor::IOAudioProcessorEditor (IOAudioProcessor& block)
    : InternalPluginEditor (block),
      ioBlock (block)
{
    auto& globals = block.getGlobals();
    const auto channels = block.isInputBlock() ? globals.getNumInputChannels() : globals.getNumOutputChannels();

    // Columns narrow in two steps: 37 pixels up to 16 channels, 29 from 17 to 32, and 17 from 33
    // on. So 32 channels need 928 pixels and 33 need 561.
    if (channels >= 17)
        sliderWidth = 16;

    if (channels >= 33)
        meterWidth = 1;

    // The 0 dB place on the sliders' 0..100 scale.
    const auto unityPosition = 100.0 * (block.isInputBlock() ? 1.0 / GainLaw::maxGain
                                                              : std::pow (1.0 / GainLaw::maxGain, GainLaw::exponent));

    for (int ch = 0; ch < channels; ++ch)
    {
        auto* slider = sliders.add (std::make_unique<VuxRackSlider> (nullptr, BlockWidgetStyles::verticalSlider));
        slider->setDirectProcessor (&block);
        // Channel 0 uses parameter 1; parameterChanged subtracts the same offset.
        slider->setParamIndex (ch + 1);
        slider->setCaption (juce::String (ch + 1));
        slider->getSlider().setDoubleClickReturnValue (true, unityPosition);
        addAndMakeVisible (slider);

        // Bound to the block without a parameter: laid out where the editor puts it, fed by
        // the editor's timer.
        auto* meter = meters.add (std::make_unique<VuxRackMeter> (nullptr, BlockWidgetStyles::verticalMeter));
        meter->setDirectProcessor (&block);
        meter->setCaptionVisible (false);
        addAndMakeVisible (meter);
    }

    setSize (channels * (sliderWidth + meterWidth + gap), 160);
}

IOAudioProcessorEditor::~IOAudioProcessorEditor()
{
    // Ends the polling and the block's calls before the widgets they touch are deleted.
    meterTimer.stop();
    detachFromBlock();
    meters.clear();
    sliders.clear();
}

void IOAudioProcessorEditor::setGainValue (int channel, float value)
{
    if (auto* slider = sliders[channel])
        slider->setValue (true, value);
}

void IOAudioProcessorEditor::updateMeters (double)
{
    for (int ch = 0; ch < meters.size(); ++ch)
        meters.getUnchecked (ch)->setValue (true, ioBlock.takeChannelPeak (ch, IOAudioProcessor::PeakReader::editor));
}

void IOAudioProcessorEditor::resized()
{
    const auto height = getHeight() - 10;
    int x = 5;

    for (int ch = 0; ch < sliders.size(); ++ch)
    {
        sliders.getUnchecked (ch)->setBounds (x, 5, sliderWidth, height);
        // The meter overlaps its slider by 4 pixels. At full width the first slider spans 5 to 29,
        // its meter 25 to 38, and the next slider starts at 42.
        meters.getUnchecked (ch)->setBounds (x + sliderWidth - 4, 5, meterWidth, height);
        x += sliderWidth + meterWidth + gap;
    }
}

void IOAudioProcessorEditor::visibilityChanged()
{
    if (isVisible())
        meterTimer.start (this, &IOAudioProcessorEditor::updateMeters, meterIntervalMs);
    else
        meterTimer.stop();
}

void IOAudioProcessorEditor::parameterChanged (int index, float value)
{
    // Index 0 becomes channel -1 and is dropped, as is an index beyond the last slider.
    if (const auto channel = index - 1; juce::isPositiveAndBelow (channel, getNumSliders()))
        setGainValue (channel, value);
}

} // namespace vux
