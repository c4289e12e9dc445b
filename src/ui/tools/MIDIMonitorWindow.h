#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vux
{

/** The MIDI monitor's window. For now its content only says what it will show; the close
    button hides it, and it keeps its place in "midiWindowPos". Built hidden at start-up.
*/
class MIDIMonitorWindow : public juce::DocumentWindow
{
public:
    MIDIMonitorWindow();
    ~MIDIMonitorWindow() override;

    void closeButtonPressed() override;

private:
    void storePosition();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MIDIMonitorWindow)
};

} // namespace vux
