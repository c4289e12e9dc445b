#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace vux::setlist
{

/** The reading rules of the setlist elements: element names match ignoring case, attribute
    names exactly; an absent attribute gives the default.
*/
struct SetlistXml
{
    /** True when the first non-blank character is 1, t, T, y or Y. */
    static bool readBool (const juce::XmlElement& element, const char* name, bool defaultValue);

    /** Leading blanks, an optional sign and the leading digits; anything else gives 0. */
    static int readInt (const juce::XmlElement& element, const char* name, int defaultValue);

    static float readFloat (const juce::XmlElement& element, const char* name, float defaultValue);

    static bool isNamed (const juce::XmlElement& element, const char* tagName);

    /** Calls back with each child of that name, in order. */
    static void forEachChild (const juce::XmlElement& parent, const char* tagName,
                              const std::function<void (const juce::XmlElement&)>& callback);

    static const juce::XmlElement* findChild (const juce::XmlElement& parent, const char* tagName);
};

} // namespace vux::setlist
