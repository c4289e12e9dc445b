#pragma once

#include "ui/options/OptionsGeneral.h"

namespace vux
{

/** The metronome's outputs on the General page: one line per pair of output channels, the
    odd channel on the left half and the even one on the right, each with a tick box. A tick
    acts at once: the set is stored under "metronomeChannels" (base-2 text, channel 1 the
    lowest bit), saved, and the metronome is wired to it. The list keeps no copy of the set;
    it reads the stored one whenever it needs it.

    Outputs stored but not present on the device are listed too, marked " (not present)",
    so that they can be unticked. Message thread. */
class OptionsGeneral::ChannelSelectorListBox : public juce::ListBox,
                                               public juce::ListBoxModel
{
public:
    /** Lists the outputs of the program's audio device. */
    explicit ChannelSelectorListBox (const ProgramServices& services);
    ~ChannelSelectorListBox() override;

    void paint (juce::Graphics& g) override;

    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool rowIsSelected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent& event) override;

    /** True when the stored set holds that channel index (0 is output 1). */
    bool isChannelSelected (int channelIndex) const;

    /** Flips the channel shown on that line's left or right half, stores and saves the set,
        rewires the metronome and repaints. */
    void toggleChannel (int row, bool rightHalf);

    const juce::StringArray& getChannelNames() const noexcept { return channelNames; }

private:
    float getTickSize() const;

    const ProgramServices services;
    const juce::String emptyListText { "no channels" };
    juce::StringArray channelNames;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChannelSelectorListBox)
};

} // namespace vux
