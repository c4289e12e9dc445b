/*
 * Hosts a captionless meter attached directly to the pitch detector block, and ties a timer to the
 * panel's visibility.
 */
#include "ui/blocks/PitchDetectorEditor.h"

#include "internal/audio/PitchDetectorAudioProcessor.h"
#include "widgets/VuxRackMeter.h"

namespace vux
{

PitchDetectorEditor::PitchDetectorEditor (PitchDetectorAudioProcessor& block)
    : InternalPluginEditor (block),
      meter (std::make_unique<VuxRackMeter> (nullptr, 0))
{
    meter->setDirectProcessor (&block);
    meter->setCaptionVisible (false);
    addAndMakeVisible (*meter);
    setSize (100, 150);
}

PitchDetectorEditor::~PitchDetectorEditor()
{
    // The timer holds a pointer to this editor, so it stops before anything is taken apart; the
    // meter goes after the block has been detached.
    timer.stop();
    detachFromBlock();
    meter.reset();
}

void PitchDetectorEditor::resized()
{
    meter->setBounds (90, 5, 20, getHeight() - 10);
}

void PitchDetectorEditor::visibilityChanged()
{
    if (isVisible())
        timer.start (this, &PitchDetectorEditor::tick, 100);
    else
        timer.stop();
}

} // namespace vux
