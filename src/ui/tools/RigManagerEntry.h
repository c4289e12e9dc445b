#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vux
{

class ActivityIndicatorComponent;
class RigItem;
class RigManagerComponent;

/** One row of the rig manager's lists: a MIDI input without a global name, a global device
    name, or a global control name, with what it is bound to. It colours itself by the
    binding's state, flashes when matching MIDI arrives, learns a binding from incoming MIDI
    and offers every edit of its item in a menu. Every refresh of the window replaces all
    rows. Message thread.
*/
class RigManagerEntry : public juce::Component,
                        private juce::AsyncUpdater,
                        private juce::Button::Listener
{
public:
    RigManagerEntry (RigItem& item, RigManagerComponent& owner);
    ~RigManagerEntry() override;

    RigItem& getItem() const noexcept               { return item; }
    bool isLearning() const noexcept                { return learning; }
    void setLearning (bool shouldLearn);

    /** The colour that says how the binding stands. */
    juce::Colour getStateColour() const;

    juce::String getMainText() const;
    juce::String getOutputText() const;

    /** The row's part of an incoming message; true when it flashed. */
    bool handleIncomingMidi (const juce::String& deviceName, const juce::String& key, int code);

    /** Opens the menu at the button, or at the mouse pointer without one. */
    void showMenu (juce::Button* button);

    /** Carries out a menu choice (the menu's ids). */
    void performMenuChoice (int choice);

    void updateLabels();
    bool isLit() const;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& event) override;

    static constexpr juce::uint32 presentColour = 0xbf228b22;
    static constexpr juce::uint32 unboundColour = 0x7fff0000;
    static constexpr juce::uint32 missingColour = 0xbf808080;

private:
    void handleAsyncUpdate() override;
    void buttonClicked (juce::Button* button) override;
    void setGlobalName();
    void removeGlobalName();

    RigItem& item;
    RigManagerComponent& owner;
    bool learning = false;

    std::unique_ptr<ActivityIndicatorComponent> light;
    juce::Label lblName, lblMIDIOut;
    juce::ImageButton btnMenu;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RigManagerEntry)
};

} // namespace vux
