/*
 * Builds the style element of the lyrics page from a list of CSS rules, and moves their font sizes
 * together with the base size kept in the user's settings. The list starts empty, so
 * addDefaultStyles has to run before toCss has rules to write. changeFontSize alters those same
 * rule objects, so a page shows the new sizes once toCss is called again.
 */
#include "chordpro/VXChordProStyleSheet.h"
#include "app/AppSettings.h"

namespace vux
{

VXChordProStyleSheet::VXChordProStyleSheet (AppSettings& settingsToUse)
    : settings (settingsToUse)
{
}

void VXChordProStyleSheet::addDefaultStyles()
{
    const auto add = [this] (const char* selector) -> ChordProCSSStyle&
    {
        return *styles.add (std::make_unique<ChordProCSSStyle> (selector, settings));
    };

    auto& title = add (".title");
    title.fontWeight = "Bold";
    title.centred = true;
    // Relative to the size the rule was constructed with: a base of 12 gives a title of 16.
    title.fontSize += 4;

    auto& subtitle = add (".subtitle");
    subtitle.centred = true;
    subtitle.fontSize += 1;

    add (".comment").backgroundColor = "#ffffcc";
    add (".lyrics");

    auto& chord = add (".chord");
    chord.color = "red";
    chord.fontWeight = "Bold";

    auto& chorus = add (".chorus");
    chorus.setProperty ("padding-left", "10px");
    chorus.setProperty ("border-left", "5px solid #000000");

    add (".nbsp");
}

bool VXChordProStyleSheet::isInRange (int size) noexcept
{
    return size >= ChordProCSSStyle::minimumFontSize && size <= ChordProCSSStyle::maximumFontSize;
}

void VXChordProStyleSheet::changeFontSize (int step)
{
    // Each rule is tested on its own, so the title stops at the top of the range while the
    // smaller rules still grow.
    for (auto* style : styles)
        if (isInRange (style->fontSize + step))
            style->fontSize += step;

    // The base is tested apart from the rules: at a base of 32, a step of +1 leaves the title at
    // 36 but stores 33.
    const auto stored = ChordProCSSStyle::getStoredFontSize (settings);

    if (isInRange (stored + step))
    {
        settings.userSettings->setValue ("cpFontSize", stored + step);
        settings.saveIfNeeded();
    }
}

juce::String VXChordProStyleSheet::toCss() const
{
    juce::String css ("<style>\n");

    for (const auto* style : styles)
        style->appendCss (css);

    return css + "\n</style>";
}

} // namespace vux
