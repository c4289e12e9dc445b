#pragma once

#include "ui/GraphEditorPanel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace vux
{

class RackUnit;
class VuxRackWidget;

/** The base of the application's look-and-feel: the dark theme's drawing of a few standard
    controls, and the pictures, fonts, colours and sizes that the wiring view, the front panel
    and its widgets read.

    Abstract: DefaultLookAndFeel draws the blocks, rack units and widgets. Built, read and
    drawn with on the message thread only.
*/
class VuxRackLookAndFeel : public juce::LookAndFeel_V3
{
public:
    VuxRackLookAndFeel();
    ~VuxRackLookAndFeel() override;

    //==============================================================================
    // What this theme adds to the class library's look-and-feel.
    virtual void drawPin (juce::Graphics&, GraphEditorPanel::PinComponent&, bool isMouseOver);
    virtual void drawConnector (juce::Graphics&, GraphEditorPanel::ConnectorComponent&, bool isMouseOver);
    virtual juce::Image getPanelBackgroundImage() = 0;
    virtual juce::Image getEditorBackgroundImage() = 0;
    virtual void drawPluginBlock (juce::Graphics&, GraphEditorPanel::PluginComponent&) = 0;
    virtual void drawRackUnit (juce::Graphics&, RackUnit&) = 0;
    virtual void drawWidgetBackground (juce::Graphics&, VuxRackWidget&) = 0;
    virtual void createWidgetStyles() = 0;

    /** Every concrete theme draws the resizer bars itself. */
    void drawStretchableLayoutResizerBar (juce::Graphics&, int w, int h, bool isVerticalBar,
                                          bool isMouseOver, bool isMouseDragging) override = 0;

    /** The icon of a block of that node category (0 none, 1 effect, 2 instrument, 3 MIDI,
        5 audio input, 6 audio output, any other the icon of other blocks). */
    juce::Image getBlockCategoryIcon (int nodeCategory) const;

    //==============================================================================
    // Standard controls.
    int getDefaultScrollbarWidth() override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool isMouseOver, bool isButtonDown) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool isMouseOver, bool isButtonDown) override;
    void drawTickBox (juce::Graphics&, juce::Component&, float x, float y, float w, float h,
                      bool ticked, bool isEnabled, bool isMouseOver, bool isButtonDown) override;
    void drawAlertBox (juce::Graphics&, juce::AlertWindow&, const juce::Rectangle<int>& textArea, juce::TextLayout&) override;
    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    juce::Button* createDocumentWindowButton (int buttonType) override;
    void drawLevelMeter (juce::Graphics&, int width, int height, float level) override;

    //==============================================================================
    // Read directly by the wiring view, the front panel and the widgets.
    juce::Colour audioConnectionColour { 0xff000000 };
    juce::Colour midiConnectionColour { 0xffff0000 };
    juce::Colour resizerBarColour { 0xff555555 };
    juce::Colour resizerBarHighlightColour { 0x664682b4 };
    float connectionThickness = 4.0f;
    int pinSize = 16;
    juce::Font blockTitleFont { 13.0f, juce::Font::bold };
    juce::Font blockSubtitleFont { 11.0f, juce::Font::plain };
    juce::Image oscEnabledIcon;
    juce::Image scriptEnabledIcon;
    int stylePreviewSize = 32;
    juce::OwnedArray<juce::Image> blockCategoryIcons;   // effect, instrument, MIDI, other, audio in, audio out
    int panelMarginX = 45;
    int panelMarginY = 10;

    /** A button widget's pictures: shown while it is on (held down), and while it is off. */
    struct ButtonImagePair
    {
        juce::Image pressed, released;
    };

    juce::Array<ButtonImagePair> buttonImagePairs;   // by button style
    juce::Font handwritingFont;
    juce::Image alertIcon;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VuxRackLookAndFeel)
};

} // namespace vux
