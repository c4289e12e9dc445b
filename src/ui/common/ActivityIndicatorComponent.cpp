#include "ui/common/ActivityIndicatorComponent.h"

namespace vux
{

/** Picks up the flash requests of every light on the message thread. A flash posted as a
    message would lock the message queue and may allocate, which the audio thread must not. */
class ActivityIndicatorComponent::RequestPoller : private juce::Timer
{
public:
    static void add (ActivityIndicatorComponent& light)
    {
        auto& poller = get();
        poller.lights.add (&light);
        poller.startTimer (pollIntervalMs);
    }

    static void remove (ActivityIndicatorComponent& light)
    {
        auto& poller = get();
        poller.lights.removeFirstMatchingValue (&light);

        if (poller.lights.isEmpty())
            poller.stopTimer();
    }

private:
    static RequestPoller& get()
    {
        // Never destroyed: the program's own lights live until the process ends.
        static auto* const poller = new RequestPoller();
        return *poller;
    }

    void timerCallback() override
    {
        for (int i = lights.size(); --i >= 0;)
            if (auto* light = lights[i])
                light->takeFlashRequest();
    }

    juce::Array<ActivityIndicatorComponent*> lights;
};

ActivityIndicatorComponent::ActivityIndicatorComponent (juce::Colour on, juce::Colour off, juce::Colour outline)
    : onColour (on), offColour (off), outlineColour (outline)
{
    setOpaque (true);
    setInterceptsMouseClicks (false, true);
    RequestPoller::add (*this);
}

ActivityIndicatorComponent::~ActivityIndicatorComponent()
{
    RequestPoller::remove (*this);
    juce::Desktop::getInstance().getAnimator().cancelAnimation (this, false);
}

void ActivityIndicatorComponent::flash (bool fade) noexcept
{
    fadeRequested.store (fade, std::memory_order_relaxed);
    blinkPeriod.store (defaultBlinkPeriod, std::memory_order_relaxed);
    flashRequested.store (true, std::memory_order_release);
}

void ActivityIndicatorComponent::flashFor (int milliseconds)
{
    juce::Desktop::getInstance().getAnimator().cancelAnimation (this, false);
    setAlpha (1.0f);
    lit = true;
    repaint();
    startTimer (juce::jmax (1, milliseconds));
}

void ActivityIndicatorComponent::switchOff()
{
    stopTimer();
    lit = false;
    setAlpha (1.0f);
    repaint();
}

void ActivityIndicatorComponent::takeFlashRequest()
{
    if (flashRequested.exchange (false, std::memory_order_acquire))
        showFlash (fadeRequested.exchange (false, std::memory_order_relaxed));
}

void ActivityIndicatorComponent::showFlash (bool fade)
{
    // The running timer switches a lit light off; until then more traffic changes nothing.
    if (lit && ! fade)
        return;

    lit = true;

    if (! fade)
    {
        repaint();
        startTimer (blinkPeriod.load());
        return;
    }

    auto& animator = juce::Desktop::getInstance().getAnimator();
    animator.cancelAnimation (this, false);
    setAlpha (1.0f);
    animator.animateComponent (this, getBounds(), 0.0f, fadePeriod - 50, false, 1.0, 1.0);
    startTimer (fadePeriod);
}

void ActivityIndicatorComponent::timerCallback()
{
    stopTimer();
    lit = ! lit;
    setAlpha (1.0f);
    repaint();
}

void ActivityIndicatorComponent::paint (juce::Graphics& g)
{
    g.fillAll (lit ? onColour : offColour);

    if (outlineThickness >= 1)
    {
        g.setColour (outlineColour);
        g.drawRect (getLocalBounds(), outlineThickness);
    }
}

} // namespace vux
