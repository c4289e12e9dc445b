#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace vux
{

class AudioMixerProcessor;
class VuxRackKnob;
class VuxRackLabel;
class VuxRackMeter;
class VuxRackSlider;

/** One channel strip of the audio mixer's editor: the pair numbers, a volume fader with two
    meters, the channel's name, solo and mute, a balance (or pan) knob, the output pair and
    the stereo/mono switch of its input. The controls mirror the block's parameters. */
class AudioMixerChannelComponent : public juce::Component,
                                   private juce::Button::Listener,
                                   private juce::ComboBox::Listener
{
public:
    AudioMixerChannelComponent (AudioMixerProcessor& block, int channelNumber);
    ~AudioMixerChannelComponent() override;

    /** Shows a parameter of this strip (k = index mod 7) without sending it back. */
    void showParameter (int kind, float value);

    /** Shows the channel's name on its label. */
    void showName (const juce::String& name);

    /** Shows the levels on the two meters. */
    void showLevels (float left, float right);

    /** Asks for a new channel name (a double click does it); tests answer it. */
    std::function<bool (juce::String& name)> askForName;

    static juce::String balanceCaption()  { return "    BALANCE    "; }
    static juce::String panCaption()      { return "      PAN      "; }

    juce::Label lblChannelNumber { "lblChannelNumber" };
    juce::TextButton btnSolo { "btnSolo" }, btnMute { "btnMute" };
    std::unique_ptr<VuxRackMeter> meterLeft, meterRight;
    std::unique_ptr<VuxRackSlider> sliderMain;
    std::unique_ptr<VuxRackKnob> knobBalance;
    juce::ComboBox cbOutputSelection { "cbOutputSelection" };
    std::unique_ptr<VuxRackLabel> lblChannelName;
    juce::ImageButton btnInputMode { "btnInputMode" };

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDoubleClick (const juce::MouseEvent&) override;

private:
    void buttonClicked (juce::Button*) override;
    void comboBoxChanged (juce::ComboBox*) override;
    void switchInputMode();
    void showInputMode (bool mono);

    AudioMixerProcessor& block;
    const int channel;
    const int volumeIndex, balanceIndex, muteIndex, soloIndex, outputIndex;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioMixerChannelComponent)
};

} // namespace vux
