/*
 * Turns polygon glyphs into a complete TrueType font held in memory. The caller gives the font's
 * measures to the constructor and the glyphs to setCharacters, then calls write, which changes no
 * member. write puts a box in front as glyph 0, encodes the outlines while collecting bounds and
 * advance widths, and passes these to the functions that build the other tables. It then lays out
 * the directory and the padded tables, and finally patches a checksum over the whole file into the
 * head table. The tables must agree on the glyph count and on the shift by one that glyph 0
 * causes.
 */
#include "TrueTypeWriter.h"

#include <algorithm>
#include <map>

namespace vux::assets
{

namespace
{
// TrueType is big-endian throughout.
void u16 (juce::MemoryOutputStream& out, int value)   { out.writeShortBigEndian ((short) (value & 0xffff)); }
void u32 (juce::MemoryOutputStream& out, juce::uint32 value) { out.writeIntBigEndian ((int) value); }

juce::MemoryBlock blockOf (juce::MemoryOutputStream& out)
{
    return out.getMemoryBlock();
}

// Packs exactly four characters, first one highest, so that tags compare in alphabetical order:
// "OS/2" becomes 0x4f532f32. Going through uint8 keeps a negative char from spreading its sign
// into the upper bits.
juce::uint32 tag (const char* text)
{
    return ((juce::uint32) (juce::uint8) text[0] << 24) | ((juce::uint32) (juce::uint8) text[1] << 16)
         | ((juce::uint32) (juce::uint8) text[2] << 8) | (juce::uint32) (juce::uint8) text[3];
}

// Adds the data as big-endian 32-bit words, wrapping on overflow as the format requires. Missing
// bytes at the end count as zero, so the result equals that of the padded table: 01 02 03 04 05
// gives 0x01020304 + 0x05000000 = 0x06020304.
juce::uint32 checksum (const juce::MemoryBlock& data)
{
    juce::uint32 sum = 0;
    const auto* bytes = static_cast<const juce::uint8*> (data.getData());

    for (size_t i = 0; i < data.getSize(); i += 4)
    {
        juce::uint32 word = 0;

        for (size_t k = 0; k < 4; ++k)
            word = (word << 8) | (i + k < data.getSize() ? bytes[i + k] : 0u);

        sum += word;
    }

    return sum;
}

/** The largest power of two not above n, and its logarithm. */
std::pair<int, int> searchParameters (int n)
{
    // For n = 10 the loop stops at 8 with logarithm 3, since 16 would exceed n. The callers pass
    // counts of at least 1.
    int power = 1, log = 0;

    while (power * 2 <= n)
    {
        power *= 2;
        ++log;
    }

    return { power, log };
}
} // namespace

TrueTypeWriter::TrueTypeWriter (juce::String familyName, int unitsPerEmToUse, int ascent, int descent)
    : family (std::move (familyName)), unitsPerEm (unitsPerEmToUse), ascender (ascent), descender (descent)
{
}

// Replaces the whole earlier set. The element at index i becomes glyph i + 1 in the font, because
// write puts the box at 0.
void TrueTypeWriter::setCharacters (juce::juce_wchar firstCharacter, std::vector<Glyph> newGlyphs)
{
    firstChar = firstCharacter;
    glyphs = std::move (newGlyphs);
}

TrueTypeWriter::Bounds TrueTypeWriter::boundsOf (const Glyph& glyph)
{
    // Starts with the limits reversed, so the first point replaces all four.
    Bounds b { 0x7fff, 0x7fff, -0x7fff, -0x7fff };
    bool any = false;

    for (const auto& contour : glyph.contours)
        for (const auto& p : contour)
        {
            b.xMin = std::min (b.xMin, p.x);
            b.yMin = std::min (b.yMin, p.y);
            b.xMax = std::max (b.xMax, p.x);
            b.yMax = std::max (b.yMax, p.y);
            any = true;
        }

    // Without any points the reversed limits would remain, so zeros are returned; write then
    // stores a left side bearing of 0 for a blank glyph.
    return any ? b : Bounds {};
}

void TrueTypeWriter::writeGlyph (juce::MemoryOutputStream& out, const Glyph& glyph)
{
    // The location table expresses this as two equal offsets, which readers take as a glyph
    // without an outline, such as a space.
    if (glyph.contours.empty())
        return; // an empty glyph has no data at all

    const auto b = boundsOf (glyph);
    u16 (out, (int) glyph.contours.size());
    // Negative coordinates come out in two's complement, since u16 keeps the low 16 bits.
    // Coordinates therefore have to fit a signed 16-bit number.
    u16 (out, b.xMin);
    u16 (out, b.yMin);
    u16 (out, b.xMax);
    u16 (out, b.yMax);

    // The format wants the index of each contour's last point, counted through the whole glyph.
    // Starting at -1 makes two contours of four points give 3 and 7.
    int lastPoint = -1;

    for (const auto& contour : glyph.contours)
    {
        lastPoint += (int) contour.size();
        u16 (out, lastPoint);
    }

    u16 (out, 0); // no hinting instructions

    // Every point is on the curve; coordinates are 16-bit deltas (flag bits 1, 2, 4, 5 clear).
    for (const auto& contour : glyph.contours)
        for (size_t i = 0; i < contour.size(); ++i)
            out.writeByte (1);

    // Runs on from one contour to the next without a reset, because the first point of a contour
    // is stored relative to the last point of the one before. All x deltas come before all y
    // deltas, and the two loops use separate members.
    Point previous;

    for (const auto& contour : glyph.contours)
        for (const auto& p : contour)
        {
            u16 (out, p.x - previous.x);
            previous.x = p.x;
        }

    for (const auto& contour : glyph.contours)
        for (const auto& p : contour)
        {
            u16 (out, p.y - previous.y);
            previous.y = p.y;
        }
}

juce::MemoryBlock TrueTypeWriter::makeHead (const Bounds& fontBounds) const
{
    juce::MemoryOutputStream out;
    u32 (out, 0x00010000);             // version
    u32 (out, 0x00010000);             // font revision
    // Has to be zero while the checksums are taken. write finds this field 8 bytes into the table,
    // so nothing before it may change size.
    u32 (out, 0);                      // checksum adjustment, filled in last
    u32 (out, 0x5f0f3cf5);             // magic number
    u16 (out, 0x000b);                 // baseline at 0, integer scaling, left side bearing at 0
    u16 (out, unitsPerEm);
    // With the dates left at zero, the same names, measures and glyphs give the same bytes each
    // time.
    u32 (out, 0); u32 (out, 0);        // created
    u32 (out, 0); u32 (out, 0);        // modified
    u16 (out, fontBounds.xMin);
    u16 (out, fontBounds.yMin);
    u16 (out, fontBounds.xMax);
    u16 (out, fontBounds.yMax);
    u16 (out, 0);                      // regular style
    u16 (out, 8);                      // smallest readable size in pixels
    u16 (out, 2);                      // left to right with neutrals
    // Must match the location table, where write stores full 32-bit offsets.
    u16 (out, 1);                      // long glyph offsets
    u16 (out, 0);
    return blockOf (out);
}

juce::MemoryBlock TrueTypeWriter::makeHhea (const Bounds& fontBounds, int maxAdvance) const
{
    juce::MemoryOutputStream out;
    u32 (out, 0x00010000);
    u16 (out, ascender);
    u16 (out, descender);
    u16 (out, 0);                      // line gap
    u16 (out, maxAdvance);
    u16 (out, fontBounds.xMin);        // smallest left side bearing
    u16 (out, 0);                      // smallest right side bearing
    // The largest extent is bearing plus outline width; as the bearing equals each glyph's xMin,
    // that is simply the largest xMax.
    u16 (out, fontBounds.xMax);
    u16 (out, 1);                      // caret: upright
    u16 (out, 0);
    u16 (out, 0);
    for (int i = 0; i < 4; ++i)
        u16 (out, 0);
    u16 (out, 0);                      // metric data format
    // Tells readers how many pairs of advance and bearing hmtx holds. write adds one for each
    // glyph including the box, so no shorter list of bearings follows.
    u16 (out, numGlyphs());            // one full metric per glyph
    return blockOf (out);
}

juce::MemoryBlock TrueTypeWriter::makeMaxp() const
{
    int maxPoints = 4, maxContours = 1;

    for (const auto& glyph : glyphs)
    {
        int points = 0;

        for (const auto& contour : glyph.contours)
            points += (int) contour.size();

        maxPoints = std::max (maxPoints, points);
        maxContours = std::max (maxContours, (int) glyph.contours.size());
    }

    juce::MemoryOutputStream out;
    u32 (out, 0x00010000);
    // This count includes the box, and readers use it to size the location and metrics tables.
    u16 (out, numGlyphs());
    u16 (out, maxPoints);
    u16 (out, maxContours);
    u16 (out, 0);                      // composite points
    u16 (out, 0);                      // composite contours
    u16 (out, 2);                      // zones
    for (int i = 0; i < 7; ++i)        // twilight points, storage, functions, instruction defs,
        u16 (out, 0);                  // stack, instruction size, component elements
    u16 (out, 0);                      // component depth
    return blockOf (out);
}

juce::MemoryBlock TrueTypeWriter::makeOs2 (int averageAdvance) const
{
    // The last character follows from the glyph count: 95 glyphs from 0x20 end at 0x7e. makeCmap
    // derives the same value and the two must agree.
    const auto lastChar = firstChar + (juce::juce_wchar) glyphs.size() - 1;

    // Fields are found by position alone, so order and widths are fixed; the version 4 table comes
    // to 96 bytes.
    juce::MemoryOutputStream out;
    u16 (out, 4);                      // version
    u16 (out, averageAdvance);
    u16 (out, 400);                    // regular weight
    u16 (out, 5);                      // normal width
    u16 (out, 0);                      // may be embedded freely
    // Sub- and superscript sizes and offsets, strikeout size and position.
    for (const int v : { 650, 600, 0, 75, 650, 600, 0, 350, 50, 250 })
        u16 (out, v);
    u16 (out, 0);                      // family class
    const juce::uint8 panose[10] = { 3, 0, 5, 0, 0, 0, 0, 0, 0, 0 }; // a script face
    out.write (panose, sizeof (panose));
    // These range bits are constants and do not follow firstChar.
    u32 (out, 1); u32 (out, 0); u32 (out, 0); u32 (out, 0);          // Basic Latin
    out.write ("VUXS", 4);
    u16 (out, 0x40);                   // regular
    u16 (out, (int) firstChar);
    u16 (out, (int) lastChar);
    u16 (out, ascender);               // typographic ascender, descender, line gap
    u16 (out, descender);
    u16 (out, 0);
    u16 (out, ascender);               // Windows ascent and descent
    // The descender is negative below the baseline, but this field takes a positive distance: -200
    // is written as 200.
    u16 (out, -descender);
    u32 (out, 1); u32 (out, 0);        // code page: Latin 1
    // Estimated from the ascender in integer arithmetic rather than measured from glyphs: 800
    // gives 500 here and 700 for the capitals.
    u16 (out, ascender * 5 / 8);       // x height
    u16 (out, ascender * 7 / 8);       // cap height
    u16 (out, 0);                      // default character
    u16 (out, 0x20);                   // break character
    u16 (out, 1);                      // context
    return blockOf (out);
}

juce::MemoryBlock TrueTypeWriter::makeCmap() const
{
    const auto lastChar = (int) firstChar + (int) glyphs.size() - 1;

    // One format 4 table with the character range and the closing 0xffff segment, named
    // by a Unicode record and a Windows Unicode record.
    juce::MemoryOutputStream sub;
    const int segments = 2;
    const auto [searchRange, entrySelector] = searchParameters (segments);
    u16 (sub, 4);
    // Seven 16-bit header fields and the reserved one take 16 bytes, and each segment adds four
    // fields of 2 bytes, so two segments give 32.
    u16 (sub, 16 + segments * 8);      // length
    u16 (sub, 0);                      // language
    u16 (sub, segments * 2);
    u16 (sub, searchRange * 2);
    u16 (sub, entrySelector);
    u16 (sub, segments * 2 - searchRange * 2);
    // The format requires a final segment ending at 0xffff, which ends a reader's search. Segments
    // are sorted by end code, so the character range has to come first.
    u16 (sub, lastChar); u16 (sub, 0xffff);                  // end codes
    u16 (sub, 0);                                            // reserved
    u16 (sub, (int) firstChar); u16 (sub, 0xffff);           // start codes
    // A glyph index is the character plus the delta, modulo 65536. With firstChar 0x20 the delta
    // is 0xffe1, so 0x41 gives 0x22, glyph 34. The closing segment's delta of 1 sends 0xffff to
    // glyph 0.
    u16 (sub, (1 - (int) firstChar) & 0xffff); u16 (sub, 1); // deltas: glyph 1 is the first character
    u16 (sub, 0); u16 (sub, 0);                              // range offsets

    juce::MemoryOutputStream out;
    u16 (out, 0);
    u16 (out, 2);
    // Both records point to the same subtable at offset 20: a 4-byte header plus two records of 8
    // bytes.
    u16 (out, 0); u16 (out, 3); u32 (out, 20);
    u16 (out, 3); u16 (out, 1); u32 (out, 20);
    out.write (sub.getData(), sub.getDataSize());
    return blockOf (out);
}

juce::MemoryBlock TrueTypeWriter::makeName() const
{
    // A PostScript name may not contain spaces, so "My Font" becomes "MyFont-Regular".
    const auto postScriptName = family.removeCharacters (" ") + "-Regular";
    // Name records must be in ascending order of id, which iterating a std::map provides.
    const std::map<int, juce::String> names {
        { 1, family }, { 2, "Regular" }, { 3, family + " Regular" }, { 4, family + " Regular" },
        { 5, "Version 1.0" }, { 6, postScriptName }
    };

    juce::MemoryOutputStream strings;
    juce::MemoryOutputStream records;

    for (const auto& [nameId, text] : names)
    {
        const auto offset = (int) strings.getDataSize();

        // Each character becomes one 16-bit unit, so lengths and offsets are in bytes: "Regular"
        // takes 14.
        for (auto c : text)
            u16 (strings, (int) c);

        u16 (records, 3); u16 (records, 1); u16 (records, 0x409); // Windows, Unicode, US English
        u16 (records, nameId);
        u16 (records, (int) strings.getDataSize() - offset);
        u16 (records, offset);
    }

    juce::MemoryOutputStream out;
    u16 (out, 0);
    u16 (out, (int) names.size());
    // Strings start after the 6-byte header and the records; six records of 12 bytes put them at
    // 78. The offsets in the records count from there.
    u16 (out, 6 + (int) records.getDataSize());
    out.write (records.getData(), records.getDataSize());
    out.write (strings.getData(), strings.getDataSize());
    return blockOf (out);
}

juce::MemoryBlock TrueTypeWriter::makePost() const
{
    juce::MemoryOutputStream out;
    u32 (out, 0x00030000);             // no glyph names
    u32 (out, 0);                      // italic angle
    u16 (out, -100);                   // underline position and thickness
    u16 (out, 50);
    u32 (out, 0);                      // proportional
    for (int i = 0; i < 4; ++i)
        u32 (out, 0);
    return blockOf (out);
}

juce::MemoryBlock TrueTypeWriter::write() const
{
    // Glyph 0: a plain box, shown for characters the font lacks.
    std::vector<Glyph> all;
    // With 1000 units per em the box is 500 wide: its outer edge runs from 50 to 450 and its inner
    // edge from 100 to 400. The two contours run in opposite directions, so the inside stays empty
    // and a 50-unit frame remains.
    const int boxWidth = unitsPerEm / 2;
    all.push_back ({ { { { 50, 0 }, { 50, ascender }, { boxWidth - 50, ascender }, { boxWidth - 50, 0 } },
                       { { 100, 50 }, { boxWidth - 100, 50 }, { boxWidth - 100, ascender - 50 }, { 100, ascender - 50 } } },
                     boxWidth });
    all.insert (all.end(), glyphs.begin(), glyphs.end());

    juce::MemoryOutputStream glyf, loca, hmtx;
    Bounds fontBounds { 0x7fff, 0x7fff, -0x7fff, -0x7fff };
    int maxAdvance = 0, advanceSum = 0;

    for (const auto& glyph : all)
    {
        // The offset is noted before the glyph is written, and a glyph's length is the distance to
        // the next offset.
        u32 (loca, (juce::uint32) glyf.getDataSize());
        writeGlyph (glyf, glyph);

        // Padding keeps every glyph start on a multiple of four.
        while (glyf.getDataSize() % 4 != 0)
            glyf.writeByte (0);

        const auto b = boundsOf (glyph);
        u16 (hmtx, glyph.advanceWidth);
        u16 (hmtx, b.xMin);

        // Blank glyphs report zero bounds, which would wrongly pull the font's box towards the
        // origin. The box glyph has contours, so the starting limits are always replaced.
        if (! glyph.contours.empty())
        {
            fontBounds.xMin = std::min (fontBounds.xMin, b.xMin);
            fontBounds.yMin = std::min (fontBounds.yMin, b.yMin);
            fontBounds.xMax = std::max (fontBounds.xMax, b.xMax);
            fontBounds.yMax = std::max (fontBounds.yMax, b.yMax);
        }

        maxAdvance = std::max (maxAdvance, glyph.advanceWidth);
        advanceSum += glyph.advanceWidth;
    }

    // One extra offset marks the end of the last glyph, so the table has one entry more than there
    // are glyphs.
    u32 (loca, (juce::uint32) glyf.getDataSize());

    // Tables in the order of their tags, as the directory must list them.
    std::vector<std::pair<juce::uint32, juce::MemoryBlock>> tables {
        { tag ("OS/2"), makeOs2 (advanceSum / (int) all.size()) },
        { tag ("cmap"), makeCmap() },
        { tag ("glyf"), glyf.getMemoryBlock() },
        { tag ("head"), makeHead (fontBounds) },
        { tag ("hhea"), makeHhea (fontBounds, maxAdvance) },
        { tag ("hmtx"), hmtx.getMemoryBlock() },
        { tag ("loca"), loca.getMemoryBlock() },
        { tag ("maxp"), makeMaxp() },
        { tag ("name"), makeName() },
        { tag ("post"), makePost() },
    };

    const int numTables = (int) tables.size();
    // Ten tables give 8 and 3, so the search fields below become 128, 3 and 160 - 128 = 32.
    const auto [power, log] = searchParameters (numTables);

    juce::MemoryOutputStream font;
    u32 (font, 0x00010000);
    u16 (font, numTables);
    u16 (font, power * 16);
    u16 (font, log);
    u16 (font, numTables * 16 - power * 16);

    // Table data starts after the 12-byte header and 16 bytes per directory entry, at 172 for ten
    // tables.
    juce::uint32 offset = (juce::uint32) (12 + 16 * numTables);
    size_t headOffset = 0;

    for (const auto& [tableTag, data] : tables)
    {
        u32 (font, tableTag);
        u32 (font, checksum (data));
        u32 (font, offset);
        // The directory states the size without padding; only the offsets take the padding into
        // account.
        u32 (font, (juce::uint32) data.getSize());

        if (tableTag == tag ("head"))
            headOffset = offset;

        // Rounds up to a multiple of four, so the 54-byte head table takes up 56. The loop that
        // writes the data must pad in the same way, or the offsets would miss their tables.
        offset += (juce::uint32) ((data.getSize() + 3) & ~size_t (3));
    }

    for (const auto& entry : tables)
    {
        font.write (entry.second.getData(), entry.second.getSize());

        while (font.getDataSize() % 4 != 0)
            font.writeByte (0);
    }

    auto result = font.getMemoryBlock();
    // With this value in place, the checksum of the whole file comes to 0xb1b0afba. The
    // subtraction wraps as unsigned, and the sum must be taken while the field is still zero.
    const auto adjustment = 0xb1b0afbau - checksum (result);
    auto* adjustmentBytes = static_cast<juce::uint8*> (result.getData()) + headOffset + 8;
    // The bytes are set one by one, highest first, so the result does not depend on the machine's
    // byte order.
    adjustmentBytes[0] = (juce::uint8) (adjustment >> 24);
    adjustmentBytes[1] = (juce::uint8) (adjustment >> 16);
    adjustmentBytes[2] = (juce::uint8) (adjustment >> 8);
    adjustmentBytes[3] = (juce::uint8) adjustment;
    return result;
}

} // namespace vux::assets
