#include "ui/script/ScriptLogger.h"

#include "app/AppSettings.h"
#include "app/WindowBackground.h"
#include "app/WindowPlacement.h"
#include "ui/common/LogView.h"

namespace vux
{

namespace
{
int countLines (const juce::String& text)
{
    int lines = 1;

    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
        if (*p == '\n')
            ++lines;

    return lines;
}
} // namespace

ScriptLogger::ScriptLogger (AppSettings& programSettings)
    : juce::DocumentWindow ("Script Logger", getWindowBackgroundColour(), juce::DocumentWindow::allButtons, false),
      settings (programSettings)
{
    auto view = std::make_unique<LogView>();
    logView = view.get();
    logEditor = &logView->getLogEditor();
    setContentOwned (view.release(), true);

    // Resizable before it goes on the desktop: changing it there re-creates the native window
    // and brings it to the front.
    setResizable (true, true);
    setUsingNativeTitleBar (true);
    setTopLeftPosition (10, 10);

    if (auto* file = settings.userSettings)
        if (const auto state = file->getValue ("scriptLoggerWindowState"); state.isNotEmpty())
            restoreWindowStateFromString (state);

    constrainWindowToScreen (this, false);
}

ScriptLogger::~ScriptLogger()
{
    if (ScriptLogSink::getCurrent() == this)
        ScriptLogSink::setCurrent (nullptr);

    cancelPendingUpdate();

    // A hidden window's state text is where it was last shown, or where it started.
    if (isVisible())
        storePosition();
}

void ScriptLogger::setVisible (bool shouldBeVisible)
{
    setVisibleOnDesktopOnlyWhileShown (*this, shouldBeVisible, [this] (bool visible) { juce::DocumentWindow::setVisible (visible); });
}

void ScriptLogger::storePosition()
{
    if (auto* file = settings.userSettings)
        file->setValue ("scriptLoggerWindowState", getWindowStateAsString());
}

void ScriptLogger::resized()
{
    juce::DocumentWindow::resized();

    if (isVisible())
        storePosition();
}

void ScriptLogger::moved()
{
    juce::DocumentWindow::moved();

    if (isVisible())
        storePosition();
}

void ScriptLogger::visibilityChanged()
{
    // Before the class library shows the native window.
    placeWindowAboutToShow (*this);
    juce::DocumentWindow::visibilityChanged();
}

void ScriptLogger::closeButtonPressed()
{
    setVisible (false);
}

//==============================================================================
void ScriptLogger::post (Request request)
{
    {
        const juce::ScopedLock sl (queueLock);

        if (request.kind == Request::clearLog)
        {
            // Nothing queued before a clear would survive it.
            queue.erase (std::remove_if (queue.begin(), queue.end(), [] (const Request& r) { return r.kind == Request::line; }),
                         queue.end());
            numQueuedLines = 0;
        }
        else if (request.kind == Request::line)
        {
            numQueuedLines += countLines (request.text);

            // While the message thread lags, lines that would be trimmed anyway are dropped here.
            while (numQueuedLines > maxLines && ! queue.empty() && queue.front().kind == Request::line)
            {
                numQueuedLines -= countLines (queue.front().text);
                queue.pop_front();
            }
        }

        queue.push_back (std::move (request));
    }

    // Delivered in batches, even from the message thread: a script that prints in a loop
    // costs one insertion per batch, not one per line.
    triggerAsyncUpdate();
}

void ScriptLogger::handleAsyncUpdate()
{
    flush();
}

void ScriptLogger::flush()
{
    std::deque<Request> work;

    {
        const juce::ScopedLock sl (queueLock);
        work.swap (queue);
        numQueuedLines = 0;
    }

    juce::String pending;
    int pendingLines = 0;

    const auto appendPending = [&]
    {
        if (pending.isNotEmpty())
            appendLines (pending, pendingLines);

        pending.clear();
        pendingLines = 0;
    };

    for (auto& request : work)
    {
        switch (request.kind)
        {
            case Request::line:
                pending << request.text << "\n";
                pendingLines += countLines (request.text);

                if (request.openWindow)
                {
                    appendPending();
                    setVisible (true);
                }
                break;

            case Request::clearLog:
                pending.clear();
                pendingLines = 0;
                logEditor->clear();
                numLinesShown = 0;
                break;

            case Request::showWindow:
                appendPending();
                setVisible (true);
                toFront (false);
                break;

            case Request::hideWindow:
                appendPending();
                setVisible (false);
                break;
        }
    }

    appendPending();
}

void ScriptLogger::appendLines (const juce::String& text, int numLines)
{
    // Always at the end: a click or a selection in the log never decides where lines go.
    logEditor->moveCaretToEnd();
    logEditor->insertTextAtCaret (text);
    numLinesShown += numLines;

    // Trimmed in chunks of half the limit, so that the cost of trimming, spread over the lines
    // that caused it, stays the same however long the log is.
    if (numLinesShown <= maxLines + maxLines / 2)
        return;

    // Counted again from the text: the log view's own Clear button empties it behind our back.
    const auto all = logEditor->getText();
    numLinesShown = countLines (all) - 1;
    auto keep = all.getCharPointer();

    for (int dropped = 0; dropped < numLinesShown - maxLines && ! keep.isEmpty();)
        if (keep.getAndAdvance() == '\n')
            ++dropped;

    if (keep != all.getCharPointer())
    {
        // Setting the rest anew is far cheaper for the text box than removing the head.
        logEditor->setText (juce::String (keep), false);
        logEditor->moveCaretToEnd();
        numLinesShown = juce::jmin (numLinesShown, maxLines);
    }
}

void ScriptLogger::displayText (const juce::String& text, bool openWindow)
{
    post ({ Request::line, text, openWindow });
}

void ScriptLogger::clear()
{
    post ({ Request::clearLog, {}, false });
}

void ScriptLogger::open()
{
    post ({ Request::showWindow, {}, false });
}

void ScriptLogger::close()
{
    post ({ Request::hideWindow, {}, false });
}

} // namespace vux
