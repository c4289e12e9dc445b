/*
 * Builds and lays out the controls for one audio device type and turns the user's choices into a
 * pending set-up shared with the page. A change message from the device manager leads to
 * refreshControls(), which creates, refills or removes controls to match the device now open and
 * then fits the panel's height to them. In the other direction, comboBoxChanged() and the channel
 * lists write into the pending set-up; a device choice also asks the page to apply it, while the
 * rest just update the page's Apply button. Controls may be null at any time, so the layout and
 * the handlers work with whichever exist.
 */
#include "ui/options/AudioDeviceSettingsPanel.h"

#include "ui/options/OptionsAudio.h"

namespace vux
{

namespace
{
// The rate is in Hz: 512 samples at 44100 give "512 samples (11.6 ms)", and at a rate of 0 they
// give 10.7 ms.
juce::String describeBufferSize (int samples, double rate)
{
    // A device that reports no rate is described against 48 kHz.
    const auto effectiveRate = rate > 0.0 ? rate : 48000.0;
    return juce::String (samples) + " samples (" + juce::String (samples * 1000.0 / effectiveRate, 1) + " ms)";
}

void attachLabel (juce::Label& label, juce::Component& owner)
{
    // The label sits to the left of its owner and follows it, so resized() places the owners and
    // leaves the labels alone.
    label.setJustificationType (juce::Justification::centredRight);
    label.attachToComponent (&owner, true);
}
} // namespace

//==============================================================================
AudioDeviceSettingsPanel::AudioDeviceSettingsPanel (juce::AudioIODeviceType& t, const SetupDetails& details)
    : type (t), setup (details)
{
    // Only registers for changes; the controls do not exist until refreshControls() runs. The
    // manager must be non-null and outlive the panel, since the destructor uses it again.
    setup.manager->addChangeListener (this);
}

AudioDeviceSettingsPanel::~AudioDeviceSettingsPanel()
{
    setup.manager->removeChangeListener (this);
}

std::unique_ptr<juce::ComboBox> AudioDeviceSettingsPanel::makeBoxWithLabel (std::unique_ptr<juce::Label>& label,
                                                                            const juce::String& text)
{
    auto box = std::make_unique<juce::ComboBox>();
    // The box joins the panel before the label is attached, because an attached label takes its
    // parent from the component it belongs to.
    addAndMakeVisible (box.get());
    label = std::make_unique<juce::Label> (juce::String(), text);
    attachLabel (*label, *box);
    return box;
}

//==============================================================================
void AudioDeviceSettingsPanel::refreshControls()
{
    // Existing controls are kept and refilled where possible, so this can run repeatedly.
    // Selections are set without notification, otherwise showing the current device would count as
    // a user's choice and be applied again.
    auto* device = setup.manager->getCurrentAudioDevice();
    const auto separate = type.hasSeparateInputsAndOutputs();

    // A type whose devices cover both directions gets this single box, labelled "Device:", even
    // when no outputs are wanted; the input box below is then not created.
    if (setup.maxNumOutputChannels > 0 || ! separate)
    {
        if (outputDeviceDropDown == nullptr)
        {
            outputDeviceDropDown = makeBoxWithLabel (outputDeviceLabel, separate ? "Output Device:" : "Device:");
            outputDeviceDropDown->addListener (this);
        }

        fillDeviceList (*outputDeviceDropDown, false);

        // Item ids are the device index plus one. An index of -1, for a device not in the list,
        // becomes id 0, which a ComboBox treats as no selection.
        if (device != nullptr)
            outputDeviceDropDown->setSelectedId (type.getIndexOfDevice (device, false) + 1, juce::dontSendNotification);
    }

    if (setup.maxNumInputChannels > 0 && separate)
    {
        if (inputDeviceDropDown == nullptr)
        {
            inputDeviceDropDown = makeBoxWithLabel (inputDeviceLabel, "Input Device:");
            inputDeviceDropDown->setColour (juce::ComboBox::backgroundColourId, juce::Colours::transparentBlack);
            inputDeviceDropDown->addListener (this);
        }

        fillDeviceList (*inputDeviceDropDown, true);

        if (device != nullptr)
            inputDeviceDropDown->setSelectedId (type.getIndexOfDevice (device, true) + 1, juce::dontSendNotification);
    }

    refreshControlPanelButton();

    if (device != nullptr && device->hasControlPanel())
    {
        if (resetDeviceButton == nullptr)
        {
            resetDeviceButton = std::make_unique<juce::TextButton> ("Reset device",
                "Resets the audio interface - sometimes needed after changing a device's properties in its custom control panel");
            addAndMakeVisible (resetDeviceButton.get());
            resetDeviceButton->addListener (this);
        }
    }
    else
    {
        resetDeviceButton.reset();
    }

    if (device != nullptr)
    {
        refreshChannelList (outputChanList, outputChanLabel, false, *device);
        refreshChannelList (inputChanList, inputChanLabel, true, *device);
        refreshSampleRates (*device);
        refreshBufferSizes (*device);
    }
    else
    {
        // Rates and buffer sizes can be listed only by an open device, so these rows go when there
        // is none.
        sampleRateDropDown.reset();
        sampleRateLabel.reset();
        bufferSizeDropDown.reset();
        bufferSizeLabel.reset();

        // Id -1 is the "none" entry that fillDeviceList() adds.
        for (auto* box : { outputDeviceDropDown.get(), inputDeviceDropDown.get() })
            if (box != nullptr)
                box->setSelectedId (-1, juce::dontSendNotification);
    }

    sendLookAndFeelChange();
    resized();

    // The height follows from the layout just made: the lowest child's bottom plus 4 pixels.
    // Setting the size may call resized() again, which does no harm because the layout does not
    // depend on the panel's height.
    int bottom = 0;

    for (auto* child : getChildren())
        bottom = juce::jmax (bottom, child->getBottom());

    setSize (getWidth(), bottom + 4);
}

void AudioDeviceSettingsPanel::refreshChannelList (std::unique_ptr<ChannelSelectorListBox>& list, std::unique_ptr<juce::Label>& label,
                                                   bool isInput, juce::AudioIODevice& device)
{
    const auto maximum = isInput ? setup.maxNumInputChannels : setup.maxNumOutputChannels;
    const auto minimum = isInput ? setup.minNumInputChannels : setup.minNumOutputChannels;
    const auto names = isInput ? device.getInputChannelNames() : device.getOutputChannelNames();

    // The list appears only if there is something to choose. With a minimum of 2, a device with 2
    // channels must keep both on, so no list is shown; with 4 channels it is.
    if (maximum > 0 && minimum < names.size())
    {
        if (list == nullptr)
        {
            list = std::make_unique<ChannelSelectorListBox> (setup, isInput ? ChannelSelectorListBox::inputs : ChannelSelectorListBox::outputs,
                                                             isInput ? "(no audio input channels found)" : "(no audio output channels found)");
            addAndMakeVisible (list.get());
            label = std::make_unique<juce::Label> (juce::String(), isInput ? "Active input channels:" : "Active output channels:");
            label->setJustificationType (juce::Justification::centredRight);
            label->attachToComponent (list.get(), true);
        }

        // Runs for a new list as well as an existing one, since the constructor leaves the names
        // empty.
        list->reloadChannelNames();
    }
    else
    {
        label.reset();
        list.reset();
    }
}

void AudioDeviceSettingsPanel::refreshSampleRates (juce::AudioIODevice& device)
{
    if (sampleRateDropDown == nullptr)
        sampleRateDropDown = makeBoxWithLabel (sampleRateLabel, "Sample rate:");
    else
        sampleRateDropDown->clear (juce::sendNotificationAsync);

    sampleRateDropDown->removeListener (this);

    // The rounded rate serves as the item id, so 44100.0 becomes "44100 Hz" with id 44100 and
    // comboBoxChanged() can store the id directly as the rate.
    for (auto rate : device.getAvailableSampleRates())
        sampleRateDropDown->addItem (juce::String (juce::roundToInt (rate)) + " Hz", juce::roundToInt (rate));

    sampleRateDropDown->setSelectedId (juce::roundToInt (device.getCurrentSampleRate()), juce::dontSendNotification);
    sampleRateDropDown->addListener (this);
}

void AudioDeviceSettingsPanel::refreshBufferSizes (juce::AudioIODevice& device)
{
    if (bufferSizeDropDown == nullptr)
        bufferSizeDropDown = makeBoxWithLabel (bufferSizeLabel, "Audio buffer size:");
    else
        bufferSizeDropDown->clear (juce::sendNotificationAsync);

    bufferSizeDropDown->removeListener (this);

    // Here the id is the number of samples; the milliseconds in the text depend on the device's
    // current rate.
    for (auto size : device.getAvailableBufferSizes())
        bufferSizeDropDown->addItem (describeBufferSize (size, device.getCurrentSampleRate()), size);

    bufferSizeDropDown->setSelectedId (device.getCurrentBufferSizeSamples(), juce::dontSendNotification);
    bufferSizeDropDown->addListener (this);
}

void AudioDeviceSettingsPanel::fillDeviceList (juce::ComboBox& box, bool isInput)
{
    const auto names = type.getDeviceNames (isInput);
    box.clear (juce::dontSendNotification);

    // Ids start at 1 because a ComboBox reserves 0 for no selection. The order must stay that of
    // getDeviceNames(), as refreshControls() selects by device index.
    for (int i = 0; i < names.size(); ++i)
        box.addItem (names[i], i + 1);

    box.addItem (noDeviceText(), -1);
    // "None" is the starting choice; refreshControls() replaces it when a device is open.
    box.setSelectedId (-1, juce::dontSendNotification);
}

void AudioDeviceSettingsPanel::refreshControlPanelButton()
{
    // The old button is deleted on each call, so a pointer from getControlPanelButton() does not
    // survive a refresh.
    showUIButton.reset();

    if (auto* device = setup.manager->getCurrentAudioDevice(); device != nullptr && device->hasControlPanel())
    {
        showUIButton = std::make_unique<juce::TextButton> ("Control panel", "Opens the device's own control panel");
        addAndMakeVisible (showUIButton.get());
        showUIButton->addListener (this);
    }

    resized();
}

//==============================================================================
void AudioDeviceSettingsPanel::resized()
{
    // Outside an options page the panel falls back on its own rowHeight of 24, which makes the gap
    // between rows 6.
    const auto* page = findParentComponentOfClass<OptionsAudio>();
    const auto h = page != nullptr ? page->getRowHeight() : rowHeight;
    const auto space = h / 4;
    const auto w = getWidth();
    // The left 35 percent is kept for the attached labels. A panel 500 wide has its controls at x
    // 175 with a width of 300.
    const juce::Rectangle<int> column (juce::roundToInt (0.35 * w), 0, juce::roundToInt (0.6 * w), 3000);
    auto y = 0;

    const auto placeRow = [&] (juce::Component* c, int height)
    {
        // A missing control does not move y on, so it leaves no gap.
        if (c == nullptr)
            return;

        c->setBounds (column.getX(), y, column.getWidth(), height);
        y += height + space;
    };

    const auto listHeight = [h] (ChannelSelectorListBox& list)
    {
        // Shows between 2 rows and as many as 100 / h allows, but never an upper limit below 2.
        // With h at 24 and list rows of 22 pixels, 8 channels show 4 rows: 4 * 22 + 2 * 1 = 90
        // pixels; the rest scroll.
        const auto rows = juce::jlimit (2, juce::jmax (2, 100 / h), list.getNumRows());
        return rows * list.getRowHeight() + 2 * list.getOutlineThickness();
    };

    placeRow (outputDeviceDropDown.get(), h);
    placeRow (inputDeviceDropDown.get(), h);

    for (auto* list : { outputChanList.get(), inputChanList.get() })
        if (list != nullptr)
            placeRow (list, listHeight (*list));

    y += 2 * space;
    placeRow (sampleRateDropDown.get(), h);
    placeRow (bufferSizeDropDown.get(), h);
    y += space;

    if (showUIButton != nullptr || resetDeviceButton != nullptr)
    {
        auto x = column.getX();

        // The two buttons share a line, each as wide as its text, and the second moves left when
        // the first is absent.
        for (auto* button : { showUIButton.get(), resetDeviceButton.get() })
        {
            if (button == nullptr)
                continue;

            button->changeWidthToFitText (h);
            button->setTopLeftPosition (x, y);
            x += button->getWidth() + space;
        }

        y += h + space;
    }
}

//==============================================================================
void AudioDeviceSettingsPanel::updatePageApplyButton()
{
    if (auto* page = findParentComponentOfClass<OptionsAudio>())
        page->updateApplyButton();
}

void AudioDeviceSettingsPanel::comboBoxChanged (juce::ComboBox* box)
{
    if (box == nullptr)
        return;

    auto& pending = *setup.pendingSetup;

    // Box pointers that are null cannot match here, since box itself was checked above.
    if (box == outputDeviceDropDown.get() || box == inputDeviceDropDown.get())
    {
        // Both names are read again whichever box changed. The "none" entry has a negative id and
        // is stored as an empty name, not as its visible text.
        if (outputDeviceDropDown != nullptr)
            pending.outputDeviceName = outputDeviceDropDown->getSelectedId() < 0 ? juce::String() : outputDeviceDropDown->getText();

        if (inputDeviceDropDown != nullptr)
            pending.inputDeviceName = inputDeviceDropDown->getSelectedId() < 0 ? juce::String() : inputDeviceDropDown->getText();

        // With a single box, its one choice names the device for both directions.
        if (! type.hasSeparateInputsAndOutputs())
            pending.inputDeviceName = pending.outputDeviceName;

        // Channels picked for the former device need not fit the new one, so the changed direction
        // returns to the default channels.
        if (box == inputDeviceDropDown.get())
            pending.useDefaultInputChannels = true;
        else
            pending.useDefaultOutputChannels = true;

        if (auto* page = findParentComponentOfClass<OptionsAudio>())
            page->applyPendingSetup();
    }
    else if (box == sampleRateDropDown.get())
    {
        // Id 0 means nothing is selected, as after clearing the box, and leaves the pending rate
        // as it was.
        if (box->getSelectedId() > 0)
            pending.sampleRate = box->getSelectedId();
    }
    else if (box == bufferSizeDropDown.get())
    {
        if (box->getSelectedId() > 0)
            pending.bufferSize = box->getSelectedId();
    }

    updatePageApplyButton();
}

void AudioDeviceSettingsPanel::buttonClicked (juce::Button* button)
{
    if (button == showUIButton.get())
        showDeviceControlPanel();
    else if (button == resetDeviceButton.get())
        resetDevice();
}

void AudioDeviceSettingsPanel::showDeviceControlPanel()
{
    auto* device = setup.manager->getCurrentAudioDevice();

    if (device == nullptr)
        return;

    // Nothing else of the program takes input while the device's own panel runs.
    juce::Component blocker;
    blocker.setOpaque (true);
    blocker.addToDesktop (0);
    blocker.enterModalState (false);
    // The call must stay between entering and leaving the modal state, which blocks input for
    // exactly that time.
    const auto changed = device->showControlPanel();
    blocker.exitModalState (0);
    blocker.removeFromDesktop();

    if (changed)
    {
        // Closing comes first because the manager restarts a device only when none is open. It
        // also deletes the device, so the pointer above must not be used from here on.
        setup.manager->closeAudioDevice();
        setup.manager->restartLastAudioDevice();

        if (auto* window = getTopLevelComponent())
            window->toFront (true);
    }
}

void AudioDeviceSettingsPanel::resetDevice()
{
    // The same close and restart as after a control panel change, but without a condition.
    setup.manager->closeAudioDevice();
    setup.manager->restartLastAudioDevice();
    updatePageApplyButton();
}

void AudioDeviceSettingsPanel::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // The panel listens to the device manager, so a device opened, closed or altered elsewhere
    // also rebuilds the controls.
    refreshControls();
}

//==============================================================================
AudioDeviceSettingsPanel::ChannelSelectorListBox::ChannelSelectorListBox (const SetupDetails& details, Direction d,
                                                                          const juce::String& textWhenEmpty)
    : juce::ListBox ({}, nullptr), setup (details), direction (d), noItemsMessage (textWhenEmpty)
{
    // The list is its own model. The base constructor gets a null model because the ListBoxModel
    // part of this object is not yet constructed at that point.
    setModel (this);
    setOutlineThickness (1);
}

AudioDeviceSettingsPanel::ChannelSelectorListBox::~ChannelSelectorListBox()
{
    // The model part is destroyed before the ListBox part, so the link is cut while both still
    // exist.
    setModel (nullptr);
}

void AudioDeviceSettingsPanel::ChannelSelectorListBox::reloadChannelNames()
{
    // The names are a copy taken from the open device, so this has to run again after a device
    // change. Without a device the list is empty and paint() shows the message.
    items.clear();

    if (auto* device = setup.manager->getCurrentAudioDevice())
        items = direction == inputs ? device->getInputChannelNames() : device->getOutputChannelNames();

    // Makes the list ask getNumRows() again.
    updateContent();
    repaint();
}

int AudioDeviceSettingsPanel::ChannelSelectorListBox::getNumRows()
{
    return items.size();
}

void AudioDeviceSettingsPanel::ChannelSelectorListBox::paint (juce::Graphics& g)
{
    juce::ListBox::paint (g);

    if (items.isEmpty())
    {
        g.setColour (juce::Colour (0xff808080));
        g.setFont (13.0f);
        // Half the height is used, which centres the message a quarter of the way down.
        g.drawText (noItemsMessage, 0, 0, getWidth(), getHeight() / 2, juce::Justification::centred, true);
    }
}

void AudioDeviceSettingsPanel::ChannelSelectorListBox::paintListBoxItem (int row, juce::Graphics& g, int width, int height,
                                                                        bool selected)
{
    if (! juce::isPositiveAndBelow (row, items.size()))
        return;

    if (selected)
        g.fillAll (findColour (juce::TextEditor::highlightColourId).withMultipliedAlpha (0.3f));

    // The ticks show the pending set, which may differ from the channels the device is running.
    // Bit n stands for row n.
    const auto& channels = direction == inputs ? setup.pendingSetup->inputChannels : setup.pendingSetup->outputChannels;
    const auto on = channels[row];
    const auto rowH = getRowHeight();
    const auto tick = (float) height * 0.75f;

    // At a height of 22 the tick is 16.5 wide and starts at 10.5, so it ends at 27, the limit
    // listBoxItemClicked() tests. The name follows at 29.
    getLookAndFeel().drawTickBox (g, *this, (float) (rowH + 5) - tick, ((float) height - tick) / 2.0f, tick, tick,
                                  on, true, true, false);

    g.setFont ((float) height * 0.6f);
    g.setColour (findColour (juce::ListBox::textColourId, true).withMultipliedAlpha (on ? 1.0f : 0.6f));
    g.drawText (items[row], rowH + 7, 0, width - rowH - 9, height, juce::Justification::centredLeft, true);
}

void AudioDeviceSettingsPanel::ChannelSelectorListBox::listBoxItemClicked (int row, const juce::MouseEvent& e)
{
    selectRow (row);

    // A single click toggles only up to the tick box's right edge; further right it just selects
    // the row.
    if (e.x < getRowHeight() + 5)
        toggleChannel (row);
}

void AudioDeviceSettingsPanel::ChannelSelectorListBox::listBoxItemDoubleClicked (int row, const juce::MouseEvent&)
{
    // A double click toggles at any position in the row.
    toggleChannel (row);
}

void AudioDeviceSettingsPanel::ChannelSelectorListBox::returnKeyPressed (int row)
{
    toggleChannel (row);
}

void AudioDeviceSettingsPanel::ChannelSelectorListBox::toggleChannel (int row)
{
    if (! juce::isPositiveAndBelow (row, items.size()))
        return;

    auto& pending = *setup.pendingSetup;

    if (direction == inputs)
    {
        // The device manager ignores the channel set while the default flag is on, so the flag
        // must go off for the choice to count.
        pending.useDefaultInputChannels = false;
        toggleChannelBit (pending.inputChannels, row, setup.minNumInputChannels, setup.maxNumInputChannels);
    }
    else
    {
        pending.useDefaultOutputChannels = false;
        toggleChannelBit (pending.outputChannels, row, setup.minNumOutputChannels, setup.maxNumOutputChannels);
    }

    if (auto* page = findParentComponentOfClass<OptionsAudio>())
        page->updateApplyButton();

    repaint();
}

void AudioDeviceSettingsPanel::ChannelSelectorListBox::toggleChannelBit (juce::BigInteger& channels, int index,
                                                                        int minNumber, int maxNumber)
{
    const auto numActive = channels.countNumberOfSetBits();

    // Switching off is refused at the minimum: with a minimum of 1 and only channel 0 on, the set
    // stays as it is.
    if (channels[index])
    {
        if (numActive > minNumber)
            channels.setBit (index, false);

        return;
    }

    if (numActive >= maxNumber)
    {
        // With a maximum of 2, adding 3 to {0, 1} drops 0 and gives {1, 3}; adding 1 to {2, 3}
        // drops 3 and gives {1, 2}. One channel goes for the one that comes, so the count stays
        // the same.
        const auto lowest = channels.findNextSetBit (0);
        channels.clearBit (index > lowest ? lowest : channels.getHighestBit());
    }

    channels.setBit (index);
}

} // namespace vux
