/*
 * Paints the rack, its widgets and the plug-in graph in place of JUCE's stock drawing. A slider
 * paint first copies the owning widget's settings into a look structure, then draws from that
 * alone; sliders without such a widget fall back to JUCE. Scaled film strips, finished knobs and
 * whole rack units are kept as pictures, keyed by what affects their appearance, so a repaint is
 * mostly a copy. The embedded pictures must be loaded before the widget styles are registered,
 * because the style entries use them.
 */
#include "widgets/DefaultLookAndFeel.h"

#include "app/AppSettings.h"
#include "app/EmbeddedAssets.h"
#include "app/StretchedImage.h"
#include "widgets/VuxRackKnob.h"
#include "widgets/VuxRackMeter.h"
#include "widgets/VuxRackSlider.h"
#include "widgets/WidgetStyleRegistry.h"

#include <cmath>
#include <random>
#include <utility>

namespace vux
{

namespace
{

// The position in this table is the widget style number. Other code relies on it: 9 is painted as
// the pedal, 10 to 12 as drawbars, and createWidgetStyles names strips by the same numbers, so
// entries cannot be reordered alone.
const char* const filmStripNames[] = {
    "knob_blue.png", "knob_green.png", "knob_grey.png", "knob_purple.png", "knob_balance.png", "knob_metal.png",
    "knob_oldschool.png", "knob_metal_angled.png", "knob_eleven.png", "pedal_expression.png",
    "drawbar_black.png", "drawbar_brown.png", "drawbar_white.png", "knob_metal_dark.png"
};

// The range checks below use numFilmStrips before indexing the table, so a table of another length
// must not compile.
static_assert (std::size (filmStripNames) == DefaultLookAndFeel::numFilmStrips);

/** Pressed and released pictures by button style. */
const std::pair<const char*, const char*> buttonPictureNames[] = {
    { "button_led_green_on.png", "button_led_off.png" },
    { "button_switch_h_on.png", "button_switch_h_off.png" },
    { "button_toggle_on.png", "button_toggle_off.png" },
    { "button_switch_v_on.png", "button_switch_v_off.png" },
    { "button_round_red_on.png", "button_round_off.png" },
    { "button_round_green_on.png", "button_round_off.png" },
    { "button_round_blue_on.png", "button_round_off.png" },
    { "button_led_red_on.png", "button_led_off.png" },
    { "button_led_blue_on.png", "button_led_off.png" },
};

bool isDrawbar (int style)  { return style >= 10 && style <= 12; }

/** The widget value terms: v (the inner slider's value, inverted when asked), the parameter
    position p and the range lo..hi. */
struct ValueTerms
{
    float p, lo, hi;
};

// Maps the inner 0 to 100 value into the widget's min and max. With min 0.2 and max 0.6, an inner
// 25 gives p = 0.2 + 0.4 * 0.25 = 0.3; inverted it counts as 75 and gives 0.5. A min above max is
// allowed and makes p run backwards.
ValueTerms valueTermsOf (const juce::Slider& inner, const DefaultLookAndFeel::ContinuousWidgetLook& look)
{
    auto v = (float) inner.getValue();

    if (look.invert)
        v = 100.0f - v;

    const auto p = juce::jlimit (0.0f, 1.0f, look.min + (look.max - look.min) * v / 100.0f);
    // The ends are sorted so that the drawing code gets a width hi - lo that is not negative, even
    // when min is above max.
    return { p, juce::jmin (look.min, look.max), juce::jmax (look.min, look.max) };
}

} // namespace

DefaultLookAndFeel::DefaultLookAndFeel (Pictures pictures)
{
    jaggedPathDown.clear(); // the paths start empty and are made below

    audioConnectionColour = juce::Colour (0xff4682b4);
    midiConnectionColour = juce::Colour (0xffc1521d);
    applyColourTable();

    connectionThickness = 2.0f;
    pinSize = 13;

    globalLabel = std::make_unique<juce::DrawableText>();
    globalLabel->setFontHeight (27.0f);
    globalLabel->setColour (juce::Colour (0xff555555).darker (0.4f));
    globalLabel->setText ("G L O B A L");
    globalLabel->setJustification (juce::Justification::centred);

    makeJaggedPaths();

    // With any other choice the pictures stay unloaded until loadPictures is called; until then
    // the picture arrays are empty and the drawing code has to cope with that.
    if (pictures == Pictures::now)
        loadPictures();
}

DefaultLookAndFeel::~DefaultLookAndFeel() = default;

// Derives most shades from three base colours, so changing one base shifts its whole family. Each
// row gives one colour to the identifiers listed after it.
void DefaultLookAndFeel::applyColourTable()
{
    const juce::Colour whiteSmoke (0xfff5f5f5), steelBlue (0xff4682b4), darkGrey (0xff555555);
    const juce::Colour window = darkGrey.darker (0.75f);

    // Each call keeps its list of identifiers alive while it runs.
    const auto set = [this] (juce::Colour colour, std::initializer_list<int> identifiers)
    {
        for (const auto identifier : identifiers)
            setColour (identifier, colour);
    };

    set (juce::Colours::transparentBlack, { juce::ListBox::backgroundColourId, juce::Slider::textBoxOutlineColourId });
    set (whiteSmoke, { juce::ListBox::textColourId, juce::TextEditor::textColourId, juce::PopupMenu::textColourId, juce::PopupMenu::headerTextColourId, juce::DrawableButton::textColourId, juce::Slider::textBoxTextColourId });
    set (whiteSmoke.darker (0.4f), { juce::ScrollBar::thumbColourId });
    set (steelBlue, { juce::TextEditor::highlightColourId, juce::TextButton::buttonOnColourId, juce::ProgressBar::foregroundColourId, juce::PopupMenu::highlightedBackgroundColourId, juce::Slider::textBoxHighlightColourId, juce::Slider::thumbColourId });
    set (steelBlue.darker (0.4f), { juce::TooltipWindow::textColourId, juce::BubbleComponent::outlineColourId });
    set (steelBlue.brighter (0.4f), { juce::HyperlinkButton::textColourId });
    // The cast picks the overload that takes alpha as 0 to 255 instead of 0.0 to 1.0; 0xbf is
    // about 75 per cent opaque.
    set (steelBlue.brighter (0.4f).withAlpha ((juce::uint8) 0xbf), { juce::DrawableButton::backgroundOnColourId });
    set (darkGrey, { juce::TextEditor::backgroundColourId, juce::TabbedComponent::backgroundColourId, juce::TextButton::buttonColourId, juce::GroupComponent::outlineColourId, juce::ComboBox::backgroundColourId, juce::Slider::textBoxBackgroundColourId, juce::FileSearchPathListComponent::backgroundColourId });
    set (window, { juce::AlertWindow::backgroundColourId, juce::ResizableWindow::backgroundColourId, juce::PopupMenu::backgroundColourId, juce::Slider::backgroundColourId });
    set (juce::Colour (0xff808080), { juce::TextEditor::outlineColourId, juce::TextEditor::focusedOutlineColourId });
    set (juce::Colour (0xffe6e6fa), { juce::TextButton::textColourOffId, juce::Label::textColourId, juce::AlertWindow::textColourId, juce::ProgressBar::backgroundColourId, juce::ToggleButton::textColourId, juce::GroupComponent::textColourId, juce::ComboBox::textColourId, juce::ComboBox::arrowColourId });
    set (juce::Colours::white, { juce::TooltipWindow::backgroundColourId, juce::BubbleComponent::backgroundColourId, juce::PopupMenu::highlightedTextColourId, juce::DrawableButton::textColourOnId });
}

void DefaultLookAndFeel::loadPictures()
{
    // The flag is set in the same step that tests it, so a repeated call returns at once and the
    // picture arrays are not filled twice, which would append duplicates behind the valid style
    // numbers.
    if (std::exchange (picturesLoaded, true))
        return;

    // The order matters: createWidgetStyles dereferences the slider thumbs and indexes the button
    // pairs that decodePictures fills.
    decodePictures();
    createWidgetStyles();
}

void DefaultLookAndFeel::decodePictures()
{
    // drawPluginBlock picks from blockImages by named constants, so this order and the values of
    // those constants have to agree.
    static const char* const blockNames[] = { "block_effect.png", "block_instrument.png", "block_audio_in.png", "block_other.png",
                                              "block_audio_out.png", "block_midi.png", "block_global.png" };

    for (int i = 0; i < 7; ++i)
        blockImages[i] = EmbeddedAssets::getImage (blockNames[i]);

    const auto frame = EmbeddedAssets::getImage ("rack_frame.jpg");

    // A juce::Image is a counted handle to its pixels, so the twelve styles share a single decoded
    // frame and differ only in texture.
    for (int style = 0; style < 12; ++style)
        rackUnitStyles.add ({ frame, EmbeddedAssets::getImage ("texture_" + juce::String (style) + ".png") });

    // Four thumbs, one for each slider style; drawFader gives up on styles above 3 for this
    // reason.
    for (int style = 0; style < 4; ++style)
        sliderThumbImages.add (new juce::Image (EmbeddedAssets::getImage ("slider_thumb_" + juce::String (style) + ".png")));

    for (const auto& [pressed, released] : buttonPictureNames)
        buttonImagePairs.add ({ EmbeddedAssets::getImage (pressed), EmbeddedAssets::getImage (released) });

    // Six plates, numbered 0 to 5. Code that indexes this array tests the plate number against 5
    // first, because widgets also use numbers beyond it, such as 8 and 9 for tape.
    for (int plate = 0; plate < 6; ++plate)
        widgetBackgroundImages.add (new juce::Image (EmbeddedAssets::getImage ("plate_" + juce::String (plate) + ".png")));
}

// Makes four random torn edges for the tape labels. The constructor calls this once, so a label
// keeps the same tear from one repaint to the next. Each edge advances by a random part of
// jaggedStep, and its last point can pass the end by less than one step.
void DefaultLookAndFeel::makeJaggedPaths()
{
    auto& random = juce::Random::getSystemRandom();
    auto r = [&random] { return random.nextFloat(); };

    for (float y = 0; y < jaggedLength;)
    {
        y += r() * jaggedStep;
        jaggedPathDown.lineTo (r() * jaggedDepth, y);
    }

    for (float y = jaggedLength; y > 0;)
    {
        y -= r() * jaggedStep;
        // The offset is negative here and positive in jaggedPathDown: once this edge is moved to
        // the far side of a label, both tears cut inwards.
        jaggedPathUp.lineTo (-r() * jaggedDepth, y);
    }

    for (float x = 0; x < jaggedLength;)
    {
        x += r() * jaggedStep;
        jaggedPathRight.lineTo (x, r() * jaggedDepth);
    }

    for (float x = jaggedLength; x > 0;)
    {
        x -= r() * jaggedStep;
        jaggedPathLeft.lineTo (x, -r() * jaggedDepth);
    }
}

juce::String DefaultLookAndFeel::getFilmStripPictureName (int style)
{
    return juce::isPositiveAndBelow (style, numFilmStrips) ? filmStripNames[style] : "";
}

// Fetches the strip at its full size and notes its bounds on the way, which is how
// getFilmStripBounds learns them. The scaled copies are what the paint code keeps, not this
// picture.
juce::Image DefaultLookAndFeel::getFilmStrip (int style) const
{
    if (! juce::isPositiveAndBelow (style, numFilmStrips))
        return {};

    auto strip = EmbeddedAssets::getImage (filmStripNames[style]);
    filmStripBounds[(size_t) style] = strip.getBounds();
    return strip;
}

juce::Rectangle<int> DefaultLookAndFeel::getFilmStripBounds (int style) const
{
    if (! juce::isPositiveAndBelow (style, numFilmStrips))
        return {};

    // Empty bounds mean the strip has not been fetched yet, so the first query fetches it just to
    // measure it. If the picture cannot be had, the bounds stay empty and callers treat the style
    // as having no strip.
    if (filmStripBounds[(size_t) style].isEmpty())
        getFilmStrip (style);

    return filmStripBounds[(size_t) style];
}

// Returns the whole strip scaled so that each frame has exactly the requested pixel size. Results
// are kept in a list with the most recently used at the front, and the back is dropped when the
// byte budget is exceeded.
juce::Image DefaultLookAndFeel::getFilmStripAtSize (int style, int frameWidth, int frameHeight)
{
    const auto bounds = getFilmStripBounds (style);

    if (bounds.isEmpty() || frameWidth <= 0 || frameHeight <= 0)
        return {};

    for (auto it = filmStripsAtSize.begin(); it != filmStripsAtSize.end(); ++it)
        if (it->style == style && it->frameWidth == frameWidth && it->frameHeight == frameHeight)
        {
            // Splicing relinks the node without copying it and leaves the iterator valid, so it
            // can still be read on the next line.
            filmStripsAtSize.splice (filmStripsAtSize.begin(), filmStripsAtSize, it);
            return it->picture;
        }

    // Knob and pedal frames are square; a drawbar's 101 frames are tall.
    const auto frames = isDrawbar (style) ? 101 : bounds.getHeight() / bounds.getWidth();
    const auto strip = getFilmStrip (style);
    // Scaling to a whole number of pixels per frame puts frame n at exactly n * frameHeight. A
    // strip of 101 frames at 40 by 40 becomes 40 by 4040 pixels and counts as 646400 bytes.
    auto picture = ScaledImageCache::makeScaled (strip, strip.getBounds(), frameWidth, frameHeight * frames);

    filmStripsAtSize.push_front ({ style, frameWidth, frameHeight, picture });
    filmStripsAtSizeBytes += (size_t) picture.getWidth() * (size_t) picture.getHeight() * 4;

    // The newest stays, even alone beyond the budget: it is being drawn.
    while (filmStripsAtSizeBytes > filmStripsAtSizeBudget && filmStripsAtSize.size() > 1)
    {
        // This is a reference into the last list entry, so its size has to be subtracted before
        // the entry is popped. The sum uses the same four bytes per pixel as the addition above,
        // which keeps the total in step with the list.
        const auto& oldest = filmStripsAtSize.back().picture;
        filmStripsAtSizeBytes -= (size_t) oldest.getWidth() * (size_t) oldest.getHeight() * 4;
        filmStripsAtSize.pop_back();
    }

    return picture;
}

//==============================================================================
int DefaultLookAndFeel::getSliderThumbRadius (juce::Slider& slider)
{
    // The radius follows the dimension across the direction of travel. A control 30 across gets
    // (30 - 2) / 2 = 14; at 42 the formula reaches 20, and larger controls stay there.
    const auto cross = slider.getSliderStyle() == juce::Slider::LinearHorizontal ? slider.getHeight() : slider.getWidth();
    return cross > 42 ? 20 : (cross - 2) / 2;
}

// Picks the frame for a position from 0 to 1. Rounding up means only 0 itself shows the first
// frame, and 1 shows the last: with 64 frames, 0.5 gives 31.5 and so frame 32, while 1.0 gives 63.
int DefaultLookAndFeel::getFilmStripFrame (int frameCount, double proportion)
{
    return (int) std::ceil ((double) (frameCount - 1) * proportion);
}

void DefaultLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                           float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style, juce::Slider& slider)
{
    if (const auto look = findWidgetLook (slider, false))
        drawFader (g, x, y, width, height, sliderPos, slider, *look);
    else
        juce::LookAndFeel_V3::drawLinearSlider (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
}

void DefaultLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPosProportional,
                                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider)
{
    if (const auto look = findWidgetLook (slider, true))
        drawKnob (g, x, y, width, height, slider, *look);
    else
        juce::LookAndFeel_V3::drawRotarySlider (g, x, y, width, height, sliderPosProportional, rotaryStartAngle, rotaryEndAngle, slider);
}

// Draws, from back to front, the back plate, the track, the range marks and the thumb. Styles 0
// and 2 lie horizontally, 1 and 3 stand upright. The thumb follows sliderPos, which is a pixel
// position from JUCE, while the range marks are computed from the parameter terms and can lie
// elsewhere.
void DefaultLookAndFeel::drawFader (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                    const juce::Slider& inner, const ContinuousWidgetLook& look)
{
    // The cast is needed only because JUCE declares this virtual with a non-const slider; the
    // override just reads the style and size.
    const auto radius = getSliderThumbRadius (const_cast<juce::Slider&> (inner));
    const auto thumb = 2.0f * (float) radius;
    const auto thumbInt = (int) thumb;
    const auto [p, lo, hi] = valueTermsOf (inner, look);
    const auto track = width > 20 ? 6 : 3;
    const auto halfTrack = (float) (track / 2);
    const auto fx = (float) x, fy = (float) y, fw = (float) width, fh = (float) height;

    g.setColour (juce::Colour (0xff555555));

    if (look.style > 3)
        return;

    // JUCE's owned arrays answer an index outside them with nullptr, so before the pictures are
    // loaded the fader is drawn without its thumb.
    const auto* thumbImage = sliderThumbImages[look.style];

    if (look.style == 0 || look.style == 2)
    {
        if (look.backPlateVisible)
        {
            g.setColour (juce::Colour (0xff2a2a2a));
            // The plate reaches half a thumb past both ends, so it still lies under the thumb at
            // the extremes. With a radius of 20 and a width of 100 it is 140 wide and 20 high.
            g.fillRect (x - (int) (thumb / 2), y + height / 2 - thumbInt / 4, width + thumbInt, thumbInt / 2);
        }

        g.fillRoundedRectangle (fx, (float) (height / 2) - halfTrack, fw, (float) track, halfTrack);

        if (look.displayRange == 2)
        {
            // A faint band marks the allowed range and a stronger one on top runs from its low end
            // to the current position. With lo 0.2, hi 0.6, p 0.4 and a width of 200, the bands
            // cover 40 to 120 and 40 to 80, and the ticks stand at 80.
            g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x4c));
            g.fillRoundedRectangle (fx + lo * fw, (float) (height / 2) - halfTrack, (hi - lo) * fw, (float) track, halfTrack);
            g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x99));
            g.fillRoundedRectangle (fx + lo * fw, (float) (height / 2) - halfTrack, (p - lo) * fw, (float) track, halfTrack);
            g.fillRect (fx + p * fw, fy + (float) (height / 2) - thumb / 2 - 6, 2.0f, 6.0f);
            g.fillRect (fx + p * fw, fy + (float) (height / 2) + thumb / 2, 2.0f, 6.0f);
            // JUCE composites pictures with the opacity of the current colour, so an opaque colour
            // is set again before the thumb is drawn.
            g.setColour (juce::Colours::white);
        }

        if (thumbImage != nullptr)
            drawPictureWithin (g, *thumbImage, { (int) (sliderPos - thumb / 2), (int) ((float) (height / 2) - thumb / 2), thumbInt, thumbInt },
                               juce::RectanglePlacement::yMid);
    }
    else
    {
        if (look.backPlateVisible)
        {
            g.setColour (juce::Colour (0xff2a2a2a));
            g.fillRect (x + width / 2 - thumbInt / 4, y - (int) (thumb / 2), thumbInt / 2, height + thumbInt);
        }

        g.fillRoundedRectangle ((float) (width / 2) - halfTrack, fy, (float) track, fh, halfTrack);

        if (look.displayRange == 2)
        {
            g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x4c));
            // Pixel rows count downwards while values rise upwards, hence the 1 - hi. With lo 0.2,
            // hi 0.6 and a height of 200, the band starts at row 80 and is 80 high.
            g.fillRoundedRectangle ((float) (width / 2) - halfTrack, fy + (1 - hi) * fh, (float) track, (hi - lo) * fh, halfTrack);
            g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x99));
            g.fillRoundedRectangle ((float) (width / 2) - halfTrack, fy + (1 - p) * fh, (float) track, (p - lo) * fh, halfTrack);
            g.fillRect ((float) (width / 2) - thumb / 2 - 6, fy + (1 - p) * fh, 6.0f, 2.0f);
            g.fillRect ((float) (width / 2) + thumb / 2, fy + (1 - p) * fh, 6.0f, 2.0f);
            g.setColour (juce::Colours::white);
        }

        if (thumbImage != nullptr)
            drawPictureWithin (g, *thumbImage, { (int) ((float) (width / 2) - thumb / 2), (int) (sliderPos - thumb / 2), thumbInt, thumbInt },
                               juce::RectanglePlacement::xMid);
    }
}

// Dropping the kept pictures in both cases frees them when the feature is turned off and starts
// with an empty cache when it is turned on.
void DefaultLookAndFeel::setKnobPicturesKept (bool shouldKeep)
{
    knobPicturesKept = shouldKeep;
    knobPictures.clear();
}

// Lists everything the finished knob picture depends on. A new look setting that changes what
// paintKnob draws must be added here too, or a changed knob would be shown with its old picture.
// Colours fit a double exactly, since they are 32-bit numbers.
KnobPictureCache::Signature DefaultLookAndFeel::knobSignature (int x, int y, int width, int height, const juce::Slider& inner,
                                                               const ContinuousWidgetLook& look, float scale)
{
    return { (double) x, (double) y, (double) width, (double) height, (double) inner.getWidth(), (double) inner.getHeight(),
             (double) scale, inner.getValue(), inner.getMinimum(), inner.getMaximum(),
             (double) look.style, (double) look.backPlate, look.backPlateVisible ? 1.0 : 0.0, (double) look.min,
             (double) look.max, look.invert ? 1.0 : 0.0, (double) look.displayRange, (double) look.arcRadius,
             (double) look.arcColour.getARGB(), (double) look.arcColourBelowCentre.getARGB(), (double) look.arcThickness,
             (double) look.arcTrackAlpha, (double) look.arcStartAngle, (double) look.arcEndAngle, (double) look.arcCentre };
}

void DefaultLookAndFeel::drawKnob (juce::Graphics& g, int x, int y, int width, int height,
                                   const juce::Slider& inner, const ContinuousWidgetLook& look)
{
    // The picture covers the whole control, so it is clipped where a direct drawing would be.
    // Its pixels lie on the screen's only where a logical pixel is a whole number of them.
    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto pixels = inner.getLocalBounds() * scale;

    // Direct drawing is used when pictures are not kept, the control is empty or the scale is not
    // a whole number of at least 1. A scale of 2 goes on to the kept picture, 1.25 is painted
    // directly.
    if (! knobPicturesKept || scale < 1.0f || scale != std::floor (scale) || pixels.isEmpty())
    {
        paintKnob (g, x, y, width, height, inner, look);
        return;
    }

    const auto signature = knobSignature (x, y, width, height, inner, look, scale);
    auto picture = knobPictures.find (&inner, signature);

    if (! picture.isValid())
    {
        // The last argument clears the new picture to transparent, so whatever lies behind the
        // control shows around the knob.
        picture = juce::Image (juce::Image::ARGB, pixels.getWidth(), pixels.getHeight(), true);

        {
            // The inner scope ends this graphics context before the picture is stored and copied,
            // so all drawing into it is finished by then.
            juce::Graphics pictureGraphics (picture);
            // paintKnob works in logical units. The transform enlarges them to fill the picture
            // and also lets paintKnob's own query of the pixel scale see the right factor, so the
            // strip is chosen at full sharpness.
            pictureGraphics.addTransform (juce::AffineTransform::scale (scale));
            paintKnob (pictureGraphics, x, y, width, height, inner, look);
        }

        knobPictures.store (&inner, signature, picture);
    }

    if (scale == 1.0f)
        g.drawImageAt (picture, 0, 0);
    else
        g.drawImageTransformed (picture, juce::AffineTransform::scale (1.0f / scale));
}

// Draws the range display first, then the plate and the knob on top. It works from two positions:
// q is where the inner slider stands and selects the frame, while p is the resulting parameter
// value and sets the arc. The two differ when the widget is inverted or has a narrowed range.
void DefaultLookAndFeel::paintKnob (juce::Graphics& g, int x, int y, int width, int height,
                                    const juce::Slider& inner, const ContinuousWidgetLook& look)
{
    const auto hasStrip = ! getFilmStripBounds (look.style).isEmpty();
    const auto range = inner.getMaximum() - inner.getMinimum();
    // A slider with an empty range would divide by zero, so it counts as standing at its start.
    const auto q = range > 0 ? (inner.getValue() - inner.getMinimum()) / range : 0.0;
    const auto [p, lo, hi] = valueTermsOf (inner, look);
    const auto radius = juce::jmin ((float) width / 2.0f, (float) height / 2.0f);
    const auto cx = (float) x + (float) width / 2.0f, cy = (float) y + (float) height / 2.0f;

    if (look.displayRange == 2)
    {
        if (look.style == 9)
        {
            // The pedal shows its range as two dashed lines up its middle.
            const auto lineX = (float) (width / 2);
            // The line is so thick that its dashes become horizontal bars: at a width of 100 each
            // is 70 wide and 3 high, with a gap of 1 between them.
            const auto thickness = (float) (width / 2 + width / 5);
            const float dashes[] = { 3.0f, 1.0f };
            const auto bottom = (float) y + (float) height;
            g.setColour (look.arcColour.withAlpha (look.arcTrackAlpha));
            g.drawDashedLine ({ lineX, bottom - lo * (float) height, lineX, bottom - hi * (float) height }, dashes, 2, thickness);
            g.setColour (look.arcColour.withAlpha (3.0f * look.arcTrackAlpha));
            g.drawDashedLine ({ lineX, bottom - lo * (float) height, lineX, bottom - p * (float) height }, dashes, 2, thickness);
        }
        else if (! isDrawbar (look.style))
        {
            const KnobArcCache::Arc arc { look.style <= 3 ? cx - 1.0f : cx, cy, look.arcRadius * radius, look.arcThickness,
                                          look.arcStartAngle, look.arcEndAngle };

            // Without a centre, a track runs from lo to hi and a stronger arc from lo to p. With
            // one, only the part between the centre and p is drawn: for a centre of 0.5, p = 0.7
            // gives 0.5 to 0.7 in the main colour and p = 0.3 gives 0.3 to 0.5 in the other. At
            // the centre itself nothing is drawn.
            if (look.arcCentre <= 0.0f)
            {
                drawArc (g, arc, lo, hi, look.arcColour.withAlpha (look.arcTrackAlpha));
                drawArc (g, arc, lo, p, look.arcColour.withAlpha (2.0f * look.arcTrackAlpha));
            }
            else if (p > look.arcCentre)
            {
                drawArc (g, arc, look.arcCentre, p, look.arcColour.withAlpha (look.arcTrackAlpha));
            }
            else if (p < look.arcCentre)
            {
                drawArc (g, arc, p, look.arcCentre, look.arcColourBelowCentre.withAlpha (look.arcTrackAlpha));
            }
        }

        g.setColour (juce::Colours::white);
    }

    // The radius is cut to a whole number before doubling, so the side is always even: a knob 61
    // across gets a square of 60.
    const auto side = 2 * (int) radius;
    const juce::Rectangle<int> square ((int) (cx - radius), (int) (cy - radius), side, side);
    // Null stands for no plate, whether it is hidden, its number is outside 0 to 5 or the pictures
    // are not loaded yet.
    const auto* plate = look.backPlateVisible && juce::isPositiveAndNotGreaterThan (look.backPlate, 5)
                            ? widgetBackgroundImages[look.backPlate] : nullptr;

    // A drawbar is not square, so it cannot share one scaled picture with its plate; the plate is
    // drawn by itself and the bar over it. A style without a strip gets the plate only.
    if (! hasStrip || isDrawbar (look.style))
    {
        if (plate != nullptr)
            scaledPictures.draw (g, *plate, plate->getBounds(), square);

        if (hasStrip)
            drawDrawbar (g, x, y, width, height, look.style, q);

        return;
    }

    // The knob's frame and its plate fill the same square: they are scaled as one picture,
    // the frame taken from the strip scaled whole to the square's physical size.
    const auto px = juce::roundToInt ((float) side * g.getInternalContext().getPhysicalPixelScaleFactor());
    const auto strip = getFilmStripAtSize (look.style, px, px);

    if (strip.isValid())
    {
        // The division cannot be by zero, because no strip is returned for a px of 0. A square of
        // 40 at scale 2 gives px = 80; a strip 8080 high then has 101 frames, and q = 0.5 takes
        // frame 50, which begins at row 4000.
        const auto frame = getFilmStripFrame (strip.getHeight() / px, q);
        scaledPictures.draw (g, strip, { 0, frame * px, px, px }, square, plate);
    }
}

void DefaultLookAndFeel::drawDrawbar (juce::Graphics& g, int x, int y, int width, int height, int style, double q)
{
    const auto bounds = getFilmStripBounds (style);
    const auto stripWidth = bounds.getWidth();
    const auto frameHeight = bounds.getHeight() / 101;

    if (frameHeight <= 0 || stripWidth <= 0)
        return;

    // This is the height a frame needs at the full width of the control. If it fits, the width
    // decides the size; otherwise the height does and the bar is centred. A 40 by 100 frame in an
    // area of 60 by 120 would need 150, so it is drawn 48 wide and 6 from the left.
    const auto scaledHeight = (float) frameHeight / (float) stripWidth * (float) width;
    juce::Rectangle<int> target;

    if (scaledHeight <= (float) height)
    {
        target = { x, y + 5, width, (int) scaledHeight };
    }
    else
    {
        const auto drawnWidth = (int) ((float) stripWidth / (float) frameHeight * (float) height);
        target = { (int) ((float) x + (float) width / 2.0f - (float) drawnWidth / 2.0f), y + 5, drawnWidth, height };
    }

    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    // The frame is requested in physical pixels while the target stays in logical units, so the
    // strip is scaled once for the actual screen density.
    const auto frameWidthPx = juce::roundToInt ((float) target.getWidth() * scale);
    const auto frameHeightPx = juce::roundToInt ((float) target.getHeight() * scale);
    const auto strip = getFilmStripAtSize (style, frameWidthPx, frameHeightPx);

    if (strip.isValid())
    {
        // The strip runs from fully out at the top to zero at the bottom, as far as its numbering
        // goes: q = 0 takes frame 100, q = 0.25 takes frame 75 and q = 1 takes frame 0.
        const auto k = (int) std::ceil (100.0 * q);
        scaledPictures.draw (g, strip, { 0, (100 - k) * frameHeightPx, frameWidthPx, frameHeightPx }, target);
    }
}

void DefaultLookAndFeel::drawArc (juce::Graphics& g, const KnobArcCache::Arc& arc, float from, float to, juce::Colour colour)
{
    // Only arcs that lie within the full sweep go through the arc cache. The current position is
    // already limited to 0 to 1 by valueTermsOf, so it is the range ends or the centre that can
    // lead to the uncached path below.
    if (juce::isPositiveAndNotGreaterThan (from, 1.0f) && juce::isPositiveAndNotGreaterThan (to, 1.0f))
    {
        knobArcs.draw (g, arc, from, to, colour);
        return;
    }

    // A part beyond the arc's own ends (a centre set outside 0..1) is stroked as it is.
    const auto sweep = arc.endAngle - arc.startAngle;
    juce::Path path;
    path.addCentredArc (arc.centreX, arc.centreY, arc.radius, arc.radius, 0.0f, arc.startAngle + from * sweep, arc.startAngle + to * sweep, true);
    g.setColour (colour);
    g.strokePath (path, juce::PathStrokeType (arc.thickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

std::optional<DefaultLookAndFeel::ContinuousWidgetLook> DefaultLookAndFeel::findWidgetLook (const juce::Slider& slider, bool knob)
{
    // Only the inner control of a knob or slider widget draws with the theme's pictures;
    // every other slider keeps the class library's drawing.
    auto* parent = slider.getParentComponent();
    // The casts up to the common base give both branches one type. A slider with no parent, or
    // with a parent of another kind, ends up null and gets JUCE's drawing.
    auto* widget = knob ? static_cast<VuxRackWidget*> (dynamic_cast<VuxRackKnob*> (parent))
                        : static_cast<VuxRackWidget*> (dynamic_cast<VuxRackSlider*> (parent));

    if (widget == nullptr)
        return std::nullopt;

    ContinuousWidgetLook look;
    look.style = widget->getStyle();
    look.backPlate = widget->getBackPlate();
    look.backPlateVisible = widget->isBackPlateVisible();
    look.min = widget->getMin();
    look.max = widget->getMax();
    look.invert = widget->isInverted();
    look.displayRange = widget->getDisplayRange();

    // A slider widget skips this block and keeps the default arc values, which drawFader does not
    // read.
    if (auto* k = dynamic_cast<VuxRackKnob*> (widget))
    {
        look.arcRadius = k->arcRadius;
        look.arcColour = k->arcColour;
        look.arcColourBelowCentre = k->arcColourBelowCentre;
        look.arcThickness = k->arcThickness;
        look.arcTrackAlpha = k->arcTrackAlpha;
        look.arcStartAngle = k->arcStartAngle;
        look.arcEndAngle = k->arcEndAngle;
        look.arcCentre = k->arcCentre;
    }

    return look;
}

//==============================================================================
void DefaultLookAndFeel::drawResizableFrame (juce::Graphics& g, int w, int h, const juce::BorderSize<int>& border)
{
    // The left border width serves for all four sides and is also the size of the handles.
    const auto s = border.getLeft();
    g.setColour (juce::Colour (0xfff5f5f5));
    // The outline runs through the middle of the handles. For a width of 100 and a border of 8 it
    // starts at 4 and is 92 wide, and the middle handles start at 46.
    g.drawRect (s / 2, s / 2, w - 2 * (s / 2), h - 2 * (s / 2), 1);

    const juce::Point<int> corners[] = { { 0, 0 }, { w / 2 - s / 2, 0 }, { w - s, 0 }, { 0, h - s }, { w / 2 - s / 2, h - s },
                                         { w - s, h - s }, { 0, h / 2 - s / 2 }, { w - s, h / 2 - s / 2 } };

    for (const auto& corner : corners)
        g.fillRect (corner.x, corner.y, s, s);
}

void DefaultLookAndFeel::drawStretchableLayoutResizerBar (juce::Graphics& g, int, int, bool, bool isMouseOver, bool isMouseDragging)
{
    g.fillAll (isMouseOver || isMouseDragging ? resizerBarHighlightColour : resizerBarColour);
}

// A button whose parent is not a rack widget, or whose plate is hidden or outside 0 to 5, gets
// JUCE's drawing alone.
void DefaultLookAndFeel::drawImageButton (juce::Graphics& g, juce::Image* image, int imageX, int imageY, int imageW, int imageH,
                                          const juce::Colour& overlayColour, float imageOpacity, juce::ImageButton& button)
{
    // The button widget's plate goes under its picture.
    if (auto* widget = dynamic_cast<VuxRackWidget*> (button.getParentComponent()))
        if (widget->isBackPlateVisible() && juce::isPositiveAndNotGreaterThan (widget->getBackPlate(), 5))
            if (auto* plate = widgetBackgroundImages[widget->getBackPlate()])
                g.drawImage (*plate, imageX, imageY, imageW, imageH, 0, 0, plate->getWidth(), plate->getHeight());

    juce::LookAndFeel_V2::drawImageButton (g, image, imageX, imageY, imageW, imageH, overlayColour, imageOpacity, button);
}

//==============================================================================
void DefaultLookAndFeel::drawPin (juce::Graphics& g, const PinLook& pin, bool isMouseOver)
{
    const auto w = (float) pin.width, h = (float) pin.height;
    juce::Path shape;

    if (isMouseOver)
        shape.addEllipse (1.0f, 1.0f, w - 2.0f, h - 2.0f);
    else if (pin.isInput)
        shape.addPieSegment (1.0f, 1.0f, w - 2.0f, h - 4.0f, juce::MathConstants<float>::halfPi,
                             1.5f * juce::MathConstants<float>::pi, 0.0f);
    else
        shape.addPieSegment (1.0f, 2.0f, w - 2.0f, h - 4.0f, -juce::MathConstants<float>::halfPi,
                             juce::MathConstants<float>::halfPi, 0.0f);

    auto fill = pin.isMidi ? midiConnectionColour : audioConnectionColour;

    if (isMouseOver)
        fill = fill.brighter (0.6f);

    // This comes after the highlight on purpose or not, it replaces both the kind's colour and the
    // brightened one, so a virtual pin under the mouse is told apart by its shape and rim.
    if (pin.isVirtual)
        fill = juce::Colour (0xff87cefa);

    g.setColour (fill);
    g.fillPath (shape);

    if (isMouseOver)
    {
        g.setColour (fill.darker (0.6f));
        g.strokePath (shape, juce::PathStrokeType (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::butt));
    }
}

// The path is filled, not stroked, so the caller has to pass the outline of the cable with its
// thickness already in it.
void DefaultLookAndFeel::drawConnector (juce::Graphics& g, const juce::Path& line, bool isMidi, bool isMouseOver)
{
    auto colour = isMidi ? midiConnectionColour : audioConnectionColour;

    if (isMouseOver)
        colour = colour.brighter (0.4f).brighter (0.4f);

    g.setColour (colour);
    g.fillPath (line);
}

juce::Image DefaultLookAndFeel::getPanelBackgroundImage()
{
    return EmbeddedAssets::getImage ("texture_0.png");
}

juce::Image DefaultLookAndFeel::getEditorBackgroundImage()
{
    return EmbeddedAssets::getImage ("texture_0.png");
}

// Draws the block's picture, then the bypass or mute mark, then the texts and icons, so the texts
// stay readable on top of the marks. The node category is consulted only for blocks that are
// neither audio input nor audio output.
void DefaultLookAndFeel::drawPluginBlock (juce::Graphics& g, const BlockLook& block)
{
    const auto w = block.width, h = block.height;

    g.setColour (juce::Colour (0xffd3d3d3));
    const juce::Image* picture = nullptr;

    if (block.kind == BlockLook::Kind::audioInput)
    {
        picture = &blockImages[audioInputBlock];
    }
    else if (block.kind == BlockLook::Kind::audioOutput)
    {
        picture = &blockImages[audioOutputBlock];
    }
    else
    {
        if (block.placeholder)
            g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x3f));

        switch (block.nodeCategory)
        {
            case 1:  picture = &blockImages[effectBlock]; break;
            case 2:  picture = &blockImages[instrumentBlock]; break;
            case 3:  picture = &blockImages[midiBlock]; break;
            case 7:  picture = &blockImages[globalBlock]; break;
            default: picture = &blockImages[otherBlock]; break;
        }
    }

    // The picture leaves half a pin free above and below: with a pin size of 13 it starts at row 6
    // and is 13 lower than the block.
    drawStretchedImage (g, *picture, 4, pinSize / 2, w - 8, h - pinSize, 15, 15);

    g.setFont (blockTitleFont);
    const auto& handle = block.handle;
    // A block with a handle keeps its top quarter free for it. At a height of 60 the name moves
    // into rows 15 to 60.
    const auto nameArea = handle.isEmpty() ? juce::Rectangle<int> (4, 4, w - 8, h - 8)
                                           : juce::Rectangle<int> (4, h / 4, w - 8, 3 * (h / 4));

    // Bypass takes precedence, so a block that is both bypassed and muted shows only the band.
    if (block.bypassed)
    {
        g.setColour (juce::Colour (0xffff0000).withAlpha ((juce::uint8) 0x7f));
        // The band is placed to sit behind the name. At a height of 60 with a handle it covers
        // rows 28 to 48, whose middle is 38, while the name area's middle is 37.5.
        g.fillRoundedRectangle (0.0f, (float) (handle.isEmpty() ? h / 2 - 10 : h / 2 - 2), (float) w, 20.0f, 1.0f);
    }
    else if (block.muted)
    {
        const juce::Rectangle<float> badge ((float) w - 36.0f, 2.0f, 34.0f, 12.0f);
        g.setColour (juce::Colour (0xffff0000).withAlpha ((juce::uint8) 0xbf));
        g.fillRoundedRectangle (badge, 3.0f);
        g.setColour (juce::Colour (0xfff5f5f5));
        g.drawRoundedRectangle (badge, 3.0f, 1.0f);
        g.drawFittedText ("MUTE", w - 32, 6, 26, 4, juce::Justification::centred, 1);
    }

    g.setColour (juce::Colours::white);
    g.drawFittedText (block.displayName, nameArea, juce::Justification::centred, 1);

    if (handle.isNotEmpty())
    {
        g.setFont (blockSubtitleFont);
        // Room for two icons is taken off the handle's width whenever the OSC icon exists, even if
        // this block shows neither, so the text area does not change when they are switched.
        const auto oscWidth = oscEnabledIcon.isValid() ? oscEnabledIcon.getWidth() : 0;
        const auto scriptWidth = scriptEnabledIcon.isValid() ? scriptEnabledIcon.getWidth() : 0;
        g.drawFittedText (handle, 14, 15, w - 15 - 2 * oscWidth, h / 4, juce::Justification::left, 1);

        if (block.oscEnabled && oscEnabledIcon.isValid())
            g.drawImageAt (oscEnabledIcon, w - 15 - oscWidth, 15);

        // The script icon keeps the second place from the right even when the OSC icon is absent.
        // The two meet edge to edge when they are equally wide.
        if (block.scriptEnabled && scriptEnabledIcon.isValid())
            g.drawImageAt (scriptEnabledIcon, w - 15 - 2 * scriptWidth, 15);
    }

    if (block.categoryIcon.isValid())
        g.drawImageAt (block.categoryIcon, 0, 0);
}

void DefaultLookAndFeel::drawRackUnit (juce::Graphics& g, const RackUnitLook& look)
{
    // A panel looks the same wherever it is: its picture is drawn once per look and size,
    // and every paint after that copies it.
    if (look.width <= 0 || look.height <= 0)
        return;

    const auto picture = getRackUnitPicture ({ look, g.getInternalContext().getPhysicalPixelScaleFactor() });

    // A picture of the unit's logical size is copied pixel for pixel; any other is scaled back so
    // that it fills exactly the logical width and height.
    if (picture.getWidth() == look.width && picture.getHeight() == look.height)
        g.drawImageAt (picture, 0, 0);
    else
        g.drawImageTransformed (picture, juce::AffineTransform::scale ((float) look.width / (float) picture.getWidth(),
                                                                       (float) look.height / (float) picture.getHeight()));
}

// Looks for a picture with the same look and scale and moves a match to the front; otherwise it
// paints a new one. The list is limited by its number of entries, and the one unused for longest
// is dropped from the back.
juce::Image DefaultLookAndFeel::getRackUnitPicture (const RackUnitPictureKey& key)
{
    const auto& look = key.look;

    for (auto it = rackUnitPictures.begin(); it != rackUnitPictures.end(); ++it)
        if (it->first == key)
        {
            rackUnitPictures.splice (rackUnitPictures.begin(), rackUnitPictures, it);
            return it->second;
        }

    // Where the frame covers the whole unit, the picture needs no alpha and copies faster.
    const auto scale = key.scale > 0.0f ? key.scale : 1.0f;
    const auto* styleEntry = juce::isPositiveAndBelow (look.style, rackUnitStyles.size()) ? &rackUnitStyles.getReference (look.style) : nullptr;
    const auto opaque = styleEntry != nullptr && styleEntry->first.isValid() && ! styleEntry->first.hasAlphaChannel();
    juce::Image picture (opaque ? juce::Image::RGB : juce::Image::ARGB, juce::roundToInt ((float) look.width * scale),
                         juce::roundToInt ((float) look.height * scale), true);
    juce::Graphics g (picture);
    // The factors come from the rounded picture size, not from the nominal scale, so the unit
    // fills the picture to its edge. A width of 101 at 1.25 gives 126 pixels and a factor of about
    // 1.2475.
    g.addTransform (juce::AffineTransform::scale ((float) picture.getWidth() / (float) look.width,
                                                  (float) picture.getHeight() / (float) look.height));
    paintRackUnit (g, look);

    rackUnitPictures.emplace_front (key, picture);

    if (rackUnitPictures.size() > maxRackUnitPictures)
        rackUnitPictures.pop_back();

    return picture;
}

void DefaultLookAndFeel::paintRackUnit (juce::Graphics& g, const RackUnitLook& look)
{
    const auto w = look.width, h = look.height;

    // With a style outside the table, or before the pictures are loaded, the unit still gets its
    // outline and label, only no frame or texture.
    if (look.style >= 0 && look.style < rackUnitStyles.size())
    {
        const auto& [frame, texture] = rackUnitStyles.getReference (look.style);
        drawStretchedImage (g, frame, 0, 0, w, h, rackFrameBorder, rackFrameBorder);

        if (texture.isValid())
        {
            g.setTiledImageFill (texture, 0, 0, 1.0f);
            g.fillRoundedRectangle ((float) panelMarginX, (float) panelMarginY, (float) (w - 2 * panelMarginX),
                                    (float) (h - 2 * panelMarginY), (float) panelMarginY);
        }
    }

    // Dragging over a unit changes just the outline colour, but as the look is part of the
    // picture's key, this state has a picture of its own.
    g.setColour (look.dragOver ? juce::Colour (0xff228b22) : juce::Colour (0xfff5f5f5));
    g.drawRoundedRectangle ((float) panelMarginX, (float) panelMarginY, (float) (w - 2 * panelMarginX),
                            (float) (h - 2 * panelMarginY), (float) panelMarginY, (float) rackOutlineThickness);

    if (look.global && globalLabel != nullptr)
    {
        // The label is laid out lying down, as long as the unit is high and as tall as the left
        // margin. The transform below maps (x, y) to (y, h - x): with h = 200, the text's start at
        // (0, 0) lands at (0, 200), and its end at (200, 0) lands at (0, 0).
        globalLabel->setBoundingBox (juce::Parallelogram<float> ({ 0.0f, 0.0f }, { (float) h, 0.0f }, { 0.0f, (float) panelMarginX }));
        // Reads upwards along the unit's left margin.
        globalLabel->draw (g, 0.75f, juce::AffineTransform (0.0f, 1.0f, 0.0f, -1.0f, 0.0f, (float) h));
    }
}

void DefaultLookAndFeel::drawPictureWithin (juce::Graphics& g, const juce::Image& picture, juce::Rectangle<int> target,
                                            juce::RectanglePlacement placement)
{
    // The placement keeps the picture's proportions: a 30 by 60 picture in a 40 by 40 target is
    // drawn 20 by 40.
    const auto area = placement.appliedTo (picture.getBounds().toDouble(), target.toDouble()).toNearestInt();
    scaledPictures.draw (g, picture, picture.getBounds(), area);
}

//==============================================================================
bool DefaultLookAndFeel::shouldShowGroupTags()
{
    // Edit mode shows the tags regardless of the setting. Outside it the user setting decides, and
    // missing settings count as off.
    if (VuxRackWidget::isFrontPanelInEditMode())
        return true;

    auto* settings = AppSettings::getInstance().userSettings;
    return settings != nullptr && settings->getBoolValue ("alwaysShowWidgetGroup", false);
}

// Returns the colour of the square first and that of the letter second. Groups A to D have fixed
// pairs; other names get a computed square with a white letter.
std::pair<juce::Colour, juce::Colour> DefaultLookAndFeel::getGroupTagColours (const juce::String& groupName)
{
    const juce::Colour white (0xffffffff);

    if (groupName == "A") return { white, juce::Colour (0xff000000) };
    if (groupName == "B") return { juce::Colour (0xffff0000), white };
    if (groupName == "C") return { juce::Colour (0xff008000), white };
    if (groupName == "D") return { juce::Colour (0xff0000ff), white };

    // A generator of its own, seeded from the name's last character: the same name always
    // gets the same colour, and the process-wide generator is left alone.
    std::minstd_rand generator ((std::minstd_rand::result_type) ((unsigned) groupName.getLastCharacter() ^ 2u) + 1u);
    // The remainder keeps each channel below 128, so the square stays dark enough for the white
    // letter. The three draws happen in the order written, which keeps the colour repeatable.
    const auto red = (juce::uint8) (generator() % 128), green = (juce::uint8) (generator() % 128), blue = (juce::uint8) (generator() % 128);
    return { juce::Colour (red, green, blue), white };
}

void DefaultLookAndFeel::drawWidgetBackground (juce::Graphics& g, VuxRackWidget& widget)
{
    WidgetBackgroundLook look;
    look.backPlateVisible = widget.isBackPlateVisible();
    look.backPlate = widget.getBackPlate();
    // Only the tapes are filled with the widget's colour; looking it up costs a string search.
    if (look.backPlateVisible && (look.backPlate == 8 || look.backPlate == 9))
        look.colour = widget.findColour (widgetFillColourId);

    look.groupName = widget.getGroupName();
    drawWidgetBackground (g, widget.getWidth(), widget.getHeight(), look);
}

// Draws the plates that belong to the widget as a whole: 5 as a stretched picture, 8 and 9 as
// tape. Other numbers draw nothing here; knobs and image buttons paint plates themselves.
void DefaultLookAndFeel::drawWidgetBackground (juce::Graphics& g, int width, int height, const WidgetBackgroundLook& look)
{
    if (look.backPlateVisible)
    {
        if (look.backPlate == 5)
        {
            if (auto* plate = widgetBackgroundImages[5])
                drawStretchedImage (g, *plate, 0, 0, width, height, 10, 10);
        }
        else if (look.backPlate == 8 || look.backPlate == 9)
        {
            // Tape with torn edges: left and right for the horizontal label, top and bottom
            // for the vertical one.
            const auto horizontal = look.backPlate == 8;
            // The edge is copied because the outline is extended below, while the stored edge is
            // needed again for the next label and the next repaint.
            juce::Path tape (horizontal ? jaggedPathDown : jaggedPathRight);
            const auto& other = horizontal ? jaggedPathUp : jaggedPathLeft;
            const auto shift = horizontal ? juce::AffineTransform::translation ((float) width, 0.0f)
                                          : juce::AffineTransform::translation (0.0f, (float) height);

            for (juce::Path::Iterator it (other); it.next();)
                if (it.elementType == juce::Path::Iterator::lineTo || it.elementType == juce::Path::Iterator::startNewSubPath)
                {
                    auto point = juce::Point<float> (it.x1, it.y1).transformedBy (shift);
                    tape.lineTo (point);
                }

            tape.closeSubPath();
            g.setColour (look.colour);
            g.fillPath (tape);
        }
    }

    // The tag is drawn last so that it lies over the plate, in a square of 12 in the top left
    // corner.
    if (look.groupName.isNotEmpty() && shouldShowGroupTags())
    {
        const auto [square, letter] = getGroupTagColours (look.groupName);
        g.setColour (square);
        g.fillRect (0, 0, 12, 12);
        g.setColour (letter);
        g.drawText (look.groupName, 1, 1, 10, 10, juce::Justification::horizontallyCentred, true);
    }
}

//==============================================================================
void DefaultLookAndFeel::createWidgetStyles()
{
    // The registry keeps one table for the program: a later theme (the rig manager's) finds
    // it filled and adds nothing.
    if (! WidgetStyleRegistry::getInstance().isEmpty())
        return;

    // These members are filled only in the theme that registers the styles; a theme that finds the
    // registry filled has already returned.
    panelPreviewImage = EmbeddedAssets::getImage ("preview_panel.png");
    textLabelPreviewImage = EmbeddedAssets::getImage ("preview_text_label.png");
    horizontalTapePreviewImage = EmbeddedAssets::getImage ("preview_tape_h.png");
    verticalTapePreviewImage = EmbeddedAssets::getImage ("preview_tape_v.png");

    auto topSquare = [] (const juce::Image& picture)
    {
        if (! picture.isValid())
            return juce::Image();

        const auto side = picture.getWidth();
        // The intersection covers pictures wider than they are high: one of 100 by 30 is returned
        // whole instead of being asked for rows it does not have.
        return picture.getClippedImage (juce::Rectangle<int> (0, 0, side, side).getIntersection (picture.getBounds()));
    };

    // The strips' previews are pictures of their own: the palette never decodes a whole strip.
    auto stripPreview = [] (int strip)
    {
        return EmbeddedAssets::getImage (juce::String ("preview_") + filmStripNames[strip]);
    };

    auto add = [] (const char* category, const char* name, juce::Image image, int type, int style)
    {
        // Mind the order: add takes the type before the style, while WidgetStyleInfo is filled
        // with the style before the type.
        registerWidgetStyle (std::make_unique<WidgetStyleInfo> (WidgetStyleInfo { category, name, std::move (image), style, type }));
    };

    add ("Panels", "Panel", topSquare (panelPreviewImage), 5, 0);
    add ("Labels", "Text label", topSquare (textLabelPreviewImage), 4, 0);
    add ("Labels", "Horizontal tape label", topSquare (horizontalTapePreviewImage), 4, 1);
    add ("Labels", "Vertical tape label", topSquare (verticalTapePreviewImage), 4, 2);

    // The number beside each name is its position in filmStripNames. The list order is independent
    // of it, which lets the dark metal knob, 13, follow the metal knob, 5.
    const std::pair<const char*, int> knobs[] = { { "Blue knob", 0 }, { "Green knob", 1 }, { "Grey knob", 2 }, { "Purple knob", 3 },
                                                  { "Balance knob", 4 }, { "Metal knob", 5 }, { "Metal knob (dark)", 13 },
                                                  { "Old school knob", 6 }, { "The 11", 8 }, { "Metal angled knob", 7 } };

    for (const auto& [name, style] : knobs)
        add ("Knobs", name, stripPreview (style), 0, style);

    // The pedal and the drawbars are registered under type 0 like the knobs, and only their style
    // number tells the drawing code to treat them differently.
    add ("Pedals", "Expression pedal", stripPreview (9), 0, 9);

    const char* const sliders[] = { "Horiz. black slider", "Vert. black slider", "Horiz. white slider", "Vert. white slider" };

    // The thumbs are dereferenced without a test, so all four entries must exist by now;
    // decodePictures adds them even when a picture is invalid.
    for (int style = 0; style < 4; ++style)
        add ("Sliders", sliders[style], *sliderThumbImages[style], 2, style);

    add ("Meters", "Vertical meter", VuxRackMeter::createPreviewImage (0, stylePreviewSize), 1, 0);
    add ("Meters", "Horizontal meter", VuxRackMeter::createPreviewImage (1, stylePreviewSize), 1, 1);

    const std::pair<const char*, int> buttons[] = { { "LED Button Green", 0 }, { "LED Button Red", 7 }, { "LED Button Blue", 8 },
                                                    { "Switch (horizontal)", 1 }, { "Switch (vertical)", 3 }, { "Toggle switch", 2 },
                                                    { "Red LED (round)", 4 }, { "Green LED (round)", 5 }, { "Blue LED (round)", 6 } };

    // The numbers index the pairs built from buttonPictureNames, and the palette shows each button
    // in its pressed state.
    for (const auto& [name, style] : buttons)
        add ("Buttons", name, buttonImagePairs[style].pressed, 3, style);

    add ("Organ Drawbars", "Black drawbar", stripPreview (10), 0, 10);
    add ("Organ Drawbars", "Brown drawbar", stripPreview (11), 0, 11);
    add ("Organ Drawbars", "White drawbar", stripPreview (12), 0, 12);
}

} // namespace vux
