#include "app/PlatformText.h"

namespace vux
{

namespace
{
constexpr double megabyte = 1000.0 * 1000.0;
constexpr double gigabyte = 1000.0 * megabyte;

/** The number to the nearest tenth (halves up), printed without trailing zeros. */
juce::String tenths (double value)
{
    const auto rounded = std::floor (value * 10.0 + 0.5) / 10.0;
    return juce::String (rounded, 1).trimCharactersAtEnd ("0").trimCharactersAtEnd (".");
}

/** "ctrl" -> "Ctrl", "spacebar" -> "Space": the class library's words, as a menu shows keys. */
juce::String titled (const juce::String& word)
{
    if (word == "spacebar")
        return "Space";

    return word.substring (0, 1).toUpperCase() + word.substring (1);
}
} // namespace

juce::String PlatformText::describeKeyPress (const juce::KeyPress& key)
{
    // The class library names the keys and modifiers of the platform it runs on; only the
    // spelling is made compact. Split at " + " alone: the key itself may be "+".
    juce::StringArray words;
    auto rest = key.getTextDescription();

    for (int at; (at = rest.indexOf (" + ")) >= 0; rest = rest.substring (at + 3))
        words.add (rest.substring (0, at));

    words.add (rest);

    for (auto& word : words)
        word = titled (word);

    return words.joinIntoString ("+");
}

juce::String PlatformText::describeModifierKey (juce::ModifierKeys::Flags modifier)
{
    const auto described = describeKeyPress (juce::KeyPress ('A', juce::ModifierKeys (modifier), 0));
    return described.upToLastOccurrenceOf ("+", false, false);
}

juce::String PlatformText::describeSize (double bytes)
{
    if (bytes > gigabyte)
        return tenths (bytes / gigabyte) + " GB";

    return tenths (bytes / megabyte) + " MB";
}

juce::String PlatformText::describeWholeGigabytes (juce::int64 bytes)
{
    return juce::String (bytes / (juce::int64) gigabyte) + " GB";
}

} // namespace vux
