#pragma once

#include <juce_events/juce_events.h>

#include <map>

namespace vux
{

/** Publishes each top-level window's title as the window managers' own title property
    (_NET_WM_NAME), so that tools and panels that read only that (wmctrl, for one) find
    the program's windows by name. The class library writes the title only into the older
    WM_NAME property.

    A window it sees for the first time also gets the program's window class
    (setProgramWindowClass), for the windows that the program does not make itself.

    Looks at the windows on a short timer, the program's own and the class library's dialogs
    and alerts alike, and writes a title only when it changed. Does nothing without an X
    display. Message thread. */
class WindowTitlePublisher : private juce::Timer
{
public:
    WindowTitlePublisher();
    ~WindowTitlePublisher() override;

    /** Publishes the titles that changed since the last look; how many it wrote. */
    int publishChangedTitles();

    static constexpr int intervalMilliseconds = 200;

private:
    void timerCallback() override { publishChangedTitles(); }

    std::map<void*, juce::String> publishedTitles;   // by native window

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WindowTitlePublisher)
};

} // namespace vux
