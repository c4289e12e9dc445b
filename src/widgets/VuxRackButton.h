#pragma once

#include "widgets/VuxRackWidget.h"

namespace vux
{

/** The button widget (type 3): on (value 1) or off (0), drawn from the look-and-feel's
    picture pair of its style. A click toggles it; MIDI drives it momentarily, or toggles it
    on each press with the momentary-to-latching option. */
class VuxRackButton : public VuxRackWidget,
                      private juce::Button::Listener
{
public:
    VuxRackButton (RackSpace* rackSpace, int style);
    ~VuxRackButton() override;

    static constexpr int numStyles = 9;

    void setValue (bool displayOnly, float value) override;
    void setTooltip (const juce::String& text) override;
    void resized() override;

    void midiControllerChanged (float value) override;
    bool handlesMIDIValueItself() const override     { return btnMomToLatch; }

    void forwardMouseDown (const juce::MouseEvent&) override;

    /** MIDI presses toggle the button instead of holding it. */
    void setMomentaryToLatching (bool shouldLatch)   { btnMomToLatch = shouldLatch; }
    bool isMomentaryToLatching() const noexcept      { return btnMomToLatch; }

    juce::ImageButton& getButton() noexcept          { return button; }

protected:
    float valueShownFor (float value) const override;
    void writeKindAttributes (juce::XmlElement& element) const override;
    void readKindAttributes (const juce::XmlElement& element) override;

private:
    bool isOnAt (float value) const noexcept;
    void buttonClicked (juce::Button*) override;

    juce::ImageButton button;
    std::atomic<bool> btnMomToLatch { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VuxRackButton)
};

} // namespace vux
