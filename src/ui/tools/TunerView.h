#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vux
{

/** The tuner's view over the main panel. For now it only says whether the tuner is on; the
    pitch display comes later. One view for the program, made on first use and deleted at
    shut-down. Message thread. */
class TunerView : public juce::Component,
                  private juce::DeletedAtShutdown
{
public:
    ~TunerView() override;

    /** Shows or hides the view; the tuner listens only while it is active. */
    void setTunerActive (bool shouldBeActive);
    bool isTunerActive() const noexcept              { return active; }

    void paint (juce::Graphics& g) override;

    JUCE_DECLARE_SINGLETON_SINGLETHREADED_MINIMAL (TunerView)

private:
    TunerView();

    bool active = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TunerView)
};

} // namespace vux
