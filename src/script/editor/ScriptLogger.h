#pragma once

#include "script/runtime/ScriptLogSink.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vux
{

class LogView;

/** The "Script Logger" window: a log view to which the scripts' messages are appended.
    Installed as the program's script log while it exists; messages from other threads are
    handed to the message thread in the order they came. Its close button hides it. */
class ScriptLogger : public juce::DocumentWindow,
                     public ScriptLogSink
{
public:
    ScriptLogger();
    ~ScriptLogger() override;

    LogView& getLogView() noexcept               { return *logView; }
    juce::TextEditor& getLogEditor() noexcept    { return *logEditor; }

    void closeButtonPressed() override;

    void displayText (const juce::String& text, bool open) override;
    void clear() override;
    void open() override;
    void close() override;

private:
    void onMessageThread (std::function<void (ScriptLogger&)> work);

    LogView* logView = nullptr;
    juce::TextEditor* logEditor = nullptr;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ScriptLogger)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScriptLogger)
};

} // namespace vux
