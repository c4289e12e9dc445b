#include "ui/common/ActivityIndicatorComponent.h"

#include "platform/MessageThreadWakeup.h"

#include <cmath>

namespace vux
{

/** Picks up the flash requests of every light on the message thread, woken by the first
    request since it last looked. A flash posted as a message would lock the message queue and
    may allocate, which the audio thread must not. */
class ActivityIndicatorComponent::RequestCollector
{
public:
    static RequestCollector& get()
    {
        // Never destroyed: the program's own lights live until the process ends.
        static auto* const collector = new RequestCollector();
        return *collector;
    }

    void add (ActivityIndicatorComponent& light)     { lights.add (&light); }
    void remove (ActivityIndicatorComponent& light)  { lights.removeFirstMatchingValue (&light); }

    /** Any thread. */
    void wake() noexcept                             { wakeup.wake(); }

private:
    RequestCollector() = default;

    void collect()
    {
        for (int i = lights.size(); --i >= 0;)
            if (auto* light = lights[i])
                light->takeFlashRequest();
    }

    juce::Array<ActivityIndicatorComponent*> lights;
    MessageThreadWakeup wakeup { [this] { collect(); } };
};

ActivityIndicatorComponent::ActivityIndicatorComponent (juce::Colour on, juce::Colour off, juce::Colour outline)
    : onColour (on), offColour (off), outlineColour (outline), collector (RequestCollector::get())
{
    setOpaque (true);
    setInterceptsMouseClicks (false, true);
    collector.add (*this);
}

ActivityIndicatorComponent::~ActivityIndicatorComponent()
{
    collector.remove (*this);
    juce::Desktop::getInstance().getAnimator().cancelAnimation (this, false);
}

void ActivityIndicatorComponent::flash (bool fade) noexcept
{
    fadeRequested.store (fade, std::memory_order_relaxed);
    blinkPeriod.store (defaultBlinkPeriod, std::memory_order_relaxed);

    // One wake-up until the message thread has taken the request: a burst costs one.
    if (! flashRequested.exchange (true, std::memory_order_acq_rel))
        collector.wake();
}

void ActivityIndicatorComponent::flashFor (int milliseconds)
{
    juce::Desktop::getInstance().getAnimator().cancelAnimation (this, false);
    setAlpha (1.0f);
    lit = true;
    repaint();
    holdFor (milliseconds);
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
        holdFor (blinkPeriod.load());
        return;
    }

    auto& animator = juce::Desktop::getInstance().getAnimator();
    animator.cancelAnimation (this, false);
    setAlpha (1.0f);
    animator.animateComponent (this, getBounds(), 0.0f, fadePeriod - 50, false, 1.0, 1.0);
    holdFor (fadePeriod);
}

void ActivityIndicatorComponent::holdFor (int milliseconds)
{
    litUntil = juce::Time::getMillisecondCounterHiRes() + milliseconds;
    startTimer (juce::jmax (1, milliseconds));
}

void ActivityIndicatorComponent::timerCallback()
{
    // The class library's timer thread may fire a timer started while it slept early by up
    // to the time it had slept; a light that goes out early looks like a missed message.
    const auto left = litUntil - juce::Time::getMillisecondCounterHiRes();

    if (left >= 1.0)
    {
        startTimer ((int) std::ceil (left));
        return;
    }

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
