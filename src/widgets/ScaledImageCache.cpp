/*
 * Scales parts of images to an exact pixel size and keeps the results, so repeated draws become
 * plain copies. Drawing works out the physical size and asks get, which returns a kept picture or
 * scales one, lays it over the underlay if there is one, stores it and trims the oldest entries.
 * The list holds the entries in order of use and the map points into it, so both must change
 * together.
 */
#include "widgets/ScaledImageCache.h"

#include <cmath>

namespace vux
{

ScaledImageCache::ScaledImageCache (size_t byteBudget) : budget (byteBudget) {}
ScaledImageCache::~ScaledImageCache() = default;

size_t ScaledImageCache::KeyHash::operator() (const Key& key) const noexcept
{
    // The hash folds in the same fields that equality compares, so equal keys land in the same
    // bucket.
    auto hash = std::hash<const void*>() (key.pixels) * 31u + std::hash<const void*>() (key.underlay);

    for (const auto value : { key.source.getX(), key.source.getY(), key.source.getWidth(), key.source.getHeight(), key.width, key.height })
        hash = hash * 31u + (size_t) (unsigned) value;

    return hash;
}

size_t ScaledImageCache::sizeOf (const juce::Image& image) noexcept
{
    const auto pixelBytes = image.getFormat() == juce::Image::SingleChannel ? 1 : (image.getFormat() == juce::Image::RGB ? 3 : 4);
    return (size_t) image.getWidth() * (size_t) image.getHeight() * (size_t) pixelBytes;
}

juce::Image ScaledImageCache::makeScaled (const juce::Image& image, juce::Rectangle<int> source, int width, int height)
{
    // Taking 512 x 512 down to 100 x 100 halves to 256 and then 128; as 128 is less than twice
    // 100, the loop stops and the last rescale does the rest.
    auto picture = image.getClippedImage (source);

    // Bilinear scaling reads two source pixels a step: halving first lets every pixel count.
    while (picture.getWidth() >= 2 * width && picture.getHeight() >= 2 * height && picture.getWidth() > 1 && picture.getHeight() > 1)
        picture = picture.rescaled (picture.getWidth() / 2, picture.getHeight() / 2, juce::Graphics::highResamplingQuality);

    auto scaled = picture.rescaled (width, height, juce::Graphics::highResamplingQuality);

    // A picture of the size asked for comes back as itself: give the cache a copy of its own.
    return scaled.getPixelData() == image.getPixelData() ? scaled.createCopy() : scaled;
}

juce::Image ScaledImageCache::get (const juce::Image& image, juce::Rectangle<int> source, int width, int height,
                                   const juce::Image* underlay)
{
    // Clipping comes before the key is built, so requests that differ only outside the image share
    // one entry.
    source = source.getIntersection (image.getBounds());

    if (! image.isValid() || source.isEmpty() || width <= 0 || height <= 0)
        return {};

    if (underlay != nullptr && ! underlay->isValid())
        underlay = nullptr;

    // Pictures are told apart by the address of their pixel data, not by content: after redrawing
    // an image in place, call clear() or the earlier scaled copy is still returned.
    const Key key { image.getPixelData(), underlay != nullptr ? underlay->getPixelData() : nullptr, source, width, height };

    if (const auto found = index.find (key); found != index.end())
    {
        entries.splice (entries.begin(), entries, found->second);
        return found->second->scaled;
    }

    auto scaledPicture = makeScaled (image, source, width, height);

    if (underlay != nullptr)
    {
        // Conversion may hand back the same image when it is already ARGB; the copy ensures that
        // drawing on it alters no other picture.
        auto layered = makeScaled (*underlay, underlay->getBounds(), width, height).convertedToFormat (juce::Image::ARGB).createCopy();
        juce::Graphics g (layered);
        g.drawImageAt (scaledPicture, 0, 0);
        scaledPicture = layered;
    }

    entries.push_front ({ key, image, underlay != nullptr ? *underlay : juce::Image(), scaledPicture });
    index[key] = entries.begin();
    bytes += sizeOf (entries.front().scaled);
    auto scaled = entries.front().scaled;
    trim();
    return scaled;
}

void ScaledImageCache::trim()
{
    // The newest entry stays, even alone beyond the budget: it is being drawn.
    while (bytes > budget && entries.size() > 1)
    {
        bytes -= sizeOf (entries.back().scaled);
        // The map entry goes first, because its key is read from the node that pop_back destroys.
        index.erase (entries.back().key);
        entries.pop_back();
    }
}

void ScaledImageCache::draw (juce::Graphics& g, const juce::Image& image, juce::Rectangle<int> source, juce::Rectangle<int> target,
                             const juce::Image* underlay)
{
    if (target.isEmpty())
        return;

    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    // A target of 40 x 60 at scale 1.5 asks for 60 x 90 pixels, later drawn at 40/60 of that size.
    // Dividing by the rounded size, not the scale, makes the picture fill the target exactly.
    const auto width = juce::roundToInt ((float) target.getWidth() * scale);
    const auto height = juce::roundToInt ((float) target.getHeight() * scale);
    const auto scaled = get (image, source, width, height, underlay);

    if (! scaled.isValid())
        return;

    if (width == target.getWidth() && height == target.getHeight())
        g.drawImageAt (scaled, target.getX(), target.getY());
    else
        g.drawImageTransformed (scaled, juce::AffineTransform::scale ((float) target.getWidth() / (float) width,
                                                                      (float) target.getHeight() / (float) height)
                                                .translated ((float) target.getX(), (float) target.getY()));
}

void ScaledImageCache::clear()
{
    index.clear();
    entries.clear();
    bytes = 0;
}

} // namespace vux
