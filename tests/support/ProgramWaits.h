#pragma once

#include "support/AppProcess.h"

#include <juce_graphics/juce_graphics.h>

#include <functional>

namespace vux::test
{

class OscDump;

/** The waits of the whole-program tests. Each waits for something a user (or a control
    surface, or the audio server) could see, never for time to pass; each gives up after a
    generous time, records a failure that says what did not happen and what there was
    instead, and returns what it waited for (an empty id or false after a failure). */

/** The time a wait allows by default: far beyond what a loaded 2-core machine needs. */
constexpr int generousWait = 60000;

/** Which window: its title (an extended regular expression, as xdotool takes it), the
    process that shows it (any when none), and the width it has at least (the main window
    rather than the splash screen beside it). */
struct WindowQuery
{
    juce::String titlePattern;
    const AppProcess* of = nullptr;
    int minimumWidth = 0;

    juce::String describe() const;
};

/** The first shown window that answers the query now; empty when none does. */
juce::String findWindowNow (const WindowQuery& query);

/** Waits until a window that answers the query shows. */
juce::String waitForWindow (const WindowQuery& query, int timeoutMilliseconds = generousWait);

/** Waits until no window answers the query. */
bool waitForWindowToGo (const WindowQuery& query, int timeoutMilliseconds = generousWait);

/** Gives the window the keyboard and waits until it can take keys and clicks: shown, at a
    place and size that held over successive looks, and holding the keyboard focus. */
bool waitUntilReadyForInput (const juce::String& windowId, int timeoutMilliseconds = generousWait);

/** Presses the keys in the window and waits until the window they open (the query) shows
    and is ready for input; that window, or empty after a failure. */
juce::String openWithKeys (const juce::String& windowId, const juce::StringArray& keys, const WindowQuery& opened,
                           int timeoutMilliseconds = generousWait);

/** Clicks into the text field at that place of the window (once it takes input), selects
    its text and types over it. The keys follow the click in the window's queue of events. */
void typeIntoField (const juce::String& windowId, juce::Point<int> field, const juce::String& text, int delayMilliseconds = 40);

/** Waits until the window's place and size held over successive looks a tenth of a second
    apart (a window manager frames a window, then places it, after it shows); that place. */
juce::Rectangle<int> waitForSettledArea (const std::function<juce::Rectangle<int>()>& area, int timeoutMilliseconds = 10000);

/** The share of the area's pixels alike in two screenshots of the screen; of an area partly
    off the screen, the part on it; 0 when there is none. */
double alikeWithin (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area);

/** A screenshot of the whole screen (the root window always exists, so it never waits for
    someone to pick a window). */
juce::Image screenPicture (const juce::File& file);

/** Waits until the screen within the area holds still (two screenshots in a row alike but
    for a blinking caret); that last screenshot of the whole screen. */
juce::Image waitForStillScreen (juce::Rectangle<int> area, const juce::File& file, int timeoutMilliseconds = generousWait);

/** Waits until the screen within the area is at most `maximumAlike` like the picture
    (something new shows there); that screenshot. */
juce::Image waitForScreenChange (juce::Rectangle<int> area, const juce::Image& before, double maximumAlike,
                                 const juce::File& file, int timeoutMilliseconds = generousWait);

/** As waitForScreenChange, but a screen that did not change is no failure: the share of
    the area alike to the picture in the last screenshot. */
double waitForScreenChangeOrNot (juce::Rectangle<int> area, const juce::Image& before, double maximumAlike,
                                 const juce::File& file, int timeoutMilliseconds = generousWait);

/** Waits until the share of the area's pixels alike in the picture and the screen is at
    least `minimumAlike` (what was covered shows again); that screenshot. */
juce::Image waitForScreenLike (juce::Rectangle<int> area, const juce::Image& picture, double minimumAlike,
                               const juce::File& file, int timeoutMilliseconds = generousWait);

/** Waits until the JACK server (the one the test process's clients reach) lists the port,
    as jack_lsp shows it; with `connectedTo`, until the port is connected to that one. */
bool waitForJackPort (const juce::String& port, const juce::String& connectedTo = {}, int timeoutMilliseconds = generousWait);

/** Waits until the file exists and the condition holds for it; `what` names the condition
    in the failure message. */
bool waitForFile (const juce::File& file, const std::function<bool (const juce::File&)>& condition,
                  const juce::String& what, int timeoutMilliseconds = generousWait);

/** Waits until the program has written the text to its standard output or error. */
bool waitForOutput (const AppProcess& app, const juce::String& text, int timeoutMilliseconds = generousWait);

/** Sends the message with the real oscsend to 127.0.0.1 on the port until the dump has
    a message after the first `seen` that the condition accepts (a request lost while the
    program starts, or answered before the program got where the condition wants it, is
    sent again once no accepted answer came for a fifth of a second); that message, and
    `seen` moved past it. Empty after the time-out. */
juce::String askOverOsc (OscDump& dump, int port, const juce::StringArray& message,
                         const std::function<bool (const juce::String&)>& accepted, int& seen,
                         int timeoutMilliseconds = generousWait);

/** Whether the condition held at every look for the whole time: for something that must
    NOT happen within a time (the program ends, a window shows). Checks until the time is
    over, or until the condition fails. */
bool holdsThroughout (const std::function<bool()>& condition, int milliseconds);

} // namespace vux::test
