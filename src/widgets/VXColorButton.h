#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

namespace vux
{

/** A text button that shows a chosen colour as a strip under its text and lets the user
    change it with a colour selector in a call-out box. Each colour the user picks is
    announced with a change message (asynchronously, on the message thread); the owner reads
    `colour` then.
*/
class VXColorButton : public juce::TextButton,
                      public juce::ChangeListener,
                      public juce::ChangeBroadcaster
{
public:
    explicit VXColorButton (const juce::String& buttonText);
    ~VXColorButton() override;

    /** The chosen colour; read and set directly by the owner. */
    juce::Colour colour { 0xff000000 };

    void paint (juce::Graphics& g) override;
    void clicked() override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    /** The selector of the open call-out box, or null. */
    juce::ColourSelector* getOpenSelector() const noexcept { return openSelector.getComponent(); }

private:
    // The call-out box owns the selector and may outlive this button: the button stops
    // listening when it goes, so a deleted button is never called back.
    juce::Component::SafePointer<juce::ColourSelector> openSelector;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VXColorButton)
};

} // namespace vux
