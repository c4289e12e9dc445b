#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vux
{

/** A read-only text log with the title "Script Log" and a "Clear" button. The script
    logger window shows one and appends the script messages to its text box. Message thread.
*/
class LogView : public juce::Component,
                private juce::Button::Listener
{
public:
    LogView();
    ~LogView() override;

    /** The text box the script messages are appended to. */
    juce::TextEditor& getLogEditor() noexcept { return txtLog; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void buttonClicked (juce::Button* button) override;

    juce::TextEditor txtLog;
    juce::TextButton btnClearLog { "Clear" };
    juce::Label lblTitle { "lblTitle", "Script Log" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LogView)
};

} // namespace vux
