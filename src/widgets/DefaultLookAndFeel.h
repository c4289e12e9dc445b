#pragma once

#include "widgets/KnobArcCache.h"
#include "widgets/KnobPictureCache.h"
#include "widgets/ScaledImageCache.h"
#include "widgets/VuxRackLookAndFeel.h"

#include <array>
#include <list>
#include <optional>

namespace vux
{

/** The application's theme: dark grey with steel-blue highlights. It holds the widgets'
    film strips and plates, the rack units' frames and textures and the wiring view's block
    pictures, draws the front panel, its widgets and the wiring view, and registers the
    widget palette's styles. The application owns one and installs it as the default.
*/
class DefaultLookAndFeel : public VuxRackLookAndFeel
{
public:
    /** When the theme decodes its pictures and registers the widget styles: at once, or
        when loadPictures() is called, so that a start can show its splash (which needs the
        colours only) before it pays for pictures nothing on the splash shows. */
    enum class Pictures { now, later };

    explicit DefaultLookAndFeel (Pictures pictures = Pictures::now);
    ~DefaultLookAndFeel() override;

    /** Decodes the pictures and registers the widget styles; does nothing the second time. */
    void loadPictures();

    /** The widget colour that fills a tape label's band. */
    static constexpr int widgetFillColourId = 1000;

    /** What the theme reads of a knob or slider widget to draw it. */
    struct ContinuousWidgetLook
    {
        int style = 0;
        int backPlate = 7;
        bool backPlateVisible = true;
        float min = 0.0f, max = 1.0f;
        bool invert = false;
        int displayRange = 0;           // 2 shows the range

        // Knobs only: the arc round the knob (angles in radians, clockwise from twelve o'clock).
        float arcRadius = 0.68f;
        juce::Colour arcColour { juce::Colours::white };
        juce::Colour arcColourBelowCentre { juce::Colours::transparentBlack };
        float arcThickness = 6.0f;
        float arcTrackAlpha = 0.4f;
        float arcStartAngle = 1.2f * juce::MathConstants<float>::pi;
        float arcEndAngle = 2.8f * juce::MathConstants<float>::pi;
        float arcCentre = 0.0f;         // 0 or less: no centre
    };

    /** What the theme reads of any widget to draw its background and group tag. */
    struct WidgetBackgroundLook
    {
        bool backPlateVisible = false;
        int backPlate = 7;
        juce::Colour colour;            // the widget's colour 1000
        juce::String groupName;
    };

    //==============================================================================
    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                           float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPosProportional,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;
    int getSliderThumbRadius (juce::Slider&) override;
    void drawResizableFrame (juce::Graphics&, int w, int h, const juce::BorderSize<int>&) override;
    void drawStretchableLayoutResizerBar (juce::Graphics&, int w, int h, bool isVerticalBar,
                                          bool isMouseOver, bool isMouseDragging) override;
    void drawImageButton (juce::Graphics&, juce::Image*, int imageX, int imageY, int imageW, int imageH,
                          const juce::Colour& overlayColour, float imageOpacity, juce::ImageButton&) override;

    void drawPin (juce::Graphics&, const PinLook&, bool isMouseOver) override;
    void drawConnector (juce::Graphics&, const juce::Path& line, bool isMidi, bool isMouseOver) override;
    juce::Image getPanelBackgroundImage() override;
    juce::Image getEditorBackgroundImage() override;
    void drawPluginBlock (juce::Graphics&, const BlockLook&) override;
    void drawRackUnit (juce::Graphics&, const RackUnitLook&) override;
    void drawWidgetBackground (juce::Graphics&, VuxRackWidget&) override;
    void createWidgetStyles() override;

    //==============================================================================
    /** The knob of a knob widget: range arcs, plate and the film strip's frame for the inner
        slider's value. */
    void drawKnob (juce::Graphics&, int x, int y, int width, int height, const juce::Slider& inner, const ContinuousWidgetLook&);

    /** Whether knobs are drawn from the picture kept of their last drawing while nothing it
        was drawn from changed (on by default); off, every paint draws them anew. */
    void setKnobPicturesKept (bool shouldKeep);

    /** The fader of a slider widget: plate, track, range and thumb. */
    void drawFader (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                    const juce::Slider& inner, const ContinuousWidgetLook&);

    /** A widget's background (stretched plate or torn tape) and its group tag. */
    void drawWidgetBackground (juce::Graphics&, int width, int height, const WidgetBackgroundLook&);

    /** The square and letter colours of a group tag. One name always gives one colour. */
    static std::pair<juce::Colour, juce::Colour> getGroupTagColours (const juce::String& groupName);

    /** The film strip frame a knob shows for the inner slider's proportion q (0..1). */
    static int getFilmStripFrame (int frameCount, double proportion);

    /** Whether group tags show: the front panel is in edit mode or the setting
        "alwaysShowWidgetGroup" is on. */
    static bool shouldShowGroupTags();

    /** The film strip of a knob style (knobs, the pedal, drawbars) as built in, or an invalid
        image for an unknown style. A strip takes up to 32 MB decoded, so the theme keeps none:
        it is decoded through the image cache (shared with any other theme, let go a while after
        its last use) when a size it is drawn at is first needed. Message thread only.
    */
    juce::Image getFilmStrip (int style) const;

    static constexpr int numFilmStrips = 14;

    /** The built-in picture a style's film strip is decoded from (empty for an unknown style). */
    static juce::String getFilmStripPictureName (int style);

    //==============================================================================
    juce::OwnedArray<juce::Image> sliderThumbImages;
    juce::OwnedArray<juce::Image> widgetBackgroundImages;
    juce::Array<std::pair<juce::Image, juce::Image>> rackUnitStyles;   // (frame, texture) by rack unit style
    int rackFrameBorder = 34;
    int rackOutlineThickness = 4;
    std::unique_ptr<juce::DrawableText> globalLabel;
    juce::Image blockImages[7];   // effect, instrument, audio input, other, audio output, MIDI, global
    juce::Image panelPreviewImage, textLabelPreviewImage, horizontalTapePreviewImage, verticalTapePreviewImage;
    juce::Path jaggedPathDown, jaggedPathUp, jaggedPathRight, jaggedPathLeft;
    float jaggedStep = 20.0f;
    float jaggedDepth = 10.0f;
    float jaggedLength = 300.0f;

private:
    enum BlockPicture { effectBlock, instrumentBlock, audioInputBlock, otherBlock, audioOutputBlock, midiBlock, globalBlock };

    void applyColourTable();
    void decodePictures();
    void makeJaggedPaths();
    /** The size of a film strip as built in (empty for an unknown style), known without
        decoding it again once it was decoded. */
    juce::Rectangle<int> getFilmStripBounds (int style) const;

    /** The whole film strip of a style scaled so that each frame is frameWidth x frameHeight
        physical pixels: the frames of a knob as it is drawn, made once per style and size. */
    juce::Image getFilmStripAtSize (int style, int frameWidth, int frameHeight);

    struct FilmStripAtSize
    {
        int style, frameWidth, frameHeight;
        juce::Image picture;
    };

    mutable std::array<juce::Rectangle<int>, numFilmStrips> filmStripBounds;
    std::list<FilmStripAtSize> filmStripsAtSize;   // most recently used first
    size_t filmStripsAtSizeBytes = 0;
    bool picturesLoaded = false;
    static constexpr size_t filmStripsAtSizeBudget = 48 * 1024 * 1024;

    /** What a rack unit's picture depends on. */
    struct RackUnitPictureKey
    {
        RackUnitLook look;
        float scale;    // physical pixels per logical one

        bool operator== (const RackUnitPictureKey& other) const noexcept
        {
            return look == other.look && scale == other.scale;
        }
    };

    juce::Image getRackUnitPicture (const RackUnitPictureKey&);
    void paintRackUnit (juce::Graphics&, const RackUnitLook&);
    void drawPictureWithin (juce::Graphics&, const juce::Image&, juce::Rectangle<int> target, juce::RectanglePlacement);
    void drawDrawbar (juce::Graphics&, int x, int y, int width, int height, int style, double q);
    void drawArc (juce::Graphics&, const KnobArcCache::Arc&, float from, float to, juce::Colour);
    void paintKnob (juce::Graphics&, int x, int y, int width, int height, const juce::Slider& inner, const ContinuousWidgetLook&);
    static KnobPictureCache::Signature knobSignature (int x, int y, int width, int height, const juce::Slider& inner,
                                                      const ContinuousWidgetLook&, float scale);

    // Pictures as they are drawn: film strip frames, plates and thumbs at their drawn size,
    // and whole rack units; a front panel needs a few megabytes of them.
    ScaledImageCache scaledPictures { 32 * 1024 * 1024 };
    KnobArcCache knobArcs;
    KnobPictureCache knobPictures { 16 * 1024 * 1024 };
    bool knobPicturesKept = true;
    std::list<std::pair<RackUnitPictureKey, juce::Image>> rackUnitPictures;   // most recently used first
    static constexpr size_t maxRackUnitPictures = 16;

    static std::optional<ContinuousWidgetLook> findWidgetLook (const juce::Slider&, bool knob);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DefaultLookAndFeel)
};

} // namespace vux
