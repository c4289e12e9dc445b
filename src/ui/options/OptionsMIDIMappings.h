#pragma once

#include "ui/common/ProgramServices.h"
#include "ui/options/IMidiDeviceSelector.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace vux
{

class MidiSelectorListBox;
class OptionsMIDIAssignmentList;

/** The "Global MIDI Mappings" page: the ten fixed global commands in a scrolling list, and
    the program-change settings: which input devices send them, passing unused ones on,
    zero-based numbers, a fixed bank and one channel only.

    Every setting is stored the moment it changes, and the MIDI input thread's copies follow
    at once. Whenever a global mapping changes while the page is open it saves all 39 of
    them, once for a burst of changes. Message thread. */
class OptionsMIDIMappings : public juce::Component,
                            public juce::ActionListener,
                            public IMidiDeviceSelector,
                            public juce::Button::Listener,
                            public juce::ComboBox::Listener,
                            public juce::Slider::Listener,
                            private juce::AsyncUpdater
{
public:
    explicit OptionsMIDIMappings (const ProgramServices& services);
    ~OptionsMIDIMappings() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void actionListenerCallback (const juce::String& message) override;
    void buttonClicked (juce::Button*) override;
    void comboBoxChanged (juce::ComboBox*) override;
    void sliderValueChanged (juce::Slider*) override;

    /** Whether program changes from the device are accepted: every device while any device
        is accepted, else the listed ones. */
    bool isDeviceSelected (const juce::String& deviceName, bool isInput) override;

    /** Adds the device to the accepted ones, or takes it out, and stores the list. */
    void toggleDeviceSelection (const juce::String& deviceName, bool isInput) override;

    /** Loads every control from the settings and the mappings. */
    void updateFromSettings();

    OptionsMIDIAssignmentList& getAssignmentList() noexcept { return *assignmentList; }
    juce::Component* findControl (const juce::String& name) const;

private:
    juce::PropertiesFile& settings() const;
    void handleAsyncUpdate() override;
    void updateGlobalMappingRow (juce::Label& label, juce::ToggleButton* momentary, int mappingIndex);
    void storeFlag (const juce::String& key, bool value);
    void clearFixedAssignments();

    const ProgramServices services;
    std::unique_ptr<juce::Label> lblTitle;
    std::unique_ptr<juce::Viewport> viewport;
    OptionsMIDIAssignmentList* assignmentList = nullptr;   // owned by the viewport
    std::unique_ptr<juce::TextButton> btnClearMIDIAssignments;
    std::unique_ptr<juce::ComboBox> cbProgramChangeDeviceMode;
    std::unique_ptr<MidiSelectorListBox> lbMidiInputDeviceSelector;
    std::unique_ptr<juce::ToggleButton> tglPassUnusedPCMessages, tglStartPCAtZero, cbIgnoreBankSwitching;
    std::unique_ptr<juce::Slider> sbProgramBankNumber;
    std::unique_ptr<juce::ToggleButton> cbSpecificPCChannel;
    std::unique_ptr<juce::Slider> sbSpecificPCMIDIChannelNumber;
    const int importCountAtOpen;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OptionsMIDIMappings)
};

} // namespace vux
