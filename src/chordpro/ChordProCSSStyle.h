#pragma once

#include <juce_core/juce_core.h>

namespace vux
{

class AppSettings;

/** One rule of the lyrics page's style sheet. Every rule starts at the base font size
    the user chose ("cpFontSize") in a fixed-width font, so chords line up over the lyrics.
*/
class ChordProCSSStyle
{
public:
    /** A rule for a selector (".title"), at the stored base size (10 when none is stored). */
    ChordProCSSStyle (const juce::String& selector, const AppSettings& settings);
    virtual ~ChordProCSSStyle() = default;

    /** Sets a further declaration; an empty value removes it. */
    void setProperty (const juce::String& propertyName, const juce::String& value);

    /** Appends the rule as CSS text. */
    void appendCss (juce::String& css) const;

    static constexpr int minimumFontSize = 5;
    static constexpr int maximumFontSize = 36;
    static constexpr int defaultFontSize = 10;

    /** The stored base size, as stored (a hand-edited value out of range included). */
    static int getStoredFontSize (const AppSettings& settings);

    juce::String name;
    bool underline = false;
    bool centred = false;
    int fontSize;
    juce::String color;
    juce::String backgroundColor;
    juce::String fontStyle;
    juce::String fontWeight;
    juce::String fontFamily { "Courier New" };

    /** Further declarations, written in the map's own order. */
    juce::HashMap<juce::String, juce::String> properties;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChordProCSSStyle)
};

} // namespace vux
