#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace vux::test
{

/** The shown top-level windows of the display (DISPLAY), from the top of the stack down, as
    the decimal window ids xdotool prints. Empty without a display. */
juce::StringArray shownWindowsFromTheTop();

/** Stands in for a window manager's close button: sends a window the WM_DELETE_WINDOW
    message of the window-manager protocols. Like a window manager it names those protocols
    on the display before any program starts and stays connected: a bare X server forgets
    the names whenever its last client leaves, and a program that started without them
    cannot tell the message. */
class CloseButton
{
public:
    CloseButton();
    ~CloseButton();

    /** False without a display. */
    bool press (const juce::String& windowId) const;

private:
    struct Connection;
    std::unique_ptr<Connection> connection;

    JUCE_DECLARE_NON_COPYABLE (CloseButton)
};

} // namespace vux::test
