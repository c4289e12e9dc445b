#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <vector>

namespace vux::assets
{

/** One file the generator writes: its name in the program and how to make its bytes. */
struct Asset
{
    juce::String name;
    std::function<juce::MemoryBlock()> make;
};

/** The pictures of the knob, pedal and drawbar film strips. */
void addFilmStripAssets (std::vector<Asset>& assets);

/** Slider thumbs, button pictures and the plates drawn behind widgets. */
void addControlAssets (std::vector<Asset>& assets);

/** Rack frame and textures, wiring-view blocks and icons, the alert icon, palette previews. */
void addRackAssets (std::vector<Asset>& assets);

/** The main panel's tiles, frame and button pictures. */
void addPanelAssets (std::vector<Asset>& assets);

/** Pictures of the main views: the front view's watermark. */
void addViewAssets (std::vector<Asset>& assets);

/** The page buttons of the preferences dialog. */
void addOptionsAssets (std::vector<Asset>& assets);

/** The program's icon in the icon theme's sizes, as "icons/hicolor/<size>/apps/vuxstage.png":
    installed with the program, not built into it. */
void addDesktopIcons (std::vector<Asset>& files);

/** The handwriting TrueType font. */
juce::MemoryBlock makeHandwritingFont();

//==============================================================================
// Shared drawing helpers.

juce::MemoryBlock encodePng (const juce::Image& image);
juce::MemoryBlock encodeJpeg (const juce::Image& image, float quality);

/** A transparent picture of that size drawn by `draw`, as a PNG. */
juce::MemoryBlock picture (int width, int height, const std::function<void (juce::Graphics&)>& draw);

/** A film strip: `frames` frames of frameWidth x frameHeight stacked from the top, frame i
    drawn by drawFrame (g, i) with the origin at the frame's top-left corner. */
juce::Image drawFilmStrip (int frameWidth, int frameHeight, int frames,
                           const std::function<void (juce::Graphics&, int)>& drawFrame);

/** Adds a film strip as a PNG of that name, and its palette preview "preview_<name>": the top
    square of frame 0, small enough that the palette never needs the whole strip decoded. */
void addFilmStrip (std::vector<Asset>& assets, const juce::String& name, int frameWidth, int frameHeight, int frames,
                   std::function<void (juce::Graphics&, int)> drawFrame);

/** Tileable value noise in 0..1: repeats every `period` units in x and y. */
float periodicNoise (float x, float y, int period, int seed);

/** Noise summed over octaves (each half the size and weight of the last), tileable over period. */
float periodicTurbulence (float x, float y, int period, int octaves, int seed);

/** The handwriting typeface, for pictures that show text. */
juce::Typeface::Ptr getHandwritingTypeface();

} // namespace vux::assets
