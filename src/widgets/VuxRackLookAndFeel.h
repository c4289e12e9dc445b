#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace vux
{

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
    // What the wiring view and the front panel hand the theme to draw. The views fill these
    // in from their rackspace, so the theme draws without knowing the views.

    /** A block's pin in the wiring view. */
    struct PinLook
    {
        int width = 0, height = 0;
        bool isInput = false, isMidi = false, isVirtual = false;
    };

    /** A block in the wiring view: its kind, its names and the badges it shows. */
    struct BlockLook
    {
        enum class Kind { node, audioInput, audioOutput };

        int width = 0, height = 0;
        Kind kind = Kind::node;
        int nodeCategory = 0;            // as the rackspace's node categories (7 a global block)
        bool placeholder = false, bypassed = false, muted = false;
        bool oscEnabled = false, scriptEnabled = false;
        juce::String displayName, handle;
        juce::Image categoryIcon;
    };

    /** A rack unit of the front panel. */
    struct RackUnitLook
    {
        int width = 0, height = 0, style = 0;
        bool dragOver = false, global = false;

        bool operator== (const RackUnitLook& other) const noexcept
        {
            return width == other.width && height == other.height && style == other.style && dragOver == other.dragOver
                    && global == other.global;
        }
    };

    //==============================================================================
    // What this theme adds to the class library's look-and-feel.
    virtual void drawPin (juce::Graphics&, const PinLook&, bool isMouseOver);
    virtual void drawConnector (juce::Graphics&, const juce::Path& line, bool isMidi, bool isMouseOver);
    virtual juce::Image getPanelBackgroundImage() = 0;
    virtual juce::Image getEditorBackgroundImage() = 0;
    virtual void drawPluginBlock (juce::Graphics&, const BlockLook&) = 0;
    virtual void drawRackUnit (juce::Graphics&, const RackUnitLook&) = 0;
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
