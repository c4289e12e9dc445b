#pragma once

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace vux
{

/** The audio page's rows for one device type: output and input device, the active output
    and input channels, sample rate and buffer size, and the device's own control panel and
    reset. Device choices open at once on the page's own device manager; rate, buffer and
    channel choices wait in the page's pending set-up for "Apply Settings". Message thread. */
class AudioDeviceSettingsPanel : public juce::Component,
                                 public juce::ChangeListener,
                                 public juce::ComboBox::Listener,
                                 public juce::Button::Listener
{
public:
    /** What the panel and its channel lists work on. */
    struct SetupDetails
    {
        juce::AudioDeviceManager* manager = nullptr;
        juce::AudioDeviceManager::AudioDeviceSetup* pendingSetup = nullptr;
        int minNumInputChannels = 0, maxNumInputChannels = 256;
        int minNumOutputChannels = 0, maxNumOutputChannels = 256;
        bool useStereoPairs = false;
    };

    class ChannelSelectorListBox;

    static constexpr int rowHeight = 24;

    AudioDeviceSettingsPanel (juce::AudioIODeviceType& type, const SetupDetails& details);
    ~AudioDeviceSettingsPanel() override;

    void resized() override;
    void comboBoxChanged (juce::ComboBox*) override;
    void buttonClicked (juce::Button*) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    /** Rebuilds the rows from the device the page's manager runs. */
    void refreshControls();

    static juce::String noDeviceText() { return "<< none >>"; }

    juce::ComboBox* getOutputDeviceBox() const noexcept   { return outputDeviceDropDown.get(); }
    juce::ComboBox* getInputDeviceBox() const noexcept    { return inputDeviceDropDown.get(); }
    juce::ComboBox* getSampleRateBox() const noexcept     { return sampleRateDropDown.get(); }
    juce::ComboBox* getBufferSizeBox() const noexcept     { return bufferSizeDropDown.get(); }
    juce::Label* getOutputDeviceLabel() const noexcept    { return outputDeviceLabel.get(); }
    juce::TextButton* getControlPanelButton() const noexcept { return showUIButton.get(); }
    juce::TextButton* getResetButton() const noexcept     { return resetDeviceButton.get(); }
    ChannelSelectorListBox* getOutputChannels() const noexcept { return outputChanList.get(); }
    ChannelSelectorListBox* getInputChannels() const noexcept  { return inputChanList.get(); }

    /** Runs the device's control panel behind a modal blocker; a device that reports a
        change is reopened. */
    void showDeviceControlPanel();

    /** Closes the page's device and opens it again with its last set-up. */
    void resetDevice();

private:
    void fillDeviceList (juce::ComboBox& box, bool isInput);
    void refreshControlPanelButton();
    void refreshChannelList (std::unique_ptr<ChannelSelectorListBox>& list, std::unique_ptr<juce::Label>& label,
                             bool isInput, juce::AudioIODevice& device);
    void refreshSampleRates (juce::AudioIODevice& device);
    void refreshBufferSizes (juce::AudioIODevice& device);
    std::unique_ptr<juce::ComboBox> makeBoxWithLabel (std::unique_ptr<juce::Label>& label, const juce::String& text);
    void updatePageApplyButton();

    juce::AudioIODeviceType& type;
    const SetupDetails setup;

    std::unique_ptr<juce::ComboBox> outputDeviceDropDown, inputDeviceDropDown, sampleRateDropDown, bufferSizeDropDown;
    std::unique_ptr<juce::Label> outputDeviceLabel, inputDeviceLabel, sampleRateLabel, bufferSizeLabel,
                                 inputChanLabel, outputChanLabel;
    std::unique_ptr<juce::TextButton> showUIButton, resetDeviceButton;
    std::unique_ptr<ChannelSelectorListBox> inputChanList, outputChanList;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioDeviceSettingsPanel)
};

//==============================================================================
/** One direction's channels with tick boxes, read from and written to the pending set-up. */
class AudioDeviceSettingsPanel::ChannelSelectorListBox : public juce::ListBox,
                                                          private juce::ListBoxModel
{
public:
    enum Direction { inputs = 0, outputs = 1 };

    ChannelSelectorListBox (const SetupDetails& details, Direction direction, const juce::String& textWhenEmpty);
    ~ChannelSelectorListBox() override;

    void paint (juce::Graphics&) override;
    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent&) override;
    void listBoxItemDoubleClicked (int row, const juce::MouseEvent&) override;
    void returnKeyPressed (int row) override;

    void reloadChannelNames();

    /** Switches the channel of the row on or off in the pending set-up. */
    void toggleChannel (int row);

    /** Adds or removes a channel, keeping the set's size within the limits: a full set
        gives up its lowest channel when the new one lies above it, else its highest. */
    static void toggleChannelBit (juce::BigInteger& channels, int index, int minNumber, int maxNumber);

    const juce::StringArray& getChannelNames() const noexcept { return items; }

private:
    const SetupDetails setup;
    const Direction direction;
    const juce::String noItemsMessage;
    juce::StringArray items;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChannelSelectorListBox)
};

} // namespace vux
