#pragma once

#include "document/RackSpace.h"
#include "ui/window/MainPanel.h"

namespace vux
{

class ActivityIndicatorComponent;
class IOAudioProcessor;
class RackSpaceManager;
class MeterComponent;
class VuxRackSlider;

/** The channel strips at the bottom of the main panel: for every input and output channel of
    the audio device a gain slider, a level meter, a signal light and a channel number that
    mutes the channel. The sliders drive the gains of the current rackspace's audio input and
    output blocks, so gains and mutes change with the rackspace.

    At most 16 strips per direction show at a time; paging buttons step through the groups.
    Collapsed, only the lights and the numbers remain. Message thread; the meters are fed by
    the main window's timer.
*/
class MainPanel::BottomPanelControls : public juce::Component,
                                       private juce::Button::Listener,
                                       private RackSpace::DeletionListener
{
public:
    explicit BottomPanelControls (MainPanel& owner);
    ~BottomPanelControls() override;

    /** Deletes every strip and hides the paging buttons. */
    void clearChannelStrips();

    /** Builds one strip per input and output channel of the device. */
    void createChannelStrips();

    /** Binds strip i of each direction to parameter i + 1 of the rackspace's input or output
        block, and recolours the channel numbers. */
    void bindToRackSpace (RackSpace& rackSpace);

    /** Feeds the meters (unless collapsed) and the signal lights; levels[i] is channel i + 1. */
    void updateOutputMeters (const juce::Array<float>& levels);
    void updateInputMeters (const juce::Array<float>& levels);

    /** Recolours the channel numbers from the current rackspace's mute flags. */
    void updateMuteStates();

    bool isCollapsed() const noexcept                { return collapsed; }
    void setCollapsed (bool shouldCollapse);

    int getNumStrips (bool isInput) const noexcept;
    int getFirstShown (bool isInput) const noexcept  { return isInput ? firstInput : firstOutput; }

    VuxRackSlider* getSlider (bool isInput, int index) const;
    MeterComponent* getMeter (bool isInput, int index) const;
    ActivityIndicatorComponent* getLight (bool isInput, int index) const;
    juce::Label* getChannelNumber (bool isInput, int index) const;
    juce::Button& getPagingButton (bool isInput, bool up) noexcept;
    juce::Label& getIOLabel (bool isInput) noexcept;

    /** The slider positions (0..100) of unity gain, where a double click returns. */
    static double inputUnityPosition();
    static double outputUnityPosition();

    static constexpr int groupSize = 16;
    static constexpr float signalThreshold = 0.001f;

    const juce::Colour normalColour = juce::Colours::darkgrey.darker (0.4f);
    const juce::Colour mutedColour = juce::Colours::darkred;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    class ChannelNumberLabel;
    class IOLabel;
    struct Strips;

    void buttonClicked (juce::Button* button) override;
    void rackSpaceAboutToBeDeleted (const juce::String& rackSpaceUid) override;
    void unbindSliders();
    void page (bool isInput, bool up);
    void feed (Strips& strips, const juce::Array<float>& levels, bool roundToHundredths);
    void buildStrips (Strips& strips, bool isInput, int count);
    void layOutStrips (Strips& strips, bool isInput);
    void updateIOLabelTexts();
    static IOAudioProcessor* findBlock (const RackSpaceManager& show, bool isInput);

    MainPanel& owner;
    juce::Image bottomTile, frameImage;
    bool collapsed = false;
    std::unique_ptr<Strips> inputs, outputs;
    std::unique_ptr<IOLabel> lblOUT, lblIN;
    int firstInput = 0, firstOutput = 0;
    RackSpace* boundRackSpace = nullptr;
    juce::ImageButton btnInputUp { "btnInputUp" }, btnInputDown { "btnInputDown" },
                      btnOutputUp { "btnOutputUp" }, btnOutputDown { "btnOutputDown" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BottomPanelControls)
};

} // namespace vux
