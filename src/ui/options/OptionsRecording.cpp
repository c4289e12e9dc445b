/*
 * Builds the page for recording settings and runs it either embedded in the options dialog or in a
 * modal window of its own. The constructor creates the controls, loads the stored values and sets
 * the size last. A callback that changes a setting stores it first and then calls
 * updateSpaceEstimate, because that method reads folder, channels and bit depth back from the
 * settings, not from the controls. The nested channel list writes the shared channel set itself
 * and finds the page through its parents. In the modal case finish ends the window's modal state,
 * and runModal then collects the start time.
 */
#include "ui/options/OptionsRecording.h"

#include "app/AppSettings.h"
#include "app/FileChoosers.h"
#include "app/Globals.h"
#include "app/PlatformText.h"
#include "app/VuxAudioDeviceManager.h"
#include "ui/options/ChannelPairRow.h"
#include "ui/options/OptionsPageLook.h"
#include "ui/options/OptionsPageStyle.h"

namespace vux
{

namespace
{
// These numbers serve both as the stored setting and as combo box item ids. JUCE reserves id 0 for
// "nothing selected", so an entry here must not be 0.
constexpr int bitDepths[] = { 8, 16, 24, 32 };

juce::String perUnit (double bytes, const char* unit)
{
    return PlatformText::describeSize (bytes) + "/" + unit;
}

// Prefers the rate the open device reports and skips a rate of zero or less. The constructor calls
// this once and keeps the answer, so the estimate does not follow a device change while the page
// is open.
double openDeviceSampleRate (Globals& globals)
{
    if (auto* device = globals.getAudioDeviceManager().getCurrentAudioDevice())
        if (device->getCurrentSampleRate() > 0.0)
            return device->getCurrentSampleRate();

    // No device open: the rate the show last ran at.
    return globals.getDeviceSetup().sampleRate;
}
} // namespace

//==============================================================================
OptionsRecording::OptionsRecording (const ProgramServices& programServices, bool isInOptionsDialog)
    : services (programServices),
      inOptionsDialog (isInOptionsDialog),
      sampleRate (openDeviceSampleRate (services.globals))
{
    addLabel (lblRecordFolder, "lblRecordFolder", "<default>", { 8, 48, 448, 16 });
    lblRecordFolder->setTooltip ("Your recordings will be saved under this folder");
    addTextButton (btnRootRecordFolder, "btnRootRecordFolder", "...", "Select master folder for your recordings");
    addLabel (lblFolderTitle, "new label", "Vux recording master folder:", { 8, 16, 480, 16 });
    addLabel (lblChannelsTitle, "new label", "Select input channels:", { 8, 104, 232, 16 });

    // The list has to exist before updateSpaceEstimate runs at the end of the constructor, since
    // that method counts its channels.
    lbxInputChannels = std::make_unique<RecordChannelSelector> (services);
    addAndMakeVisible (lbxInputChannels.get());

    addTextButton (btnSelectAll, "btnSelectAll", "Select all", "Select all channels");
    addTextButton (btnClearAll, "btnClearAll", "Clear all", "Deselect all channels");
    addTextButton (btnRecordNow, "btnRecordNow", "Start", "Start recording");
    btnRecordNow->setColour (juce::TextButton::buttonColourId, juce::Colour (0xff8f0303));

    cbRecordingStartType = std::make_unique<juce::ComboBox> ("cbRecordingStartType");
    addAndMakeVisible (cbRecordingStartType.get());
    cbRecordingStartType->setBounds (112, 536, 184, 24);

    // The maximum is inclusive and the slider steps by 1, so hours run 0 to 23 and minutes 0 to
    // 59, the same limits getStartHour and getStartMinute enforce.
    addTimeSlider (sliderStartHours, "sliderStartHours", 23, 304);
    addLabel (lblTimeSeparator, "new label", ":", { 344, 530, 16, 24 });
    addTimeSlider (sliderStartMinutes, "sliderStartMinutes", 59, 360);
    addLabel (lblStartMode, "lblStartMode", "Record start mode:", { 112, 512, 150, 16 });
    addLabel (lblStartTimeTitle, "lblStartTimeTitle", "Start time:", { 304, 512, 88, 16 });
    lblStartTimeTitle->setJustificationType (juce::Justification::centred);

    cbBitDepth = std::make_unique<juce::ComboBox> ("cbBitDepth");
    addAndMakeVisible (cbBitDepth.get());
    cbBitDepth->setTooltip ("Recording bit depth");
    cbBitDepth->setBounds (16, 536, 80, 24);

    addLabel (lblBitDepthTitle, "new label", "Bit depth", { 16, 512, 80, 16 });
    addLabel (lblSpaceRequired, "lblSpaceRequired", {}, { 16, 572, 464, 16 });
    addLabel (lblFreeSpace, "lblFreeSpace", PlatformText::describeWholeGigabytes (0) + " available.", { 8, 72, 480, 16 });
    lblFreeSpace->setTooltip ("Amount of free space at specified location");
    lblFreeSpace->setColour (juce::Label::textColourId, juce::Colour (0xff808080));

    tglRecordMidi = std::make_unique<juce::ToggleButton> ("Record MIDI input ");
    tglRecordMidi->setName ("tglRecordMidi");
    tglRecordMidi->setTooltip ("Record all midi data into a file with separate track for each device");
    tglRecordMidi->setBounds (8, 472, 480, 24);
    addAndMakeVisible (tglRecordMidi.get());
    tglRecordMidi->addListener (this);

    // The listener is attached before the boxes are filled, so the selections made below choose
    // their notification type with care: a synchronous one would enter comboBoxChanged while the
    // page is still being built.
    for (auto* box : { cbRecordingStartType.get(), cbBitDepth.get() })
    {
        box->setEditableText (false);
        box->setJustificationType (juce::Justification::centredLeft);
        box->setTextWhenNothingSelected ({});
        box->setTextWhenNoChoicesAvailable ("(no choices)");
        box->addListener (this);
    }

    // Stored values go into the controls without notification, because the page already listens
    // and would otherwise write back what it has just read.
    lblRecordFolder->setText (services.settings.getRecordFolder(), juce::dontSendNotification);
    showStartTime (false);
    tglRecordMidi->setToggleState (settings().getBoolValue ("recordMIDI", false), juce::dontSendNotification);

    // The controls are hidden, not left out, so updateSpaceEstimate and the accessors can
    // dereference them in both modes. The start time controls are already hidden by showStartTime
    // above.
    if (inOptionsDialog)
    {
        // The casts give the braced list a single element type; the pointers come from different
        // component classes.
        for (juce::Component* c : { (juce::Component*) cbRecordingStartType.get(), (juce::Component*) btnRecordNow.get(),
                                    (juce::Component*) lblStartMode.get(), (juce::Component*) lblSpaceRequired.get() })
            c->setVisible (false);
    }
    else
    {
        // The item ids are the Result values themselves, which lets buttonClicked hand the
        // selected id straight to finish.
        cbRecordingStartType->addItem ("Start immediately", startNow);
        cbRecordingStartType->addItem ("Delayed start", startAtTime);
        // The notification is posted, so comboBoxChanged runs once the constructor is done, finds
        // startNow and leaves the start time hidden.
        cbRecordingStartType->setSelectedId (startNow, juce::sendNotificationAsync);
    }

    // With the depth as item id, 24 is stored when "24bit" is picked, and no table is needed to
    // translate it.
    for (auto depth : bitDepths)
        cbBitDepth->addItem (juce::String (depth) + "bit", depth);

    // A stored depth that matches no item, such as 20, shows the last entry, 32. The setting
    // itself is not rewritten until the user picks a depth.
    const auto storedDepth = settings().getIntValue ("recordBitDepth", 16);

    if (std::find (std::begin (bitDepths), std::end (bitDepths), storedDepth) != std::end (bitDepths))
        cbBitDepth->setSelectedId (storedDepth, juce::dontSendNotification);
    else
        cbBitDepth->setSelectedItemIndex (cbBitDepth->getNumItems() - 1, juce::dontSendNotification);

    // Runs after the folder, MIDI toggle and channel list are in place, as it reads their state to
    // fill both space labels and enable "Start".
    updateSpaceEstimate();
    // setSize calls resized, which dereferences the child controls, so it must follow their
    // creation.
    setSize (500, 600);
}

OptionsRecording::~OptionsRecording() = default;

// Dereferences without a check: the user settings must exist for as long as the page does.
juce::PropertiesFile& OptionsRecording::settings() const
{
    return *services.settings.userSettings;
}

// Creates the label in the caller's member, which keeps ownership; the page only refers to it as a
// child. For the folder label the bounds given here are replaced in resized, where its width
// follows the page.
void OptionsRecording::addLabel (std::unique_ptr<juce::Label>& label, const juce::String& name, const juce::String& text,
                                 juce::Rectangle<int> bounds)
{
    label = std::make_unique<juce::Label> (name, text);
    OptionsPageStyle::styleLabel (*label, juce::Justification::centredLeft);
    label->setBounds (bounds);
    addAndMakeVisible (label.get());
}

// Sets no bounds, so a button added through here needs a line in resized to become visible on
// screen.
void OptionsRecording::addTextButton (std::unique_ptr<juce::TextButton>& button, const juce::String& name,
                                      const juce::String& text, const juce::String& tooltip)
{
    button = std::make_unique<juce::TextButton> (name);
    button->setButtonText (text);
    button->setTooltip (tooltip);
    addAndMakeVisible (button.get());
    button->addListener (this);
}

// The range starts at 0 with a step of 1, so the value is a whole number held as a double.
// Position and size are fixed apart from x, and resized does not touch them.
void OptionsRecording::addTimeSlider (std::unique_ptr<juce::Slider>& slider, const juce::String& name, int maximum, int x)
{
    slider = std::make_unique<juce::Slider> (name);
    slider->setTooltip ("Time when recording should start");
    slider->setRange (0.0, maximum, 1.0);
    slider->setSliderStyle (juce::Slider::IncDecButtons);
    slider->setTextBoxStyle (juce::Slider::TextBoxAbove, false, 80, 20);
    slider->setBounds (x, 536, 40, 32);
    addAndMakeVisible (slider.get());
    slider->addListener (this);
}

//==============================================================================
void OptionsRecording::paint (juce::Graphics& g)
{
    OptionsPageLook::fillBackground (g, *this);
    OptionsPageLook::drawSeparator (g, -1, 38, getWidth());
    OptionsPageLook::drawSeparator (g, 1, 504, getWidth());
}

// Places the controls that depend on the page's width; the others keep the bounds from the
// constructor. At the usual width of 500 the folder label ends at 456 and its button spans 464 to
// 496. The list ends at y 464, just above the MIDI toggle at 472.
void OptionsRecording::resized()
{
    const auto w = getWidth();
    lblRecordFolder->setBounds (8, 48, w - 52, 16);
    btnRootRecordFolder->setBounds (w - 36, 48, 32, 18);
    lbxInputChannels->setBounds (8, 136, w - 12, 328);
    btnSelectAll->setBounds (w - 68, 104, 63, 18);
    btnClearAll->setBounds (w - 140, 104, 63, 18);
    btnRecordNow->setBounds (w - 84, 528, 78, 40);
}

// Switches the sliders, the colon and the title together, so that no part of the time entry is
// left alone on the page.
void OptionsRecording::showStartTime (bool shouldShow)
{
    for (juce::Component* c : { (juce::Component*) sliderStartHours.get(), (juce::Component*) sliderStartMinutes.get(),
                                (juce::Component*) lblTimeSeparator.get(), (juce::Component*) lblStartTimeTitle.get() })
        c->setVisible (shouldShow);
}

//==============================================================================
void OptionsRecording::buttonClicked (juce::Button* button)
{
    // An empty File stands for no choice, and then the stored folder stays. The current recording
    // folder is passed along as the chooser's starting point.
    if (button == btnRootRecordFolder.get())
    {
        const auto folder = FileChoosers::chooseFolder ("Please select the root folder for your recordings...",
                                                        juce::File (services.settings.getRecordFolder()));

        if (folder != juce::File())
            chooseRecordFolder (folder);
    }
    else if (button == btnSelectAll.get() || button == btnClearAll.get())
    {
        // The comparison doubles as the argument: true for "Select all", false for "Clear all".
        // The list stores the change and refreshes the page itself, so no estimate call is needed
        // here.
        lbxInputChannels->setAllChannels (button == btnSelectAll.get());
    }
    else if (button == btnRecordNow.get())
    {
        // Passes on startNow (2) or startAtTime (3), which becomes the return value of runModal.
        finish (cbRecordingStartType->getSelectedId());
    }
    else if (button == tglRecordMidi.get())
    {
        settings().setValue ("recordMIDI", tglRecordMidi->getToggleState());
        services.settings.saveIfNeeded();
        // MIDI alone is something to record: "Start" follows at once.
        updateSpaceEstimate();
    }
}

// Checks before it changes anything, so a rejected folder leaves label and setting as they were.
// The store has to come before updateSpaceEstimate, which asks the settings for the folder and is
// not given this one.
bool OptionsRecording::chooseRecordFolder (const juce::File& folder)
{
    if (folder.getFullPathName().isEmpty() || ! folder.isDirectory())
        return false;

    lblRecordFolder->setText (folder.getFullPathName(), juce::dontSendNotification);
    settings().setValue ("recordFolder", folder.getFullPathName());
    services.settings.saveIfNeeded();
    updateSpaceEstimate();
    return true;
}

void OptionsRecording::comboBoxChanged (juce::ComboBox* box)
{
    if (box == cbRecordingStartType.get())
    {
        // Any id other than startNow counts as delayed, including 0 for no selection.
        const auto delayed = box->getSelectedId() != startNow;
        showStartTime (delayed);

        if (delayed)
        {
            // The suggestion is computed anew whenever a delayed start is chosen, so switching to
            // "Start immediately" and back replaces a time the user had entered.
            const auto [hour, minute] = getSuggestedStartTime (juce::Time::getCurrentTime());
            sliderStartHours->setValue (hour, juce::dontSendNotification);
            sliderStartMinutes->setValue (minute, juce::dontSendNotification);
        }
    }
    else if (box == cbBitDepth.get())
    {
        // The id is the depth in bits. It is stored first because the estimate reads
        // "recordBitDepth" and not the box.
        settings().setValue ("recordBitDepth", box->getSelectedId());
        services.settings.saveIfNeeded();
        updateSpaceEstimate();
    }
}

void OptionsRecording::sliderValueChanged (juce::Slider* slider)
{
    if (slider == sliderStartHours.get() || slider == sliderStartMinutes.get())
        OptionsPageLook::openValueBoxAfterKeyChange (*slider);
}

// The parent is the window that holds the page as its content, and its modal state is the one to
// end. Without a parent the call has no effect.
void OptionsRecording::finish (int result)
{
    if (auto* parent = getParentComponent())
        parent->exitModalState (result);
}

//==============================================================================
int OptionsRecording::getStartHour() const
{
    // Rounds because the slider works in doubles, and clamps so that callers get an hour a
    // juce::Time can be built from.
    return juce::jlimit (0, 23, juce::roundToInt (sliderStartHours->getValue()));
}

int OptionsRecording::getStartMinute() const
{
    return juce::jlimit (0, 59, juce::roundToInt (sliderStartMinutes->getValue()));
}

std::pair<int, int> OptionsRecording::getSuggestedStartTime (juce::Time now)
{
    // Works in minutes since midnight so that the modulo handles both carries. 14:52 gives 892 +
    // 15 = 907, which is 15:07; 23:45 gives 1440, which wraps to 0 and so to 00:00.
    const auto total = (now.getHours() * 60 + now.getMinutes() + 15) % (24 * 60);
    return { total / 60, total % 60 };
}

juce::Time OptionsRecording::getDelayedStartTime (juce::Time now, int hour, int minute)
{
    // Takes only the date from the given moment and sets seconds and milliseconds to 0, in local
    // time. getMonth counts from 0, as the juce::Time constructor expects.
    const auto at = [hour, minute] (juce::Time day)
    {
        return juce::Time (day.getYear(), day.getMonth(), day.getDayOfMonth(), hour, minute, 0, 0, true);
    };

    // Because the seconds are dropped, the current minute usually counts as past: at 14:30:20 a
    // choice of 14:30 is earlier than now and moves to tomorrow. Exactly at 14:30:00.000 it is not
    // earlier and stays today.
    const auto today = at (now);

    // Midday tomorrow names tomorrow's date whatever the clocks do overnight.
    if (today < now)
        return at (juce::Time (now.getYear(), now.getMonth(), now.getDayOfMonth(), 12, 0, 0, 0, true)
                   + juce::RelativeTime::days (1));

    return today;
}

bool OptionsRecording::isRecordChannelSelected (int channel) const
{
    return lbxInputChannels->isChannelSelected (channel);
}

//==============================================================================
juce::int64 OptionsRecording::getFreeBytesAt (const juce::File& folder)
{
    // A recording folder need not exist yet, so the search climbs towards a parent that does. If
    // a/b/c is missing with its parent b, two steps reach a. After five steps the last candidate
    // is still tested below.
    auto existing = folder;

    for (int level = 0; level < 5 && ! existing.isDirectory(); ++level)
        existing = existing.getParentDirectory();

    return existing.isDirectory() ? existing.getBytesFreeOnVolume() : 0;
}

// Pure calculation from its arguments, with no page state. MIDI data is not part of the figure.
juce::String OptionsRecording::describeSpaceRequired (int numChannels, int bitDepth, double rate,
                                                      juce::int64 freeGigabytes, bool& warning)
{
    // Cleared first, so the early return for no channels also leaves a defined value in the
    // caller's variable.
    warning = false;

    if (numChannels <= 0)
        return PlatformText::describeSize (0.0) + " (no channels selected)";

    // Bytes per sample times channels times samples per minute. Two channels at 24 bit and 48000
    // Hz give 2 * 3 * 48000 * 60 = 17,280,000 bytes a minute and 1,036,800,000 an hour.
    const auto perMinute = numChannels * (bitDepth / 8) * rate * 60.0;
    const auto perHour = perMinute * 60.0;
    auto text = "Space required: " + perUnit (perMinute, "min") + ", " + perUnit (perHour, "hr");

    // Compares in decimal gigabytes, the unit updateSpaceEstimate passes in. The example above
    // needs 1.0368, so it warns with 1 gigabyte free and not with 2.
    if (perHour / 1.0e9 > (double) freeGigabytes)
    {
        warning = true;
        text << " (Less than 1Hr of space available!)";
    }

    return text;
}

void OptionsRecording::updateSpaceEstimate()
{
    const auto freeBytes = getFreeBytesAt (juce::File (services.settings.getRecordFolder()));
    // Integer division rounds down: 1,900,000,000 free bytes count as 1 gigabyte. The warning
    // therefore tends to come early, not late.
    const auto gigabytes = freeBytes / 1000000000;
    lblFreeSpace->setText (PlatformText::describeWholeGigabytes (freeBytes) + " available.", juce::dontSendNotification);

    int selected = 0;

    // Counts within the listed channels. Stored channels beyond the current device's inputs do not
    // add to the estimate or enable "Start".
    for (int channel = 0; channel < lbxInputChannels->getChannelNames().size(); ++channel)
        if (isRecordChannelSelected (channel))
            ++selected;

    // Either one channel or the MIDI toggle is enough, so a recording of MIDI alone can be started
    // while the text still says that no channels are selected.
    btnRecordNow->setEnabled (selected > 0 || tglRecordMidi->getToggleState());

    bool warning = false;
    const auto text = describeSpaceRequired (selected, settings().getIntValue ("recordBitDepth", 16), sampleRate,
                                             gigabytes, warning);

    lblSpaceRequired->setText (text, juce::dontSendNotification);

    // The label is reused for each update, so a red left from an earlier warning has to be taken
    // off again; it then falls back to its default text colour.
    if (warning)
        lblSpaceRequired->setColour (juce::Label::textColourId, juce::Colours::red.brighter (0.4f));
    else
        lblSpaceRequired->removeColour (juce::Label::textColourId);
}

//==============================================================================
int OptionsRecording::runModal (const ProgramServices& services, juce::Component* parent, int& hour, int& minute)
{
    // The page lives on the stack, so it is handed over as non-owned: a window that deleted its
    // content would free this object a second time.
    OptionsRecording page (services, false);
    juce::DialogWindow::LaunchOptions options;
    options.content.setNonOwned (&page);
    options.dialogTitle = "Recording Options";
    options.dialogBackgroundColour = OptionsPageStyle::getBackgroundColour();
    options.componentToCentreAround = parent;
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = true;
    options.resizable = false;

    // Blocks until the window's modal state ends, which is what allows a stack object as content.
    // JUCE offers this call only when modal loops are permitted in the build.
    const auto result = options.runModal();
    // Read after the loop and before the page goes out of scope. Both are written for every
    // result, so callers must look at the result before they use them.
    hour = page.getStartHour();
    minute = page.getStartMinute();
    return result;
}

//==============================================================================
OptionsRecording::RecordChannelSelector::RecordChannelSelector (const ProgramServices& services)
    : juce::ListBox ("lbxInputChannels", nullptr),
      appSettings (services.settings)
{
    // The list is its own model. The base was given nullptr because the model part is not
    // constructed until after the ListBox part.
    setModel (this);
    setOutlineThickness (1);

    auto& globals = services.globals;
    // The number of rows follows this count, and the device merely supplies names. With 4 inputs
    // and 2 device names, the last two read "Input 3" and "Input 4".
    const auto numInputs = globals.getNumInputChannels();
    juce::StringArray deviceNames;

    if (auto* device = globals.getAudioDeviceManager().getCurrentAudioDevice())
        deviceNames = device->getInputChannelNames();

    for (int channel = 0; channel < numInputs; ++channel)
        channelNames.add (channel < deviceNames.size() ? deviceNames[channel] : "Input " + juce::String (channel + 1));

    // The list had no names when the model was set, so it has to count its rows again now.
    updateContent();
}

OptionsRecording::RecordChannelSelector::~RecordChannelSelector()
{
    // The model base is destroyed before the ListBox base, which would otherwise be left holding a
    // dangling pointer.
    setModel (nullptr);
}

// Asks the settings each time, so there is no cached state to go stale. The upper end needs no
// check, as a bit that was never set reads as false.
bool OptionsRecording::RecordChannelSelector::isChannelSelected (int channel) const
{
    return channel >= 0 && appSettings.getRecordChannels()[channel];
}

int OptionsRecording::RecordChannelSelector::getNumRows()
{
    // Rounds up so that an odd last channel gets a row: 5 channels make 3 rows, and none make 0.
    return (channelNames.size() + 1) / 2;
}

void OptionsRecording::RecordChannelSelector::paint (juce::Graphics& g)
{
    juce::ListBox::paint (g);

    if (channelNames.isEmpty())
    {
        g.setColour (juce::Colour (0xff808080));
        g.setFont (13.0f);
        g.drawText ("No input channels", 0, 0, getWidth(), getHeight() / 2, juce::Justification::centred, true);
    }
}

// Painting and hit testing both take the size from here; if they differed, clicks would miss the
// drawn boxes.
float OptionsRecording::RecordChannelSelector::getTickSize() const
{
    return ChannelPairRow::getTickSize (getRowHeight());
}

void OptionsRecording::RecordChannelSelector::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool)
{
    // Row 2 holds channels 4 and 5. JUCE may ask for rows past the end of the list, hence the
    // range check.
    const auto left = 2 * row;

    if (! juce::isPositiveAndBelow (left, channelNames.size()))
        return;

    const ChannelPairRow::Channel leftChannel { channelNames[left], isChannelSelected (left) };
    // With an odd count the last row has no right half. The name lookup below is still harmless,
    // since a StringArray returns an empty string outside its range, and the painter gets nullptr.
    const auto hasRight = left + 1 < channelNames.size();
    const ChannelPairRow::Channel rightChannel { channelNames[left + 1], hasRight && isChannelSelected (left + 1) };

    // The right half starts at half the row's width.
    ChannelPairRow::paint (g, *this, width, height, width / 2, getTickSize(), findColour (juce::ListBox::textColourId),
                           leftChannel, hasRight ? &rightChannel : nullptr);
}

void OptionsRecording::RecordChannelSelector::listBoxItemClicked (int row, const juce::MouseEvent& event)
{
    selectRow (row);

    // The event position is relative to the row, and half the visible row width matches the split
    // used when painting. A click outside both boxes selects the row and changes no channel.
    switch (ChannelPairRow::hitTest ((float) event.x, (float) (getVisibleRowWidth() / 2), getTickSize()))
    {
        case ChannelPairRow::Half::left:   toggleChannel (row, false); break;
        case ChannelPairRow::Half::right:  toggleChannel (row, true); break;
        case ChannelPairRow::Half::none:   break;
    }
}

void OptionsRecording::RecordChannelSelector::toggleChannel (int row, bool second)
{
    // Row 1 gives channel 2 on the left and 3 on the right. With 5 channels, the right half of row
    // 2 would be channel 5, which fails the check below.
    const auto channel = 2 * row + (second ? 1 : 0);

    if (row >= 0 && channel < channelNames.size())
    {
        // Reads the whole set, flips one bit and stores the set again, so the other channels keep
        // their state.
        auto channels = appSettings.getRecordChannels();
        channels.setBit (channel, ! channels[channel]);
        appSettings.setRecordChannels (channels);
        selectionChanged();
    }

    repaint();
}

void OptionsRecording::RecordChannelSelector::setAllChannels (bool select)
{
    auto channels = appSettings.getRecordChannels();
    // Touches only the bits of the listed channels, starting at 0; the bits above them are written
    // back as they were.
    channels.setRange (0, channelNames.size(), select);
    appSettings.setRecordChannels (channels);
    repaint();
    selectionChanged();
}

// Looks the page up through the parent chain, so a list that stands outside such a page still
// stores its changes and just skips the refresh.
void OptionsRecording::RecordChannelSelector::selectionChanged()
{
    if (auto* page = findParentComponentOfClass<OptionsRecording>())
        page->updateSpaceEstimate();
}

} // namespace vux
