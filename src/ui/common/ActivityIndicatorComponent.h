#pragma once

#include "app/ActivityLight.h"

#include <atomic>

namespace vux
{

/** A small activity light that flashes when MIDI (or other traffic) passes.

    Any thread may call flash(), the audio and MIDI threads included: it only stores into
    atomics and, for the first request since the message thread last looked, wakes the
    message thread once through an event counter, so it never allocates, locks or waits, and
    nothing polls while no traffic passes. The message thread then lights the light;
    repeated flashes before that collapse into one. A plain flash stays lit for the blink period (150 ms) and then goes dark; a
    flash that arrives while the light is lit changes nothing, so a burst lights it once. A
    fading flash fades the light out over 450 ms and resets it after 500 ms.
*/
class ActivityIndicatorComponent : public ActivityLight,
                                   private juce::Timer
{
public:
    ActivityIndicatorComponent (juce::Colour onColour, juce::Colour offColour, juce::Colour outlineColour);
    ~ActivityIndicatorComponent() override;

    /** Asks for a flash that stays lit for 150 ms, or fades. Any thread. */
    void flash (bool fade = false) noexcept override;

    /** Lights the light for that long (message thread), as a flash does for 150 ms. */
    void flashFor (int milliseconds);

    /** Ends a flash at once: the light goes dark. Message thread. */
    void switchOff();

    /** The colour of the lit light. Message thread. */
    void setOnColour (juce::Colour colour)           { onColour = colour; repaint(); }
    juce::Colour getOnColour() const noexcept        { return onColour; }

    void setOutlineThickness (int thickness)         { outlineThickness = thickness; repaint(); }

    bool isLit() const noexcept                      { return lit; }

    void paint (juce::Graphics& g) override;

    static constexpr int defaultBlinkPeriod = 150;
    static constexpr int fadePeriod = 500;

private:
    class RequestCollector;

    void takeFlashRequest();
    void showFlash (bool fade);
    void holdFor (int milliseconds);
    void timerCallback() override;

    juce::Colour onColour;
    const juce::Colour offColour, outlineColour;
    int outlineThickness = 0;
    bool lit = false;
    double litUntil = 0.0;

    RequestCollector& collector;

    std::atomic<bool> flashRequested { false };
    std::atomic<bool> fadeRequested { false };
    std::atomic<int> blinkPeriod { defaultBlinkPeriod };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ActivityIndicatorComponent)
};

} // namespace vux
