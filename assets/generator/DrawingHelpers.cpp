/*
 * Turns drawing functions into encoded image bytes and supplies the noise and the typeface that
 * pictures use. A single picture is drawn on a transparent image and encoded at once; a film strip
 * is registered as two closures that draw and encode only when called. The noise functions are
 * pure, so equal arguments give equal pictures, while the typeface is built once and shared.
 */
#include "AssetGenerator.h"

#include <cmath>
#include <mutex>

namespace vux::assets
{

juce::MemoryBlock encodePng (const juce::Image& image)
{
    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream (image, out);
    return out.getMemoryBlock();
}

juce::MemoryBlock picture (int width, int height, const std::function<void (juce::Graphics&)>& draw)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    draw (g);
    return encodePng (image);
}

juce::MemoryBlock encodeJpeg (const juce::Image& image, float quality)
{
    juce::MemoryOutputStream out;
    juce::JPEGImageFormat format;
    format.setQuality (quality);
    format.writeImageToStream (image, out);
    return out.getMemoryBlock();
}

juce::Image drawFilmStrip (int frameWidth, int frameHeight, int frames,
                           const std::function<void (juce::Graphics&, int)>& drawFrame)
{
    juce::Image strip (juce::Image::ARGB, frameWidth, frameHeight * frames, true);
    juce::Graphics g (strip);

    for (int i = 0; i < frames; ++i)
    {
        // Restores clip and origin after each frame. Without it the origins would add up and the
        // clip regions, which only ever shrink, would be empty from the second frame on.
        const juce::Graphics::ScopedSaveState state (g);
        // The clip is given in strip coordinates, so it has to come before the origin moves. It
        // keeps a frame from painting into its neighbours.
        g.reduceClipRegion (0, i * frameHeight, frameWidth, frameHeight);
        g.setOrigin (0, i * frameHeight);
        drawFrame (g, i);
    }

    return strip;
}

void addFilmStrip (std::vector<Asset>& assets, const juce::String& name, int frameWidth, int frameHeight, int frames,
                   std::function<void (juce::Graphics&, int)> drawFrame)
{
    assets.push_back ({ name, [=] { return encodePng (drawFilmStrip (frameWidth, frameHeight, frames, drawFrame)); } });
    assets.push_back ({ "preview_" + name, [=]
    {
        // Drawn as a strip of one frame, cut off by the clip: a 92 x 512 frame gives its top 92 x
        // 92 pixels.
        return encodePng (drawFilmStrip (frameWidth, juce::jmin (frameWidth, frameHeight), 1, drawFrame));
    } });
}

namespace
{
float latticeValue (int x, int y, int period, int seed)
{
    // The remainder of a negative number is negative in C++, so the period is added before the
    // second remainder: -1 with period 8 gives -1, then 7. The period must be above zero.
    x = ((x % period) + period) % period;
    y = ((y % period) + period) % period;
    // Unsigned: the hash wraps round by design.
    auto h = (juce::uint32) x * 374761393u + (juce::uint32) y * 668265263u + (juce::uint32) seed * 1442695041u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return (float) (h & 0xffff) / 65535.0f;
}

float smooth (float t) { return t * t * (3.0f - 2.0f * t); }
} // namespace

float periodicNoise (float x, float y, int period, int seed)
{
    const auto x0 = (int) std::floor (x), y0 = (int) std::floor (y);
    const auto fx = smooth (x - (float) x0), fy = smooth (y - (float) y0);
    const auto top = juce::jmap (fx, latticeValue (x0, y0, period, seed), latticeValue (x0 + 1, y0, period, seed));
    const auto bottom = juce::jmap (fx, latticeValue (x0, y0 + 1, period, seed), latticeValue (x0 + 1, y0 + 1, period, seed));
    return juce::jmap (fy, top, bottom);
}

float periodicTurbulence (float x, float y, int period, int octaves, int seed)
{
    float sum = 0, weight = 1, total = 0, scale = 1;

    for (int i = 0; i < octaves; ++i)
    {
        // The period grows with the scale, so each octave still repeats over the same distance:
        // with period 4 the third octave samples at 4x and repeats every 16 lattice steps, which
        // is 4 units of x.
        sum += weight * periodicNoise (x * scale, y * scale, period * (int) scale, seed + i);
        total += weight;
        weight *= 0.5f;
        scale *= 2;
    }

    // Dividing by the summed weights keeps the result in 0..1. It needs at least one octave, or
    // this is 0 / 0.
    return sum / total;
}

juce::Typeface::Ptr getHandwritingTypeface()
{
    static std::once_flag once;
    static juce::MemoryBlock data;
    static juce::Typeface::Ptr typeface;

    // The first caller builds the font, and callers on other threads wait until it is ready.
    std::call_once (once, []
    {
        data = makeHandwritingFont();
        typeface = juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize());
    });

    return typeface;
}

} // namespace vux::assets
