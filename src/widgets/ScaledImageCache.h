#pragma once

#include <juce_graphics/juce_graphics.h>

#include <list>
#include <unordered_map>

namespace vux
{

/** Parts of pictures scaled to the pixel size they are drawn at, made on first use and kept
    while they fit a memory budget (least recently used first out).

    The theme draws knob frames, plates and fader thumbs many times smaller than their film
    strips hold them; scaling each one once, with a proper shrink, makes every later paint a
    plain copy. Message thread only.
*/
class ScaledImageCache
{
public:
    explicit ScaledImageCache (size_t byteBudget);
    ~ScaledImageCache();

    /** The part `source` of `image` at width x height pixels, over the whole of `underlay`
        (when given) scaled to the same size. */
    juce::Image get (const juce::Image& image, juce::Rectangle<int> source, int width, int height,
                     const juce::Image* underlay = nullptr);

    /** Draws the part `source` of `image` (over `underlay`, when given) into `target`, in the
        context's coordinates, scaled for the context's physical pixels. */
    void draw (juce::Graphics& g, const juce::Image& image, juce::Rectangle<int> source, juce::Rectangle<int> target,
               const juce::Image* underlay = nullptr);

    /** The part scaled with a shrink by halves first, so no source pixel is skipped. */
    static juce::Image makeScaled (const juce::Image& image, juce::Rectangle<int> source, int width, int height);

    size_t getCachedBytes() const noexcept      { return bytes; }
    void clear();

private:
    struct Key
    {
        const juce::ImagePixelData* pixels;
        const juce::ImagePixelData* underlay;
        juce::Rectangle<int> source;
        int width, height;

        bool operator== (const Key& other) const noexcept
        {
            return pixels == other.pixels && underlay == other.underlay && source == other.source
                    && width == other.width && height == other.height;
        }
    };

    struct KeyHash
    {
        size_t operator() (const Key& key) const noexcept;
    };

    struct Entry
    {
        Key key;
        juce::Image source, underlay;   // keep their pixels, so the addresses name no other picture
        juce::Image scaled;
    };

    static size_t sizeOf (const juce::Image& image) noexcept;
    void trim();

    const size_t budget;
    size_t bytes = 0;
    std::list<Entry> entries;   // most recently used first
    std::unordered_map<Key, std::list<Entry>::iterator, KeyHash> index;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScaledImageCache)
};

} // namespace vux
