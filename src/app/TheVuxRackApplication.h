/*
 * Declares the object through which JUCE starts and ends the program, and which owns the main
 * window.
 */
#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

namespace vux
{

/** The application object: start-up, command line, instances and quit. */
class TheVuxRackApplication final : public juce::JUCEApplication
{
public:
    TheVuxRackApplication() = default;

    const juce::String getApplicationName() override;
    const juce::String getApplicationVersion() override;
    bool moreThanOneInstanceAllowed() override;

    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    void systemRequestedQuit() override;
    // Called through the program's own instance channel, because moreThanOneInstanceAllowed()
    // returns true and so leaves JUCE's single-instance hand-over unused.
    void anotherInstanceStarted (const juce::String& commandLine) override;

private:
    std::unique_ptr<juce::DocumentWindow> mainWindow;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TheVuxRackApplication)
};

} // namespace vux
