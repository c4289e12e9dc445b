#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace vux::assets
{

/** Writes a TrueType font file from glyph outlines made of straight lines.

    Every contour is a closed polygon of on-curve points in font units (y up, baseline at 0).
    The font covers one contiguous range of characters and is written with the tables that
    font readers require (cmap, glyf, head, hhea, hmtx, loca, maxp, name, OS/2, post).
*/
class TrueTypeWriter
{
public:
    struct Point { int x = 0, y = 0; };
    using Contour = std::vector<Point>;

    struct Glyph
    {
        std::vector<Contour> contours;
        int advanceWidth = 0;
    };

    TrueTypeWriter (juce::String familyName, int unitsPerEm, int ascender, int descender);

    /** The glyphs of the characters firstCharacter, firstCharacter + 1 ... in order. */
    void setCharacters (juce::juce_wchar firstCharacter, std::vector<Glyph> glyphs);

    /** The complete font file. */
    juce::MemoryBlock write() const;

private:
    struct Bounds { int xMin = 0, yMin = 0, xMax = 0, yMax = 0; };

    static Bounds boundsOf (const Glyph& glyph);
    static void writeGlyph (juce::MemoryOutputStream& out, const Glyph& glyph);

    juce::MemoryBlock makeHead (const Bounds& fontBounds) const;
    juce::MemoryBlock makeHhea (const Bounds& fontBounds, int maxAdvance) const;
    juce::MemoryBlock makeMaxp() const;
    juce::MemoryBlock makeOs2 (int averageAdvance) const;
    juce::MemoryBlock makeCmap() const;
    juce::MemoryBlock makeName() const;
    juce::MemoryBlock makePost() const;
    int numGlyphs() const { return (int) glyphs.size() + 1; } // glyph 0 is the missing-glyph box

    juce::String family;
    int unitsPerEm, ascender, descender;
    juce::juce_wchar firstChar = 0x20;
    std::vector<Glyph> glyphs;
};

} // namespace vux::assets
