/*
 * Holds one style rule as fields and writes it as text in a fixed order: selector, font size,
 * named fields, then the free properties. The constructor reads the font size from the settings
 * once, so a later change of the setting does not reach existing rules.
 */
#include "chordpro/ChordProCSSStyle.h"
#include "app/AppSettings.h"

namespace vux
{

ChordProCSSStyle::ChordProCSSStyle (const juce::String& selector, const AppSettings& settings)
    : name (selector), fontSize (getStoredFontSize (settings))
{
}

int ChordProCSSStyle::getStoredFontSize (const AppSettings& settings)
{
    return settings.userSettings->getIntValue ("cpFontSize", defaultFontSize);
}

void ChordProCSSStyle::setProperty (const juce::String& propertyName, const juce::String& value)
{
    if (value.isEmpty())
        properties.remove (propertyName);
    else
        properties.set (propertyName, value);
}

void ChordProCSSStyle::appendCss (juce::String& css) const
{
    const auto declare = [&css] (const char* property, const juce::String& value)
    {
        if (value.isNotEmpty())
            css << "   " << property << ": " << value << ";\n";
    };

    css << name << "\n   {\n"
        << "   font-size: " << fontSize << "pt;\n";

    declare ("font-family", fontFamily);
    declare ("color", color);
    declare ("background-color", backgroundColor);
    declare ("font-style", fontStyle);
    declare ("font-weight", fontWeight);

    if (underline)
        css << "   text-decoration: underline;\n";

    // With table display the block shrinks to its content, and the auto margins then centre it.
    if (centred)
        css << "   margin: auto;\n"
            << "   display:table;\n";

    // Written last, so by the CSS cascade a property set under a field's name wins over that
    // field.
    for (juce::HashMap<juce::String, juce::String>::Iterator i (properties); i.next();)
        css << "   " << i.getKey() << ": " << i.getValue() << ";\n";

    css << "   }\n";
}

} // namespace vux
