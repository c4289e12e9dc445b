#pragma once

#include "ui/common/ProgramServices.h"
#include "ui/options/IMidiDeviceSelector.h"
#include "ui/options/MidiSelectorListBox.h"

namespace vux
{

/** The "MIDI Ports" page of the preferences dialog: every MIDI input and output of the
    computer with a tick box. Unticking a port switches it off for the whole program at once
    (closed, ignored, remembered in the settings); the page itself keeps nothing and writes
    nothing when it closes. Message thread. */
class OptionsMidiPortManager : public juce::Component,
                               public IMidiDeviceSelector
{
public:
    explicit OptionsMidiPortManager (const ProgramServices& services);
    ~OptionsMidiPortManager() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** Switches the port on when it is off, else off, through Globals. */
    void toggleDeviceSelection (const juce::String& deviceName, bool isInput) override;

    /** True unless the port is switched off (names compared exactly). */
    bool isDeviceSelected (const juce::String& deviceName, bool isInput) override;

    MidiSelectorListBox& getInputList() noexcept  { return lbMidiInputDeviceSelector; }
    MidiSelectorListBox& getOutputList() noexcept { return lbMidiOutputDeviceSelector; }

private:
    const ProgramServices services;
    MidiSelectorListBox lbMidiInputDeviceSelector { services.midiDevices, *this, true };
    juce::Label lblMidiInputPorts { "new label", "MIDI Input Ports" };
    MidiSelectorListBox lbMidiOutputDeviceSelector { services.midiDevices, *this, false };
    juce::Label lblMidiOutputPorts { "new label", "MIDI Output Ports" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OptionsMidiPortManager)
};

} // namespace vux
