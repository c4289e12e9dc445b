#pragma once

#include "ui/common/ProgramServices.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace vux
{

/** The recorder's settings: the folder recordings go to, the input channels, the bit depth
    and whether MIDI input is recorded too, with the free space at the folder.

    Inside the options dialog it only edits the settings. On its own (the record button's
    "Recording Options" window) it also offers the start mode and "Start", which ends the
    modal state of the window that holds it with startNow or startAtTime, and estimates the
    space a recording takes.

    Every setting is written and saved the moment it changes; the page keeps no copy of the
    channel set. Message thread. */
class OptionsRecording : public juce::Component,
                         public juce::Button::Listener,
                         public juce::ComboBox::Listener,
                         public juce::Slider::Listener
{
public:
    enum Result { cancelled = 0, startNow = 2, startAtTime = 3 };

    OptionsRecording (const ProgramServices& services, bool inOptionsDialog);
    ~OptionsRecording() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;
    void comboBoxChanged (juce::ComboBox*) override;
    void sliderValueChanged (juce::Slider*) override;

    /** Refreshes the free space, the space estimate and whether "Start" is enabled. */
    void updateSpaceEstimate();

    /** Whether the channel (0 based) is in the stored set; false outside it. */
    bool isRecordChannelSelected (int channel) const;

    /** Takes a folder as the recording folder when it is an existing directory (what "..."
        does with the chooser's answer); false, changing nothing, otherwise. */
    bool chooseRecordFolder (const juce::File& folder);

    /** The chosen start time, hour 0..23 and minute 0..59. */
    int getStartHour() const;
    int getStartMinute() const;

    /** The start time a delayed start arms: that hour and minute of today, or of tomorrow
        when that moment has passed. */
    static juce::Time getDelayedStartTime (juce::Time now, int hour, int minute);

    /** The hour and minute a delayed start offers: a quarter of an hour from now, the minute
        carrying into the hour and the hour wrapping past midnight (23:50 gives 00:05). */
    static std::pair<int, int> getSuggestedStartTime (juce::Time now);

    /** The space estimate's text for that many channels; warning tells whether the hour's
        estimate exceeds the free gigabytes. */
    static juce::String describeSpaceRequired (int numChannels, int bitDepth, double sampleRate,
                                               juce::int64 freeGigabytes, bool& warning);

    /** Free bytes on the volume of the folder, or of its nearest existing parent (at most
        five levels up); 0 when it cannot be read. */
    static juce::int64 getFreeBytesAt (const juce::File& folder);

    /** Runs the page on its own in the "Recording Options" window over the parent: the
        window's result, and for startAtTime the chosen hour and minute. */
    static int runModal (const ProgramServices& services, juce::Component* parent, int& hour, int& minute);

    class RecordChannelSelector;

    /** The parts the tests and the window drive. */
    juce::Button& getStartButton() noexcept            { return *btnRecordNow; }
    juce::ComboBox& getStartTypeBox() noexcept         { return *cbRecordingStartType; }
    juce::ComboBox& getBitDepthBox() noexcept          { return *cbBitDepth; }
    juce::Slider& getHoursSlider() noexcept            { return *sliderStartHours; }
    juce::Slider& getMinutesSlider() noexcept          { return *sliderStartMinutes; }
    juce::ToggleButton& getRecordMidiToggle() noexcept { return *tglRecordMidi; }
    RecordChannelSelector& getChannelList() noexcept   { return *lbxInputChannels; }
    juce::String getSpaceRequiredText() const          { return lblSpaceRequired->getText(); }
    juce::String getFreeSpaceText() const              { return lblFreeSpace->getText(); }
    juce::String getRecordFolderText() const           { return lblRecordFolder->getText(); }

private:
    void addLabel (std::unique_ptr<juce::Label>& label, const juce::String& name, const juce::String& text,
                   juce::Rectangle<int> bounds);
    void addTextButton (std::unique_ptr<juce::TextButton>& button, const juce::String& name, const juce::String& text,
                        const juce::String& tooltip);
    void addTimeSlider (std::unique_ptr<juce::Slider>& slider, const juce::String& name, int maximum, int x);
    void showStartTime (bool shouldShow);
    void finish (int result);
    juce::PropertiesFile& settings() const;

    const ProgramServices services;
    const bool inOptionsDialog;
    double sampleRate = 0.0;

    std::unique_ptr<juce::Label> lblRecordFolder;
    std::unique_ptr<juce::TextButton> btnRootRecordFolder;
    std::unique_ptr<juce::Label> lblFolderTitle, lblChannelsTitle;
    std::unique_ptr<RecordChannelSelector> lbxInputChannels;
    std::unique_ptr<juce::TextButton> btnSelectAll, btnClearAll, btnRecordNow;
    std::unique_ptr<juce::ComboBox> cbRecordingStartType;
    std::unique_ptr<juce::Slider> sliderStartHours;
    std::unique_ptr<juce::Label> lblTimeSeparator;
    std::unique_ptr<juce::Slider> sliderStartMinutes;
    std::unique_ptr<juce::Label> lblStartMode, lblStartTimeTitle;
    std::unique_ptr<juce::ComboBox> cbBitDepth;
    std::unique_ptr<juce::Label> lblBitDepthTitle, lblSpaceRequired, lblFreeSpace;
    std::unique_ptr<juce::ToggleButton> tglRecordMidi;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OptionsRecording)
};

//==============================================================================
/** The input channels, two to a row, each with a tick box read from the stored set. */
class OptionsRecording::RecordChannelSelector : public juce::ListBox,
                                                 private juce::ListBoxModel
{
public:
    /** Lists the inputs of the program's audio device. */
    explicit RecordChannelSelector (const ProgramServices& services);
    ~RecordChannelSelector() override;

    void paint (juce::Graphics&) override;

    /** Adds (true) or removes every listed channel; channels beyond the list stay. */
    void setAllChannels (bool select);

    /** Flips the row's left (or, with second, right) channel when it is listed. */
    void toggleChannel (int row, bool second);

    const juce::StringArray& getChannelNames() const noexcept { return channelNames; }

    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent&) override;

    /** Whether the channel (0 based) is in the stored set; false outside it. */
    bool isChannelSelected (int channel) const;

private:
    void selectionChanged();
    float getTickSize() const;

    AppSettings& appSettings;
    juce::StringArray channelNames;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RecordChannelSelector)
};

} // namespace vux
