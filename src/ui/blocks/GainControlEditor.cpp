/*
 * Connects a gain block to a slider, a knob, a mute button and one or two meters. The slider and
 * knob are bound to the block by parameter index, and the mute button writes its parameter in the
 * click handler. Values from the block come in through setParamWidgetValue, while the meters are
 * polled every 100 ms as long as the editor is visible. The mono variant keeps the second meter
 * and the knob hidden but still owns them.
 */
#include "ui/blocks/GainControlEditor.h"

#include "internal/audio/GainControlAudioProcessor.h"
#include "internal/audio/GainLaw.h"
#include "ui/blocks/BlockWidgetStyles.h"
#include "widgets/VuxRackKnob.h"
#include "widgets/VuxRackMeter.h"
#include "widgets/VuxRackSlider.h"

namespace vux
{

namespace
{
constexpr int meterWidth = 20, sliderWidth = 60, buttonHeight = 20;
} // namespace

GainControlEditor::GainControlEditor (GainControlAudioProcessor& block)
    : InternalPluginEditor (block),
      gainBlock (block),
      meter1 (std::make_unique<VuxRackMeter> (nullptr, 0)),
      meter2 (std::make_unique<VuxRackMeter> (nullptr, 0)),
      slider (std::make_unique<VuxRackSlider> (nullptr, BlockWidgetStyles::verticalSlider)),
      knob (std::make_unique<VuxRackKnob> (nullptr, 0))
{
    const auto mono = block.getVariant() == GainControlAudioProcessor::mono;

    // The meters are bound to the block without a parameter; the editor's timer feeds them.
    for (auto* meter : { meter1.get(), meter2.get() })
        meter->setDirectProcessor (&block);

    meter1->setCaption ("L");
    meter2->setCaption ("R");

    slider->setDirectProcessor (&block);
    slider->setParamIndex (GainControlAudioProcessor::gainParameter);
    slider->setCaption ("[value]");
    // A double click returns to unity gain: the gain law's parameter for 1.0 is scaled to the
    // slider's 0 to 100 range. The knob's 50 below is the middle of the same scale.
    slider->getSlider().setDoubleClickReturnValue (true, 100.0 * GainLaw::gainToParameter (1.0f));

    knob->setDirectProcessor (&block);
    knob->setParamIndex (GainControlAudioProcessor::balanceParameter);
    knob->setCaption (block.getVariant() == GainControlAudioProcessor::stereo ? "Balance" : "Pan");
    knob->getSlider().setDoubleClickReturnValue (true, 50.0);

    btnMute.setButtonText ("Mute");
    btnMute.setRadioGroupId (1);
    btnMute.setToggleState (block.getParameterValue (GainControlAudioProcessor::mutedParameter) > 0.5f,
                            juce::dontSendNotification);
    btnMute.addListener (this);

    addAndMakeVisible (*slider);
    addAndMakeVisible (*meter1);
    // Added hidden, and shown below for the variants that are not mono. Both objects exist in
    // either case, so the accessors can dereference them.
    addChildComponent (*meter2);
    addChildComponent (*knob);
    addAndMakeVisible (btnMute);

    if (mono)
    {
        meter1->setCaptionVisible (false);
        setSize (130, 280);
    }
    else
    {
        meter2->setVisible (true);
        knob->setVisible (true);
        setSize (150, 280);
    }
}

GainControlEditor::~GainControlEditor()
{
    // The timer reads the meters and the block can post values to the controls, so both sources
    // stop before the widgets are destroyed.
    meterTimer.stop();
    detachFromBlock();
    btnMute.removeListener (this);
    knob.reset();
    slider.reset();
    meter2.reset();
    meter1.reset();
}

void GainControlEditor::setParamWidgetValue (int index, float value)
{
    const auto mono = gainBlock.getVariant() == GainControlAudioProcessor::mono;

    // In the mono variant the balance index also drives the mute button, so no value for it
    // reaches the hidden knob.
    if (index == GainControlAudioProcessor::gainParameter)
        slider->setValue (true, value);
    else if (index == GainControlAudioProcessor::mutedParameter || (mono && index == GainControlAudioProcessor::balanceParameter))
        btnMute.setToggleState (value > 0.5f, juce::dontSendNotification);
    else if (index == GainControlAudioProcessor::balanceParameter)
        knob->setValue (true, value);
}

void GainControlEditor::updateMeters (double)
{
    meter1->setValue (true, gainBlock.getParameterValue (GainControlAudioProcessor::magnitude1Parameter));

    if (gainBlock.getVariant() != GainControlAudioProcessor::mono)
        meter2->setValue (true, gainBlock.getParameterValue (GainControlAudioProcessor::magnitude2Parameter));
}

void GainControlEditor::resized()
{
    // At the default height of 280 the inner height is 260 and the bars are 245 high. The stereo
    // meters then get 159 and the knob is a square of 98.
    const auto innerHeight = getHeight() - buttonHeight;
    const auto barHeight = innerHeight - 15;

    slider->setBounds (20, 5, sliderWidth, barHeight);

    if (gainBlock.getVariant() == GainControlAudioProcessor::mono)
    {
        meter1->setBounds (100, 5, meterWidth, barHeight);
    }
    else
    {
        meter1->setBounds (100, 5, meterWidth, (int) (0.65 * barHeight));
        meter2->setBounds (120, 5, meterWidth, (int) (0.65 * barHeight));
        const auto side = (int) (0.4 * barHeight);
        knob->setBounds (100, (int) (innerHeight - 10 - 0.4 * barHeight), side, side);
        // Centres the knob on x = 120, the edge where the two meters meet, and keeps the vertical
        // place set just before.
        knob->setCentrePosition (120, knob->getBounds().getCentreY());
    }

    const auto buttonWidth = juce::roundToInt (0.9 * getWidth());
    btnMute.setBounds (getWidth() / 2 - buttonWidth / 2, innerHeight - 5, buttonWidth, buttonHeight);
}

void GainControlEditor::visibilityChanged()
{
    if (isVisible())
        meterTimer.start (this, &GainControlEditor::updateMeters, 100);
    else
        meterTimer.stop();
}

void GainControlEditor::buttonClicked (juce::Button*)
{
    // The button is not set to toggle on a click, so it still shows the old state and the opposite
    // is written. The display changes when setParamWidgetValue receives the new value.
    gainBlock.setParameterValue (GainControlAudioProcessor::mutedParameter, btnMute.getToggleState() ? 0.0f : 1.0f);
}

} // namespace vux
