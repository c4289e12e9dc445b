/*
 * Shows a fixed notice in place of a missing plug-in's own editor. A nested component holds the
 * labels and draws the icon and separators, and the base class paints the background behind it.
 * The editor fills in the stored name and maker once, while it is constructed, and takes its size
 * from that component.
 */
#include "ui/blocks/ChameleonEditor.h"

#include "internal/audio/ChameleonAudioProcessor.h"

namespace vux
{

/** The labels, the bars and the icon of the editor. */
class ChameleonEditor::Content : public juce::Component
{
public:
    Content()
    {
        setupLabel (message, "new label", "This plugin is missing on this system", juce::Font (15.0f, juce::Font::bold),
                    juce::Justification::centredLeft);
        setupLabel (title, "new label", "Chameleon", juce::Font (48.0f), juce::Justification::centredLeft);
        title.setColour (juce::Label::textColourId, juce::Colour (0xa2f0ffff));
        setupLabel (info, "lblPluginInfo", "Name:\nManufacturer:\n", juce::Font (15.0f), juce::Justification::topLeft);
        setupLabel (advice, "new label",
                    "Vuxstage stored all settings (including the state) of this plugin.\n\n"
                    "You can either:\n   - Replace this plugin\n   - Reinstall it and then reopen the vux file",
                    juce::Font (15.0f), juce::Justification::topLeft);
        // Comes after the labels are set up, as setting the size calls resized(), which places
        // them.
        setSize (450, 300);
    }

    void paint (juce::Graphics& g) override
    {
        // Concentric rings stand for the block that takes on any plug-in's shape.
        const juce::Rectangle<float> icon (20.0f, 4.0f, 64.0f, 64.0f);
        const juce::Colour rings[] = { juce::Colours::orange, juce::Colours::limegreen, juce::Colours::deepskyblue };

        for (int i = 0; i < 3; ++i)
        {
            g.setColour (rings[i]);
            // The 64 pixel square is reduced by 4, 13 and 22 on each side, giving rings 56, 38 and
            // 20 wide that share one centre.
            g.drawEllipse (icon.reduced (4.0f + 9.0f * (float) i), 5.0f);
        }

        g.setColour (juce::Colour (0x88f0ffff));
        g.fillRect (0, 76, getWidth(), 2);
        g.fillRect (1, 169, getWidth(), 2);
    }

    void resized() override
    {
        // Leaves a small margin at the right: a width of 450 gives 445.
        const auto wide = juce::roundToInt (getWidth() * 0.9889);
        message.setBounds (0, 88, getWidth(), 24);
        title.setBounds (104, 0, 240, 64);
        info.setBounds (0, 120, wide, 56);
        advice.setBounds (0, 192, wide, 88);
    }

    juce::Label message, title, info, advice;

private:
    void setupLabel (juce::Label& label, const juce::String& name, const juce::String& text,
                     const juce::Font& font, juce::Justification justification)
    {
        label.setName (name);
        label.setText (text, juce::dontSendNotification);
        label.setFont (font);
        label.setJustificationType (justification);
        label.setEditable (false, false, false);
        addAndMakeVisible (label);
    }
};

ChameleonEditor::ChameleonEditor (ChameleonAudioProcessor& placeholder)
    : InternalPluginEditor (placeholder), content (std::make_unique<Content>())
{
    addAndMakeVisible (*content);

    const auto& description = placeholder.getStoredDescription();
    // Replaces the sample text set by Content. The description is read only here, so the label
    // keeps this text for the editor's lifetime.
    content->info.setText ("Name: \t\t" + description.name + "\nCompany: \t" + description.manufacturerName,
                           juce::dontSendNotification);
    setSize (content->getWidth(), content->getHeight());
}

ChameleonEditor::~ChameleonEditor()
{
    // The base destructor would detach too, but it runs after the content member is destroyed, so
    // the block has to be told here.
    detachFromBlock();
}

juce::String ChameleonEditor::getInfoText() const
{
    return content->info.getText();
}

void ChameleonEditor::resized()
{
    content->setBounds (getLocalBounds());
}

} // namespace vux
