/*
 * Shows the audio outputs two to a row and lets a click put each one in or out of the metronome's
 * set. The constructor fixes the list of names; painting and clicking both turn a row into the
 * channel indexes 2 * row and 2 * row + 1. Ticks are read from the stored setting at every paint,
 * so a toggle writes that setting, has the metronome reconnected and then repaints.
 */
#include "ui/options/ChannelSelectorListBox.h"

#include "app/AppSettings.h"
#include "app/Globals.h"
#include "app/VuxAudioDeviceManager.h"
#include "ui/options/ChannelPairRow.h"
#include "document/RackSpaceManager.h"
#include "document/BackgroundRackspace.h"

namespace vux
{

OptionsGeneral::ChannelSelectorListBox::ChannelSelectorListBox (const ProgramServices& programServices)
    : juce::ListBox ({}, nullptr),
      services (programServices)
{
    juce::StringArray deviceNames;

    if (auto* device = services.globals.getAudioDeviceManager().getCurrentAudioDevice())
        deviceNames = device->getOutputChannelNames();

    const auto count = services.globals.getNumOutputChannels();

    // The number of rows follows the globals' count, not the device's names: with a count of 4 and
    // two names, indexes 2 and 3 become "Audio out 3" and "Audio out 4".
    for (int i = 0; i < count; ++i)
        channelNames.add (i < deviceNames.size() ? deviceNames[i] : "Audio out " + juce::String (i + 1));

    // A stored output the device lacks still shows, ticked, so that it can be unticked. A
    // damaged setting naming an absurd channel does not make the list endless.
    constexpr int mostChannelsListed = 1024;
    const auto highest = juce::jmin (mostChannelsListed - 1, services.settings.getMetronomeChannels().getHighestBit());

    // An empty set has the highest bit -1, so nothing is added. With two names and a highest bit
    // of 4, indexes 2 to 4 are all added, ticked or not.
    for (int i = channelNames.size(); i <= highest; ++i)
        channelNames.add ("Audio out " + juce::String (i + 1) + " (not present)");

    // Comes after the names are filled, because setModel() asks getNumRows() at once.
    setModel (this);
    setOutlineThickness (1);
}

OptionsGeneral::ChannelSelectorListBox::~ChannelSelectorListBox()
{
    // The ListBoxModel base is destroyed before the ListBox base, which must not keep a pointer to
    // it.
    setModel (nullptr);
}

bool OptionsGeneral::ChannelSelectorListBox::isChannelSelected (int channelIndex) const
{
    return channelIndex >= 0 && services.settings.getMetronomeChannels()[channelIndex];
}

int OptionsGeneral::ChannelSelectorListBox::getNumRows()
{
    // Rounds up: 5 channels give 3 rows, the last with a left half only.
    return (channelNames.size() + 1) / 2;
}

float OptionsGeneral::ChannelSelectorListBox::getTickSize() const
{
    return ChannelPairRow::getTickSize (getRowHeight());
}

void OptionsGeneral::ChannelSelectorListBox::paint (juce::Graphics& g)
{
    juce::ListBox::paint (g);

    if (channelNames.isEmpty())
    {
        g.setColour (juce::Colour (0xff808080));
        g.setFont (13.0f);
        g.drawText (emptyListText, 0, 0, getWidth(), getHeight() / 2, juce::Justification::centred, true);
    }
}

void OptionsGeneral::ChannelSelectorListBox::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool)
{
    if (row >= channelNames.size())
        return;

    const auto left = 2 * row;
    const ChannelPairRow::Channel leftChannel { channelNames[left], isChannelSelected (left) };
    const auto hasRight = left + 1 < channelNames.size();
    // Past the end a StringArray yields an empty string, so this is valid on a last row without a
    // right half.
    const ChannelPairRow::Channel rightChannel { channelNames[left + 1], hasRight && isChannelSelected (left + 1) };

    // The right half starts at half the list's own width.
    ChannelPairRow::paint (g, *this, width, height, getWidth() / 2, getTickSize(), findColour (juce::ListBox::textColourId, true),
                           leftChannel, hasRight ? &rightChannel : nullptr);
}

void OptionsGeneral::ChannelSelectorListBox::listBoxItemClicked (int row, const juce::MouseEvent& event)
{
    selectRow (row);

    switch (ChannelPairRow::hitTest ((float) event.x, (float) (getWidth() / 2), getTickSize()))
    {
        case ChannelPairRow::Half::left:   toggleChannel (row, false); break;
        case ChannelPairRow::Half::right:  toggleChannel (row, true); break;
        case ChannelPairRow::Half::none:   break;
    }
}

void OptionsGeneral::ChannelSelectorListBox::toggleChannel (int row, bool rightHalf)
{
    // The right half of row 1 is index 3: flipping it turns a stored "101" into "1101".
    const auto index = 2 * row + (rightHalf ? 1 : 0);

    if (row < channelNames.size() && juce::isPositiveAndBelow (index, channelNames.size()))
    {
        auto& settings = services.settings;
        auto channels = settings.getMetronomeChannels();
        channels.setBit (index, ! channels[index]);
        settings.userSettings->setValue ("metronomeChannels", channels.toString (2));
        settings.saveIfNeeded();

        // Comes after the store, since the call is handed no channel set.
        if (auto* background = services.show.getBackgroundRackspace())
            background->connectMetronomeOutputs();
    }

    repaint();
}

} // namespace vux
