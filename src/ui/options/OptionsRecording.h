#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vux
{

/** The "Recording Options" page that the record button opens: it starts a take at once or
    arms a start at a time of day. For now it offers only the start; the folder, bit depth,
    channel choice and space estimate come with the options dialog.

    The page ends the modal state of the dialog that holds it with a result code. Message
    thread. */
class OptionsRecording : public juce::Component
{
public:
    enum Result { cancelled = 0, startNow = 2, startAtTime = 3 };

    OptionsRecording();
    ~OptionsRecording() override;

    /** The start time chosen, hour 0..23 and minute 0..59. */
    int getStartHour() const;
    int getStartMinute() const;

    void resized() override;

    /** Runs the page in its modal dialog over the parent; the result code, and the chosen
        hour and minute through the references. */
    static int runModal (juce::Component* parent, int& hour, int& minute);

private:
    void finish (int result);

    juce::Label lblStartAt { "lblStartAt", "Start at (hh:mm):" };
    juce::TextEditor txtHour { "txtHour" }, txtMinute { "txtMinute" };
    juce::TextButton btnStartNow { "Start now" }, btnStartAt { "Start at time" }, btnCancel { "Cancel" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OptionsRecording)
};

} // namespace vux
