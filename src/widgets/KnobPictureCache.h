#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <list>
#include <unordered_map>

namespace vux
{

/** Each knob's last drawing (arcs, plate and frame together), kept while what it was drawn
    from stays the same.

    A panel repaints all its knobs when any part of it changes, and most of them look as they
    did: one copy of the picture replaces clipping and compositing the arcs and the frame
    again. A knob's picture is made anew when its size, look, value or the screen's density
    changes. Pictures are kept per control (so a moving knob replaces only its own) within a
    memory budget, least recently drawn first out. Message thread only.
*/
class KnobPictureCache
{
public:
    explicit KnobPictureCache (size_t byteBudget);
    ~KnobPictureCache();

    /** Everything a knob's drawing depends on, as numbers. */
    using Signature = std::array<double, 25>;

    /** The picture kept for the control, if it was drawn from this signature; else invalid. */
    juce::Image find (const void* control, const Signature&);

    /** Keeps the picture drawn for the control from the signature, in place of its last one. */
    void store (const void* control, const Signature&, const juce::Image& picture);

    size_t getCachedBytes() const noexcept      { return bytes; }
    void clear();

private:
    struct Entry
    {
        const void* control;
        Signature signature;
        juce::Image picture;
    };

    static size_t sizeOf (const juce::Image&) noexcept;
    void erase (std::list<Entry>::iterator);

    const size_t budget;
    size_t bytes = 0;
    std::list<Entry> entries;   // most recently drawn first
    std::unordered_map<const void*, std::list<Entry>::iterator> index;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KnobPictureCache)
};

} // namespace vux
