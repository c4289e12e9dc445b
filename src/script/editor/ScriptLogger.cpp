/*
 * Shows script messages in a log window that can be called from any thread. The sink methods wrap
 * their work in a function and give it to onMessageThread(), which runs it at once or queues it,
 * so the text editor is touched on the message thread.
 */
#include "script/editor/ScriptLogger.h"

#include "app/AppSettings.h"
#include "app/WindowPlacement.h"
#include "ui/LogView.h"

namespace vux
{

ScriptLogger::ScriptLogger()
    : juce::DocumentWindow ("Script Logger", juce::Colour (211, 211, 211), juce::DocumentWindow::allButtons, false)
{
    logView = new LogView();
    logEditor = &logView->getLogEditor();
    setContentOwned (logView, true);

    setResizable (true, true);
    addToDesktopWithNativeTitleBar (*this);
    setTopLeftPosition (10, 10);

    if (auto* settings = AppSettings::getInstance().userSettings)
        if (const auto state = settings->getValue ("scriptLoggerWindowState"); state.isNotEmpty())
            restoreWindowStateFromString (state);

    constrainWindowToScreen (this, false);

    // Made here, on the message thread, so that script threads only ever read it.
    const juce::WeakReference<ScriptLogger> primed (this);
}

ScriptLogger::~ScriptLogger()
{
    // Uninstalls itself if it is still the current sink; another sink installed since then stays
    // in place.
    if (ScriptLogSink::getCurrent() == this)
        ScriptLogSink::setCurrent (nullptr);

    // From here on, weak references held by queued work yield null, so that work is dropped.
    masterReference.clear();
}

void ScriptLogger::closeButtonPressed()
{
    // The position is stored when the user closes the window, and the constructor restores it;
    // close() hides the window without storing it.
    if (auto* settings = AppSettings::getInstance().userSettings)
        settings->setValue ("scriptLoggerWindowState", getWindowStateAsString());

    setVisible (false);
}

void ScriptLogger::onMessageThread (std::function<void (ScriptLogger&)> work)
{
    // Work from the message thread runs before this returns, so it can overtake work that another
    // thread has already queued.
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        work (*this);
        return;
    }

    juce::MessageManager::callAsync ([self = juce::WeakReference<ScriptLogger> (this), work = std::move (work)]
    {
        if (auto* logger = self.get())
            work (*logger);
    });
}

void ScriptLogger::displayText (const juce::String& text, bool openWindow)
{
    // The text is captured by value because the work may run after the caller's string is gone.
    // The nested open() is already on the message thread and so runs immediately.
    onMessageThread ([text, openWindow] (ScriptLogger& logger)
    {
        logger.logEditor->moveCaretToEnd();
        logger.logEditor->insertTextAtCaret (text + "\n");

        if (openWindow)
            logger.open();
    });
}

void ScriptLogger::clear()
{
    onMessageThread ([] (ScriptLogger& logger) { logger.logEditor->clear(); });
}

void ScriptLogger::open()
{
    onMessageThread ([] (ScriptLogger& logger)
    {
        logger.setVisible (true);
        logger.toFront (false);
    });
}

void ScriptLogger::close()
{
    onMessageThread ([] (ScriptLogger& logger) { logger.setVisible (false); });
}

} // namespace vux
