#pragma once

#include "script/runtime/ScriptLogSink.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <deque>

namespace vux
{

class AppSettings;
class LogView;

/** The "Script Logger" window: what scripts print and the script runtime's own reports.
    Installed as the program's script log while it exists. Lines from any thread are queued
    and handed to the message thread in the order they came; they always go at the end of
    the log, whatever the user selected, and the log keeps the newest maxLines lines (half
    as many again before it trims), so a script printing in a loop cannot exhaust memory. Its
    close button hides it; its place is kept in the settings. It is on the desktop only while
    shown. */
class ScriptLogger : public juce::DocumentWindow,
                     public ScriptLogSink,
                     private juce::AsyncUpdater
{
public:
    static constexpr int maxLines = 10000;

    /** The window, at the place those settings kept. */
    explicit ScriptLogger (AppSettings& settings);
    ~ScriptLogger() override;

    LogView& getLogView() noexcept               { return *logView; }
    juce::TextEditor& getLogEditor() noexcept    { return *logEditor; }

    void setVisible (bool shouldBeVisible) override;
    void resized() override;
    void moved() override;
    void visibilityChanged() override;
    void closeButtonPressed() override;

    void displayText (const juce::String& text, bool open) override;
    void clear() override;
    void open() override;
    void close() override;

    /** Delivers what is queued now (message thread). */
    void flush();

private:
    struct Request
    {
        enum Kind { line, clearLog, showWindow, hideWindow } kind;
        juce::String text;
        bool openWindow = false;
    };

    void post (Request request);
    void handleAsyncUpdate() override;
    void appendLines (const juce::String& text, int numLines);
    void storePosition();

    AppSettings& settings;
    LogView* logView = nullptr;
    juce::TextEditor* logEditor = nullptr;
    int numLinesShown = 0;

    juce::CriticalSection queueLock;
    std::deque<Request> queue;
    int numQueuedLines = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScriptLogger)
};

} // namespace vux
