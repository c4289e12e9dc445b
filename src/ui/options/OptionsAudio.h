#pragma once

#include "ui/common/ProgramServices.h"
#include "ui/options/AudioDeviceSettingsPanel.h"

#include <functional>
#include <memory>

namespace vux
{


/** The "Audio" page: the audio device type, devices, channels, sample rate and buffer size.

    While the page exists (the whole time the options dialog is open) the show is silent:
    its rackspaces are deactivated and the program's device is closed. The page tries every
    choice on a device manager of its own. "Apply Settings" hands the page's set-up to the
    program's device manager and rebuilds the show on it; without Apply, closing the page
    reopens the device it closed and activates the rackspaces again. Message thread. */
class OptionsAudio : public juce::Component,
                     public juce::ComboBox::Listener,
                     public juce::ChangeListener,
                     public juce::Button::Listener
{
public:
    explicit OptionsAudio (const ProgramServices& services);
    ~OptionsAudio() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;
    void comboBoxChanged (juce::ComboBox*) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    void refreshControls();

    /** Opens the pending set-up on the page's manager unless it runs already; an error is
        shown. */
    void applyPendingSetup();

    /** "Apply Settings" shows while the pending set-up has an output channel. */
    void updateApplyButton();

    /** What "Apply Settings" does: checks the page's device, hides the dialog window and
        rebuilds the show on the page's device. False (with a warning) when the page's device
        has no output channel. */
    bool applySettings();

    /** Rebuilds the show from a snapshot; when that fails the snapshot is written to a
        recovery file in the settings folder, the user is told, and the file is returned. */
    static juce::File rebuildShow (RackSpaceManager& show, const juce::XmlElement& snapshot);

    int getRowHeight() const noexcept                          { return rowHeight; }
    juce::AudioDeviceManager& getPageDeviceManager() noexcept  { return pageDeviceManager; }
    juce::AudioDeviceManager::AudioDeviceSetup& getPendingSetup() noexcept { return pendingSetup; }
    AudioDeviceSettingsPanel* getSettingsPanel() const noexcept { return settingsPanel.get(); }
    juce::ComboBox* getDeviceTypeBox() const noexcept          { return deviceTypeBox.get(); }
    juce::TextButton& getApplyButton() noexcept                { return *applyButton; }

    /** Device types offered besides the program's own (JACK, ALSA): the tests' types. */
    using DeviceTypeFactory = std::function<std::unique_ptr<juce::AudioIODeviceType>()>;
    static void addExtraDeviceType (DeviceTypeFactory factory);

private:
    class PageDeviceManager : public juce::AudioDeviceManager
    {
    protected:
        void createAudioDeviceTypes (juce::OwnedArray<juce::AudioIODeviceType>& types) override;
    };


    const ProgramServices services;
    PageDeviceManager pageDeviceManager;
    std::unique_ptr<juce::ComboBox> deviceTypeBox;
    std::unique_ptr<juce::Label> deviceTypeLabel;
    std::unique_ptr<AudioDeviceSettingsPanel> settingsPanel;
    juce::String settingsPanelType;
    const int rowHeight = AudioDeviceSettingsPanel::rowHeight;
    std::unique_ptr<juce::XmlElement> initialDeviceState;
    std::unique_ptr<juce::TextButton> applyButton;
    juce::AudioDeviceManager::AudioDeviceSetup pendingSetup;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OptionsAudio)
};

} // namespace vux
