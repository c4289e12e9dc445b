#include "ui/options/ChannelSelectorListBox.h"

#include "app/AppSettings.h"
#include "app/Globals.h"
#include "app/VuxAudioDeviceManager.h"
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

    for (int i = 0; i < count; ++i)
        channelNames.add (i < deviceNames.size() ? deviceNames[i] : "Audio out " + juce::String (i + 1));

    // A stored output the device lacks still shows, ticked, so that it can be unticked. A
    // damaged setting naming an absurd channel does not make the list endless.
    constexpr int mostChannelsListed = 1024;
    const auto highest = juce::jmin (mostChannelsListed - 1, services.settings.getMetronomeChannels().getHighestBit());

    for (int i = channelNames.size(); i <= highest; ++i)
        channelNames.add ("Audio out " + juce::String (i + 1) + " (not present)");

    setModel (this);
    setOutlineThickness (1);
}

OptionsGeneral::ChannelSelectorListBox::~ChannelSelectorListBox()
{
    setModel (nullptr);
}

bool OptionsGeneral::ChannelSelectorListBox::isChannelSelected (int channelIndex) const
{
    return channelIndex >= 0 && services.settings.getMetronomeChannels()[channelIndex];
}

int OptionsGeneral::ChannelSelectorListBox::getNumRows()
{
    return (channelNames.size() + 1) / 2;
}

float OptionsGeneral::ChannelSelectorListBox::getTickSize() const
{
    return (float) getRowHeight() * 0.75f;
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

    const auto t = getTickSize();
    const auto tickY = ((float) height - t) / 2.0f;
    auto& look = getLookAndFeel();
    g.setFont ((float) height * 0.6f);
    const auto textColour = findColour (juce::ListBox::textColourId, true);

    const auto drawChannel = [&] (int index, float tickX, int textX, int textWidth)
    {
        look.drawTickBox (g, *this, tickX, tickY, t, t, isChannelSelected (index), true, true, false);
        g.setColour (textColour);
        g.drawText (channelNames[index], textX, 0, textWidth, height, juce::Justification::centredLeft, true);
    };

    const auto left = 2 * row;
    drawChannel (left, 4.0f, (int) (t + 8.0f), (int) ((float) (width / 2) - t - 8.0f));

    if (left + 1 < channelNames.size())
    {
        const auto half = getWidth() / 2;
        drawChannel (left + 1, (float) half, (int) ((float) half + t + 4.0f), (int) ((float) (width - half) - t - 4.0f));
    }
}

void OptionsGeneral::ChannelSelectorListBox::listBoxItemClicked (int row, const juce::MouseEvent& event)
{
    selectRow (row);

    const auto x = (float) event.x;
    const auto t = getTickSize();
    const auto half = (float) (getWidth() / 2);

    if (x < t + 4.0f)
        toggleChannel (row, false);
    else if (x > half && x <= half + t)
        toggleChannel (row, true);
}

void OptionsGeneral::ChannelSelectorListBox::toggleChannel (int row, bool rightHalf)
{
    const auto index = 2 * row + (rightHalf ? 1 : 0);

    if (row < channelNames.size() && juce::isPositiveAndBelow (index, channelNames.size()))
    {
        auto& settings = services.settings;
        auto channels = settings.getMetronomeChannels();
        channels.setBit (index, ! channels[index]);
        settings.userSettings->setValue ("metronomeChannels", channels.toString (2));
        settings.saveIfNeeded();

        if (auto* background = services.show.getBackgroundRackspace())
            background->connectMetronomeOutputs();
    }

    repaint();
}

} // namespace vux
