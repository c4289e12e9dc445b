/*
 * Shows the global MIDI assignments in a scrolling list and, below it, the options for incoming
 * program changes. The option controls write to the settings at once, and to the live program
 * change state where there is one. Assignment changes take another path: they arrive as an action
 * message, which reloads the page and schedules one deferred save of the mappings. That save is
 * dropped if settings were imported after the page opened, so imported mappings are not
 * overwritten. Reloading sets the toggles and sliders silently, while the device mode box does
 * notify, because its callback also enables or disables the device list.
 */
#include "ui/options/OptionsMIDIMappings.h"

#include "app/AppSettings.h"
#include "app/Globals.h"
#include "app/NotificationNames.h"
#include "app/VuxAudioDeviceManager.h"
#include "midi/MIDIControlListener.h"
#include "document/RackSpaceManager.h"
#include "ui/options/MidiSelectorListBox.h"
#include "ui/options/OptionsMIDIAssignmentList.h"
#include "ui/options/OptionsPageLook.h"
#include "ui/options/OptionsPageStyle.h"

namespace vux
{

namespace
{
// Item ids start at 1 because a JUCE combo box uses 0 for "nothing selected". They are not the
// item indices: comboBoxChanged works with 0 and 1 for the same two choices.
enum DeviceMode { anyDevice = 1, selectedDevices = 2 };

std::unique_ptr<juce::Slider> makeNumberSlider (const juce::String& name, double minimum, double maximum, const juce::String& tooltip)
{
    auto slider = std::make_unique<juce::Slider> (name);
    slider->setTooltip (tooltip);
    // The interval of 1 keeps the values whole, as the callers store them as integers.
    slider->setRange (minimum, maximum, 1.0);
    slider->setSliderStyle (juce::Slider::IncDecButtons);
    slider->setTextBoxStyle (juce::Slider::TextBoxBelow, false, 80, 20);
    return slider;
}
} // namespace

//==============================================================================
OptionsMIDIMappings::OptionsMIDIMappings (const ProgramServices& programServices)
    : services (programServices),
      importCountAtOpen (services.settings.getSettingsImportCount())
{
    lblTitle = std::make_unique<juce::Label> ("new label", "Global MIDI Assignments");
    OptionsPageStyle::styleLabel (*lblTitle, juce::Justification::centred);
    addAndMakeVisible (lblTitle.get());

    viewport = std::make_unique<juce::Viewport> ("viewport");
    viewport->setScrollBarsShown (true, false);
    auto list = std::make_unique<OptionsMIDIAssignmentList> (services);
    // The raw pointer is kept for direct access to the rows. Ownership goes to the viewport with
    // the next call, whose second argument makes it delete the list, so this page must not delete
    // it.
    assignmentList = list.get();
    viewport->setViewedComponent (list.release(), true);
    addAndMakeVisible (viewport.get());

    btnClearMIDIAssignments = std::make_unique<juce::TextButton> ("btnClearMIDIAssignments");
    btnClearMIDIAssignments->setButtonText ("Clear all assignments");
    btnClearMIDIAssignments->setTooltip ("Clear MIDI assignments");
    addAndMakeVisible (btnClearMIDIAssignments.get());
    btnClearMIDIAssignments->addListener (this);

    cbProgramChangeDeviceMode = std::make_unique<juce::ComboBox> ("cbProgramChangeDeviceMode");
    cbProgramChangeDeviceMode->setEditableText (false);
    cbProgramChangeDeviceMode->setJustificationType (juce::Justification::centredLeft);
    cbProgramChangeDeviceMode->setTextWhenNoChoicesAvailable ("(no choices)");
    cbProgramChangeDeviceMode->addItem ("Accept Program Change Messages from any Device", anyDevice);
    cbProgramChangeDeviceMode->addItem ("Accept Program Change Messages from selected Devices Only", selectedDevices);
    addAndMakeVisible (cbProgramChangeDeviceMode.get());
    cbProgramChangeDeviceMode->addListener (this);

    // The page passes itself to the list box; isDeviceSelected and toggleDeviceSelection below
    // handle the devices by name.
    lbMidiInputDeviceSelector = std::make_unique<MidiSelectorListBox> (services.midiDevices, *this, true);
    lbMidiInputDeviceSelector->setName ("lbMidiInputDeviceSelector");
    addAndMakeVisible (lbMidiInputDeviceSelector.get());

    using OptionsPageLook::makeToggle;
    tglPassUnusedPCMessages = makeToggle ("tglPassUnusedPCMessages", "Pass unused PC messages",
                                          "When enabled - unused MIDI Program Change messages will be passed onto the active Rack");
    tglStartPCAtZero = makeToggle ("tglStartPCAtZero", "Use zero-based PC numbers", "Display zero instead of one as first program change");
    cbIgnoreBankSwitching = makeToggle ("cbIgnoreBankSwitching", "Ignore bank switch commands and map to bank #",
                                        "Ignore incoming bank switch commands");
    cbSpecificPCChannel = makeToggle ("cbSpecificPCChannel", "Only accept program change messages on specific channel",
                                      "When checked, Vuxstage will only respond to program changes if they arrive on a specific MIDI channel");

    for (auto* toggle : { tglPassUnusedPCMessages.get(), tglStartPCAtZero.get(), cbIgnoreBankSwitching.get(), cbSpecificPCChannel.get() })
    {
        addAndMakeVisible (toggle);
        toggle->addListener (this);
    }

    sbProgramBankNumber = makeNumberSlider ("sbProgramBankNumber", 0, 16383, "Program bank number");
    sbSpecificPCMIDIChannelNumber = makeNumberSlider ("sbSpecificPCMIDIChannelNumber", 1, 16, "MIDI channel for program change messages");

    for (auto* slider : { sbProgramBankNumber.get(), sbSpecificPCMIDIChannelNumber.get() })
    {
        addAndMakeVisible (slider);
        slider->addListener (this);
    }

    // Runs resized(), which uses the controls unchecked, so they must all have been created by
    // now.
    setSize (550, 600);

    // The callback is delivered later on the message loop. By then updateFromSettings() below has
    // selected the real mode, and comboBoxChanged reads the selection current at that moment, so
    // this first choice is not stored over a "selected devices" setting.
    cbProgramChangeDeviceMode->setSelectedId (anyDevice, juce::sendNotificationAsync);
    // Stays disabled until comboBoxChanged finds the "selected devices" mode.
    lbMidiInputDeviceSelector->setEnabled (false);

    services.globals.getActionBroadcaster().addActionListener (this);
    updateFromSettings();
}

OptionsMIDIMappings::~OptionsMIDIMappings()
{
    // Comes first so that no change message reaches the page while it is being taken down.
    services.globals.getActionBroadcaster().removeActionListener (this);
    auto& midi = services.globals.getMidiControlListener();

    // Closing the dialog ends a running learn; what it learned is checked like any other.
    if (midi.isLearning() && ! midi.finishLearning())
        OptionsMIDIAssignmentList::showDuplicateAssignmentWarning();

    // Changes still waiting for their save are saved now, unless settings were imported
    // meanwhile: they stay as imported.
    if (isUpdatePending() && services.settings.getSettingsImportCount() == importCountAtOpen)
    {
        // The save is made directly because a pending async update is dropped when its object is
        // destroyed. Cancelling it first leaves just this one save.
        cancelPendingUpdate();
        services.settings.saveAllGlobalMIDIMappings (services.globals);
    }
}

juce::PropertiesFile& OptionsMIDIMappings::settings() const
{
    return *services.settings.userSettings;
}

//==============================================================================
void OptionsMIDIMappings::paint (juce::Graphics& g)
{
    OptionsPageLook::fillBackground (g, *this);
    // The first line sits under the title, the second at 370, between the "Clear all" button,
    // which ends at 366, and the device mode box at 377. At width 550 the last argument of the
    // second is 541 (540.54 rounded).
    OptionsPageLook::drawSeparator (g, 0, 22, getWidth());
    OptionsPageLook::drawSeparator (g, 9, 370, juce::roundToInt (0.9828 * getWidth()));
}

void OptionsMIDIMappings::resized()
{
    const auto w = getWidth();
    lblTitle->setBounds (0, 0, w, 24);
    viewport->setBounds (0, 26, w, 312);
    // Follows the viewport's setBounds because the visible width depends on it. The list gets at
    // least the 540 its columns are laid out for, and its height of 310 fits into the viewport's
    // 312 without vertical scrolling.
    assignmentList->setSize (juce::jmax (540, viewport->getMaximumVisibleWidth()), 310);
    btnClearMIDIAssignments->setBounds (w / 2 - 112, 342, 224, 24);
    cbProgramChangeDeviceMode->setBounds (8, 377, w - 12, 24);
    lbMidiInputDeviceSelector->setBounds (8, 408, w - 12, 80);
    tglPassUnusedPCMessages->setBounds (8, 491, 232, 24);
    tglStartPCAtZero->setBounds (240, 491, 256, 24);
    cbIgnoreBankSwitching->setBounds (8, 522, 344, 24);
    sbProgramBankNumber->setBounds (360, 514, 56, 32);
    cbSpecificPCChannel->setBounds (8, 547, 407, 24);
    sbSpecificPCMIDIChannelNumber->setBounds (431, 538, 48, 32);
}

// Searches the whole component tree below the page, so controls inside the viewport are found too.
// The first match wins, which makes shared names such as "new label" useless as keys. Returns null
// if no component has the name.
juce::Component* OptionsMIDIMappings::findControl (const juce::String& name) const
{
    // A std::function is used because the lambda calls itself and needs a name to capture. The
    // search goes depth first: a child is tested, then everything below it, then its next sibling.
    std::function<juce::Component* (const juce::Component&)> find = [&] (const juce::Component& parent) -> juce::Component*
    {
        for (auto* child : parent.getChildren())
        {
            if (child->getName() == name)
                return child;

            if (auto* found = find (*child))
                return found;
        }

        return nullptr;
    };

    return find (*this);
}

//==============================================================================
void OptionsMIDIMappings::updateFromSettings()
{
    // The momentary pointer is null for direct access, which updateGlobalMappingRow accepts.
    for (auto* row : assignmentList->getRows())
        updateGlobalMappingRow (*row->assignment, row->momentary.get(), row->mappingIndex);

    auto& user = settings();
    // Loading must not notify: buttonClicked and sliderValueChanged would take it for user input
    // and write the values back, and the zero-based toggle would also send its message.
    tglPassUnusedPCMessages->setToggleState (user.getBoolValue ("passUnusedPCMessages", false), juce::dontSendNotification);
    tglStartPCAtZero->setToggleState (user.getBoolValue ("zeroBasedPC", false), juce::dontSendNotification);
    assignmentList->getVariationSwitchingOnly().setToggleState (user.getBoolValue ("restrictMoveToVariations", false),
                                                                juce::dontSendNotification);
    cbIgnoreBankSwitching->setToggleState (user.getBoolValue ("IgnoreBankSwitchMessages", false), juce::dontSendNotification);
    cbSpecificPCChannel->setToggleState (user.getBoolValue ("UseSpecficMIDIChannelForPCMessages", false), juce::dontSendNotification);
    sbProgramBankNumber->setValue (user.getIntValue ("ProgramBankNumber", 0), juce::dontSendNotification);
    sbSpecificPCMIDIChannelNumber->setValue (user.getIntValue ("SpecificPCMIDIChannelNumber", 0), juce::dontSendNotification);

    // The mode is read from the live globals, not from the settings file. This control does
    // notify, since comboBoxChanged sets the enabled state of the device list. Selecting the id
    // that is already selected sends nothing, so repeated reloads do not pile up callbacks.
    if (services.globals.isAcceptingAnyPCMessages())
        cbProgramChangeDeviceMode->setSelectedId (anyDevice, juce::sendNotificationAsync);
    else
        cbProgramChangeDeviceMode->setSelectedId (selectedDevices, juce::sendNotification);

    // A reload can come while a learn is running or just after one has ended, so the lights are
    // matched to the listener again.
    assignmentList->showLearnState();
}

void OptionsMIDIMappings::updateGlobalMappingRow (juce::Label& label, juce::ToggleButton* momentary, int mappingIndex)
{
    const auto* mapping = services.globals.getMidiControlListener().getGlobalListener (mappingIndex);

    // Without a mapping the row keeps what it shows.
    if (mapping == nullptr)
        return;

    const auto text = mapping->getAssignmentText();
    label.setText (text.isNotEmpty() ? text : juce::String (OptionsMIDIAssignmentList::notAssignedText), juce::dontSendNotification);

    if (momentary != nullptr)
        momentary->setToggleState (mapping->isMomentary(), juce::dontSendNotification);
}

void OptionsMIDIMappings::actionListenerCallback (const juce::String& message)
{
    if (message != MSG_GLOBAL_MIDI_CALLBACK_CHANGED)
        return;

    // Reloads the whole page, not just the changed row, as the message does not say which mapping
    // changed. The reload does not send this message itself, so it cannot loop.
    updateFromSettings();

    // A burst of changes ("Clear all" changes up to 29 mappings) is saved once.
    triggerAsyncUpdate();
}

void OptionsMIDIMappings::handleAsyncUpdate()
{
    // The count moves on when settings are imported. If it was 2 at opening and is 3 now, the
    // mappings in memory may be older than the stored ones, and this save is skipped for as long
    // as the page stays open.
    if (services.settings.getSettingsImportCount() != importCountAtOpen)
        return;

    services.settings.saveAllGlobalMIDIMappings (services.globals);
}

//==============================================================================
void OptionsMIDIMappings::storeFlag (const juce::String& key, bool value)
{
    settings().setValue (key, value);
    services.settings.saveIfNeeded();
}

void OptionsMIDIMappings::buttonClicked (juce::Button* button)
{
    // JUCE flips a toggle before calling its listeners, so this is the new state. It has no
    // meaning for the "Clear all" button.
    const auto on = button->getToggleState();
    // A reference to the listener's own settings, so that the assignments below take effect at
    // once, without a reload from the file.
    auto& pc = services.globals.getMidiControlListener().getProgramChangeSettings();

    if (button == tglPassUnusedPCMessages.get())
    {
        storeFlag ("passUnusedPCMessages", on);
    }
    else if (button == btnClearMIDIAssignments.get())
    {
        clearFixedAssignments();
    }
    else if (button == tglStartPCAtZero.get())
    {
        storeFlag ("zeroBasedPC", on);
        // Sent after the flag is stored, so that a receiver reading the setting finds the new
        // numbering.
        services.globals.getActionBroadcaster().sendActionMessage (MSG_RACKSPACE_LOAD_STATE_CHANGED);
    }
    else if (button == cbIgnoreBankSwitching.get())
    {
        pc.ignoreBankSwitch = on;
        storeFlag ("IgnoreBankSwitchMessages", on);
    }
    else if (button == cbSpecificPCChannel.get())
    {
        pc.useSpecificChannel = on;
        // The key has to be spelled exactly as in updateFromSettings(); changing it in one place
        // would lose the stored choice.
        storeFlag ("UseSpecficMIDIChannelForPCMessages", on);
    }
}

void OptionsMIDIMappings::clearFixedAssignments()
{
    auto& midi = services.globals.getMidiControlListener();

    // Runs over the mapping indices 0 to 9, the ones that have a row in the list. Labels and
    // saving are not handled here but in actionListenerCallback, when the change message arrives.
    for (int index = 0; index < OptionsMIDIAssignmentList::numRows; ++index)
        if (auto* mapping = midi.getGlobalListener (index))
            mapping->setMIDIAssignment ({}, {}, 0, 0, false, nullptr, nullptr, false);
}

void OptionsMIDIMappings::comboBoxChanged (juce::ComboBox* box)
{
    if (box != cbProgramChangeDeviceMode.get())
        return;

    // Index 0 is "any device" and 1 is "selected devices". With no selection the index would be
    // -1, which counts as not accepting any device and leaves the list disabled.
    const auto index = box->getSelectedItemIndex();
    services.settings.setAcceptAnyPCMessages (services.globals, index == 0);
    lbMidiInputDeviceSelector->setEnabled (index > 0);
    // The ticks have to be redrawn because isDeviceSelected reports all devices as selected while
    // any device is accepted.
    lbMidiInputDeviceSelector->repaint();
}

void OptionsMIDIMappings::sliderValueChanged (juce::Slider* slider)
{
    const auto value = juce::roundToInt (slider->getValue());
    auto& programChanges = services.globals.getMidiControlListener().getProgramChangeSettings();

    if (slider == sbProgramBankNumber.get())
    {
        settings().setValue ("ProgramBankNumber", value);
        programChanges.programBank = value;
        // Splits the 14-bit bank number into the two 7-bit halves that MIDI bank select uses. Bank
        // 300 gives MSB 2 and LSB 44, as 2 * 128 + 44 = 300; the slider's maximum of 16383 gives
        // 127 and 127.
        services.show.setBankMSB ((value >> 7) & 127);
        services.show.setBankLSB (value & 127);
        services.settings.saveIfNeeded();
    }
    else if (slider == sbSpecificPCMIDIChannelNumber.get())
    {
        settings().setValue ("SpecificPCMIDIChannelNumber", value);
        programChanges.specificChannel = value;
        services.settings.saveIfNeeded();
    }

    OptionsPageLook::openValueBoxAfterKeyChange (*slider);
}

//==============================================================================
bool OptionsMIDIMappings::isDeviceSelected (const juce::String& deviceName, bool)
{
    auto& globals = services.globals;
    // Keeps the list of allowed devices from changing under the lookup when other code holds the
    // MIDI callback lock to edit it. The result is worked out before the lock is released.
    const juce::ScopedLock sl (globals.getMidiCallbackLock());
    return globals.isAcceptingAnyPCMessages() || globals.getAllowedPCDevices().contains (deviceName);
}

void OptionsMIDIMappings::toggleDeviceSelection (const juce::String& deviceName, bool isInput)
{
    auto& devices = services.globals.getAudioDeviceManager();

    // The lock taken inside isDeviceSelected is free again before the device manager is called.
    // While any device is accepted this test is true for all names, so a toggle would remove;
    // comboBoxChanged keeps the list disabled in that mode.
    if (isDeviceSelected (deviceName, isInput))
        devices.removeAllowedProgramChangeDevice (deviceName);
    else
        devices.addAllowedProgramChangeDevice (deviceName);

    // Saved after the change so that the stored list includes it.
    services.settings.saveAllowedPCDevices (services.globals);
}

} // namespace vux
