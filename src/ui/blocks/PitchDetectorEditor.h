#pragma once

#include "app/BasicTimer.h"
#include "ui/blocks/InternalPluginEditor.h"

#include <memory>

namespace vux
{

class PitchDetectorAudioProcessor;
class VuxRackMeter;

/** The pitch detector's editor: a small panel with a meter bound to nothing; the tuner
    view shows what the block detects. */
class PitchDetectorEditor : public InternalPluginEditor
{
public:
    explicit PitchDetectorEditor (PitchDetectorAudioProcessor& block);
    ~PitchDetectorEditor() override;

    VuxRackMeter& getMeter() const noexcept  { return *meter; }
    bool isTimerRunning() const noexcept     { return timer.isRunning(); }

    void resized() override;
    void visibilityChanged() override;

private:
    void tick (double) {}

    std::unique_ptr<VuxRackMeter> meter;
    BasicTimer<PitchDetectorEditor> timer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PitchDetectorEditor)
};

} // namespace vux
