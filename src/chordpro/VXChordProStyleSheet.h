#pragma once

#include "chordpro/ChordProCSSStyle.h"

namespace vux
{

/** The lyrics page's style sheet: its rules in the order they are written, and the
    font-size step of the viewer's buttons, which the user's settings remember.
*/
class VXChordProStyleSheet
{
public:
    explicit VXChordProStyleSheet (AppSettings& settings);
    virtual ~VXChordProStyleSheet() = default;

    /** Appends the page's default rules: title, subtitle, comment, lyrics, chord, chorus and
        the non-breaking filler, sized from the stored base size. */
    void addDefaultStyles();

    /** Moves every rule by a step (+1 or -1) where the result stays within 5 to 36, and
        stores the moved base size when it stays within that range. */
    void changeFontSize (int step);

    /** The style element: "<style>\n", the rules, then "\n</style>". */
    juce::String toCss() const;

    juce::OwnedArray<ChordProCSSStyle> styles;

private:
    static bool isInRange (int size) noexcept;

    AppSettings& settings;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VXChordProStyleSheet)
};

} // namespace vux
