#pragma once

#include "midi/MIDIControlListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

namespace vux
{

class AppSettings;
class Globals;
class MIDIMonitorPanel;

/** The "MIDI Monitor" window: the MIDI monitor panel, fed with every incoming MIDI message
    while the window is shown. Start-up builds it hidden and keeps it for the program's
    life; the close button clears and hides it, and showing it again starts afresh. It keeps
    its place in "midiWindowPos". It is on the desktop only while shown, and its panel takes
    messages only then, so a hidden monitor costs nothing.

    While shown, it is the MIDI control listener's monitor observer: messages arrive on the
    MIDI input thread and go straight into the panel's lock-free queue.
*/
class MIDIMonitorWindow : public juce::DocumentWindow,
                          public MIDIControlListener::InputObserver
{
public:
    /** Watches the MIDI control listener and the MIDI inputs of the services given, and keeps
        its place in the settings given; both outlive it. */
    MIDIMonitorWindow (Globals& services, AppSettings& settings);
    ~MIDIMonitorWindow() override;

    void setVisible (bool shouldBeVisible) override;
    void closeButtonPressed() override;
    void visibilityChanged() override;
    void resized() override;
    void moved() override;

    /** MIDI input thread: adds the message while the window is shown. */
    void midiMessageArrived (const juce::String& deviceName, const juce::MidiMessage& message) override;

    bool isShown() const noexcept            { return shown.load(); }
    MIDIMonitorPanel& getPanel() noexcept    { return *panel; }

private:
    void storePosition();
    void showWhetherThereAreInputs();

    Globals& globals;
    AppSettings& settings;
    MIDIMonitorPanel* panel = nullptr;   // owned as the window's content
    std::atomic<bool> shown { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MIDIMonitorWindow)
};

} // namespace vux
