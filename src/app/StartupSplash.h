#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vux
{

/** The splash screen as the services and the windows see it while the program starts; the
    application's room makes the real one. It deletes itself once asked to (removeAfter), so
    whoever keeps it watches getComponent() with a SafePointer. Message thread.
*/
class StartupSplash
{
public:
    virtual ~StartupSplash() = default;

    /** Sets the status line and the progress (0..1); the bar shows only below 1. */
    virtual void setStatus (const juce::String& text, double progress) = 0;

    /** Deletes the splash that many seconds from now. */
    virtual void removeAfter (double seconds) = 0;

    /** Keeps the splash above that window, which was just shown, until the splash goes. */
    virtual void keepAbove (juce::Component& window) = 0;

    /** The splash's own window. */
    virtual juce::Component& getComponent() noexcept = 0;
};

} // namespace vux
