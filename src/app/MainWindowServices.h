#pragma once

#include <juce_graphics/juce_graphics.h>

namespace vux
{

/** What the services that everything uses ask of the main window, which sits above them.
    The main window registers itself with Globals::setMainWindow() while it exists; the
    callers do nothing while none is registered. Message thread. */
class MainWindowServices
{
public:
    virtual ~MainWindowServices() = default;

    /** Shows the master gain, in decibels rounded to 0.1 and not below -100. */
    virtual void showMasterVolume (float decibels) = 0;

    /** Queues a short status message on the main panel. */
    virtual void showStatusMessage (const juce::String& text) = 0;

    /** Rebuilds the main panel's channel strips for the current channel counts. */
    virtual void refreshChannelStrips() = 0;

    /** Shows the front panel, then the setlist view; a program 0 or above then selects the
        song part it names. */
    virtual void showSetlistView (int program) = 0;

    /** The menus list something else now: rebuild the menu bar. */
    virtual void menuItemsChanged() = 0;

    /** Where the menu bar is on the screen, which other windows keep clear of; empty while
        the window or its menu bar is not shown. */
    virtual juce::Rectangle<int> getMenuBarScreenArea() const = 0;

    /** The size of the wiring diagram view, where node positions are proportions of;
        empty while there is no such view. */
    virtual juce::Rectangle<int> getDiagramViewArea() const = 0;
};

} // namespace vux
