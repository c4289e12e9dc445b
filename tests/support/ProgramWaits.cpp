/*
 * Polls the outside world through command-line tools, screenshots, files and program output until
 * a condition holds or the time runs out. Most waits hand waitFor a lambda that stores its latest
 * look in a local variable, so the same value serves as the result and as evidence in the failure
 * message. Window waits build on findWindowNow, and picture waits on screenPicture and
 * alikeWithin. Failures are recorded with ADD_FAILURE, which does not stop the test, so callers
 * have to look at the returned value before going on.
 */
#include "support/ProgramWaits.h"

#include "support/DesktopTools.h"
#include "support/JackPorts.h"
#include "support/OscDump.h"

#include <gtest/gtest.h>

namespace vux::test
{

namespace
{
/** Two screenshots in a row count as the same picture when no more than this share of the
    area differs: a text field's caret blinks on its own. */
constexpr double stillAlike = 0.999;

juce::String seconds (int milliseconds)
{
    // One decimal place: 200 becomes "0.2 s" and 60000 becomes "60.0 s".
    return juce::String (milliseconds / 1000.0, 1) + " s";
}

bool isViewable (const juce::String& windowId)
{
    // X calls a window viewable only when it and all its ancestors are mapped, so a window whose
    // frame is still hidden does not count.
    return runTool ({ "xwininfo", "-id", windowId }).contains ("IsViewable");
}

/** Screenshots until the condition accepts one; the last. */
juce::Image waitForScreen (const juce::File& file, int timeoutMilliseconds, const std::function<bool (const juce::Image&)>& wanted)
{
    // Lives outside the lambda so that the last screenshot is returned even when the condition
    // accepted none.
    juce::Image shot;
    waitFor ([&]
    {
        shot = screenPicture (file);
        return wanted (shot);
    }, timeoutMilliseconds);
    return shot;
}

/** Screenshots until the share of the area alike in the picture and the screen is at least
    (or at most) the bound; the last screenshot, and in `alike` its share. */
juce::Image waitForAlikeness (juce::Rectangle<int> area, const juce::Image& picture, double bound, bool atLeast,
                              const juce::File& file, int timeoutMilliseconds, double& alike)
{
    // Reads the caller's `alike`, which the lambda below has to update first on each look.
    const auto wanted = [&] { return atLeast ? alike >= bound : alike <= bound; };
    return waitForScreen (file, timeoutMilliseconds, [&] (const juce::Image& now)
    {
        alike = alikeWithin (picture, now, area);
        return wanted();
    });
}

/** As above; a failure of the test when the bound was not reached in time. */
juce::Image waitForAlikeness (juce::Rectangle<int> area, const juce::Image& picture, double bound, bool atLeast,
                              const juce::File& file, int timeoutMilliseconds)
{
    double alike = 0.0;
    const auto shot = waitForAlikeness (area, picture, bound, atLeast, file, timeoutMilliseconds, alike);

    if (atLeast ? alike < bound : alike > bound)
        ADD_FAILURE() << "the screen at " << area.toString() << " stayed " << alike << " alike to the picture for "
                      << seconds (timeoutMilliseconds) << (atLeast ? ", not at least " : ", not at most ") << bound;

    return shot;
}
} // namespace

double alikeWithin (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    // Clips the area to both pictures. On a screen 1920 wide, an area from x 1900 with width 100
    // is compared over its 20 visible columns only.
    const auto shown = area.getIntersection (a.getBounds()).getIntersection (b.getBounds());

    if (! a.isValid() || ! b.isValid() || shown.isEmpty())
        return 0.0;

    return sharePixelsAlike (a.getClippedImage (shown), b.getClippedImage (shown));
}

juce::String WindowQuery::describe() const
{
    juce::String text ("a window named /" + titlePattern + "/");

    if (of != nullptr)
        text << " of process " << (int) of->getProcessId();

    if (minimumWidth > 0)
        text << " at least " << minimumWidth << " wide";

    return text;
}

juce::String findWindowNow (const WindowQuery& query)
{
    // With --all a window has to match the process and the title together; xdotool's default
    // accepts either one.
    juce::StringArray command { "xdotool", "search", "--all", "--onlyvisible" };

    if (query.of != nullptr)
        command.addArray ({ "--pid", juce::String (query.of->getProcessId()) });

    // --name limits the match to the title, leaving out the window class. The pattern is the
    // search's positional argument, so it follows the options.
    command.addArray ({ "--name", query.titlePattern });

    // Only ids: a window that goes while xdotool looks has it print an X error among them.
    for (const auto& id : juce::StringArray::fromLines (runTool (command)))
        if (id.isNotEmpty() && id.containsOnly ("0123456789")
            && (query.minimumWidth <= 0 || windowArea (id).getWidth() >= query.minimumWidth))
            return id;

    return {};
}

juce::String waitForWindow (const WindowQuery& query, int timeoutMilliseconds)
{
    juce::String id;

    // The assignment inside the condition keeps the id that ended the wait; after a time-out `id`
    // is empty, from the last look.
    if (! waitFor ([&] { return (id = findWindowNow (query)).isNotEmpty(); }, timeoutMilliseconds))
        ADD_FAILURE() << "no " << query.describe() << " showed within " << seconds (timeoutMilliseconds)
                      << "; the display shows:\n" << describeWindows()
                      << (query.of != nullptr ? "\nthe program wrote:\n" + query.of->getOutput() : juce::String());

    return id;
}

bool waitForWindowToGo (const WindowQuery& query, int timeoutMilliseconds)
{
    if (waitFor ([&] { return findWindowNow (query).isEmpty(); }, timeoutMilliseconds))
        return true;

    ADD_FAILURE() << query.describe() << " still shows after " << seconds (timeoutMilliseconds)
                  << "; the display shows:\n" << describeWindows();
    return false;
}

juce::Rectangle<int> waitForSettledArea (const std::function<juce::Rectangle<int>()>& area, int timeoutMilliseconds)
{
    juce::Rectangle<int> last;
    int sameLooks = 0;

    const auto settled = waitFor ([&]
    {
        const auto now = area();
        // Counts looks equal to the one before. The first look at a real area differs from the
        // empty `last` and gives 0, so the same place has to be seen four times (0, 1, 2, 3). A
        // move or an empty area starts the count again.
        sameLooks = now == last && ! now.isEmpty() ? sameLooks + 1 : 0;
        last = now;
        return sameLooks >= 3;
    }, timeoutMilliseconds, 100);

    if (! settled)
        ADD_FAILURE() << "a window kept moving or had no size for " << seconds (timeoutMilliseconds)
                      << ", last at " << last.toString();

    return last;
}

juce::String openWithKeys (const juce::String& windowId, const juce::StringArray& keys, const WindowQuery& opened,
                           int timeoutMilliseconds)
{
    pressKeys (windowId, keys);
    const auto window = waitForWindow (opened, timeoutMilliseconds);
    // An empty id skips the readiness wait, which would only add a second failure. Each wait gets
    // the full time-out afresh, and readiness uses it twice, so a call with 60000 can take about
    // three minutes.
    return window.isNotEmpty() && waitUntilReadyForInput (window, timeoutMilliseconds) ? window : juce::String();
}

void typeIntoField (const juce::String& windowId, juce::Point<int> field, const juce::String& text, int delayMilliseconds)
{
    if (! waitUntilReadyForInput (windowId))
        return;

    // With --window the coordinates count from the window's own top left corner, not the screen's.
    runTool ({ "xdotool", "mousemove", "--window", windowId, juce::String (field.x), juce::String (field.y), "click", "1" });
    // Selects the old text so that the typing replaces it. This key names no window and goes to
    // whichever has the focus, hence the readiness check and the click before it.
    runTool ({ "xdotool", "key", "ctrl+a" });
    typeText (text, delayMilliseconds);
}

bool waitUntilReadyForInput (const juce::String& windowId, int timeoutMilliseconds)
{
    // A window that is not viewable reports an empty area, which resets the count in
    // waitForSettledArea. If the area never settles, a failure is recorded, but the focus step
    // still runs and alone decides the result.
    waitForSettledArea ([&] { return isViewable (windowId) ? windowArea (windowId) : juce::Rectangle<int>(); },
                        timeoutMilliseconds);

    const auto focused = waitFor ([&]
    {
        // Asked again on each look, then checked against the window that really holds the focus,
        // since a single request may not last while windows are still being arranged.
        runTool ({ "xdotool", "windowfocus", "--sync", windowId });
        return runTool ({ "xdotool", "getwindowfocus" }) == windowId;
    }, timeoutMilliseconds);

    if (! focused)
        ADD_FAILURE() << "window " << windowId << " never took the keyboard focus within " << seconds (timeoutMilliseconds)
                      << "; the display shows:\n" << describeWindows();

    return focused;
}

juce::Image screenPicture (const juce::File& file)
{
    // Each call writes to the same file, so a series of looks leaves just the latest screenshot on
    // disk.
    runTool ({ "import", "-silent", "-window", "root", file.getFullPathName() });
    return juce::ImageFileFormat::loadFrom (file);
}

juce::Image waitForStillScreen (juce::Rectangle<int> area, const juce::File& file, int timeoutMilliseconds)
{
    auto previous = screenPicture (file);
    double alike = 0.0;
    const auto shot = waitForScreen (file, timeoutMilliseconds, [&] (const juce::Image& now)
    {
        // Compares with the look just before, not with the first, so a screen that changes and
        // then rests is accepted. A failed capture counts as 0 alike and keeps the wait going.
        alike = alikeWithin (previous, now, area);
        previous = now;
        // In an area of 200 by 100 pixels, a caret of 16 pixels leaves 0.9992 alike and passes; a
        // change of 40 pixels leaves 0.998 and does not.
        return alike >= stillAlike;
    });

    if (alike < stillAlike)
        ADD_FAILURE() << "the screen at " << area.toString() << " kept changing for " << seconds (timeoutMilliseconds)
                      << " (two screenshots in a row " << alike << " alike)";

    return shot;
}

juce::Image waitForScreenChange (juce::Rectangle<int> area, const juce::Image& before, double maximumAlike,
                                 const juce::File& file, int timeoutMilliseconds)
{
    return waitForAlikeness (area, before, maximumAlike, false, file, timeoutMilliseconds);
}

double waitForScreenChangeOrNot (juce::Rectangle<int> area, const juce::Image& before, double maximumAlike,
                                 const juce::File& file, int timeoutMilliseconds)
{
    double alike = 0.0;
    // The overload with the `alike` argument records no failure. A result above `maximumAlike`
    // tells the caller that the change did not come.
    waitForAlikeness (area, before, maximumAlike, false, file, timeoutMilliseconds, alike);
    return alike;
}

juce::Image waitForScreenLike (juce::Rectangle<int> area, const juce::Image& picture, double minimumAlike,
                               const juce::File& file, int timeoutMilliseconds)
{
    return waitForAlikeness (area, picture, minimumAlike, true, file, timeoutMilliseconds);
}

bool waitForJackPort (const juce::String& port, const juce::String& connectedTo, int timeoutMilliseconds)
{
    // Kept outside the lambda so that the failure message shows the same list the last look
    // judged.
    juce::StringArray listed;

    const auto found = waitFor ([&]
    {
        listed = listJackPortsAndConnections();
        return listsJackPort (listed, port, connectedTo);
    }, timeoutMilliseconds);

    if (! found)
        ADD_FAILURE() << "the JACK server listed no port " << port
                      << (connectedTo.isNotEmpty() ? " connected to " + connectedTo : juce::String()) << " within "
                      << seconds (timeoutMilliseconds) << "; it lists:\n" << listed.joinIntoString ("\n");

    return found;
}

bool waitForFile (const juce::File& file, const std::function<bool (const juce::File&)>& condition,
                  const juce::String& what, int timeoutMilliseconds)
{
    // The condition is called only once the file exists, so it need not handle a missing one.
    if (waitFor ([&] { return file.exists() && condition (file); }, timeoutMilliseconds))
        return true;

    // The contents are added only for a regular file under 10000 bytes, which keeps folders and
    // large files out of the test log.
    ADD_FAILURE() << file.getFullPathName() << (file.exists() ? " is there, but not " + what : juce::String (" never appeared"))
                  << " within " << seconds (timeoutMilliseconds)
                  << (file.existsAsFile() && file.getSize() < 10000 ? "; it holds:\n" + file.loadFileAsString() : juce::String());
    return false;
}

bool waitForOutput (const AppProcess& app, const juce::String& text, int timeoutMilliseconds)
{
    if (waitFor ([&] { return app.getOutput().contains (text); }, timeoutMilliseconds))
        return true;

    ADD_FAILURE() << "the program did not write \"" << text << "\" within " << seconds (timeoutMilliseconds)
                  << "; it wrote:\n" << app.getOutput();
    return false;
}

juce::String askOverOsc (OscDump& dump, int port, const juce::StringArray& message,
                         const std::function<bool (const juce::String&)>& accepted, int& seen, int timeoutMilliseconds)
{
    juce::String found;
    const auto answered = [&]
    {
        dump.sync();
        const auto lines = dump.getMessages();

        // Starts at the first message not yet used up. With `seen` at 3 and message 4 accepted,
        // `seen` becomes 5, so message 3 is passed over for good and the next call begins at 5.
        // Without a match `seen` stays as it was.
        for (int i = seen; i < lines.size(); ++i)
            if (accepted (lines[i]))
            {
                found = lines[i];
                seen = i + 1;
                return true;
            }

        return false;
    };

    waitFor ([&]
    {
        if (! oscsend (port, message))
        {
            ADD_FAILURE() << "oscsend (liblo-tools) is needed";
            // True ends the outer wait at once, as sending again cannot help when the tool fails.
            // `found` is still empty, so the message below is recorded too.
            return true;
        }

        // The inner wait gives each request 200 ms for its answer; when it returns false, the
        // outer wait sends the request again. A late answer to an earlier request still counts,
        // since `seen` has not moved.
        return waitFor (answered, 200);
    }, timeoutMilliseconds);

    if (found.isEmpty())
        ADD_FAILURE() << "no accepted answer to " << message.joinIntoString (" ") << " within " << seconds (timeoutMilliseconds)
                      << "; the dump holds: " << lines (dump.getMessages());

    return found;
}

bool holdsThroughout (const std::function<bool()>& condition, int milliseconds)
{
    // Waits for the opposite, so a time-out is the good outcome and a broken condition ends the
    // wait early. The last call catches a change after the final look.
    return ! waitFor ([&] { return ! condition(); }, milliseconds) && condition();
}

} // namespace vux::test
