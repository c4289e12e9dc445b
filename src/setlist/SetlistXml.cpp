/*
 * Reads typed attributes and finds child elements for the setlist and song loaders. Each reader
 * first tests whether the attribute exists, so the default stands for an absent one only; text
 * that is present but unreadable as a bool or int gives false or 0.
 */
#include "setlist/SetlistXml.h"
#include "app/NumberText.h"

namespace vux::setlist
{

bool SetlistXml::readBool (const juce::XmlElement& element, const char* name, bool defaultValue)
{
    if (! element.hasAttribute (name))
        return defaultValue;

    const auto text = element.getStringAttribute (name).trimStart();
    // The empty test must come first, as text[0] needs a character; " Yes" gives true, "on" gives
    // false.
    return text.isNotEmpty() && juce::String ("1tTyY").containsChar (text[0]);
}

int SetlistXml::readInt (const juce::XmlElement& element, const char* name, int defaultValue)
{
    if (! element.hasAttribute (name))
        return defaultValue;

    auto text = element.getStringAttribute (name).trimStart();
    // One sign at most is taken off, so "+-5" has no leading digits and gives 0.
    const auto negative = text.startsWithChar ('-');

    if (negative || text.startsWithChar ('+'))
        text = text.substring (1);

    const auto digits = text.initialSectionContainingOnly ("0123456789");

    if (digits.isEmpty())
        return 0;

    // The digits are clamped to 0 up to the int maximum before the sign goes back on, so the
    // negation cannot overflow: "-12abc" gives -12.
    const auto value = (int) juce::jlimit<juce::int64> (0, std::numeric_limits<int>::max(), NumberText::readInt64 (digits, std::numeric_limits<int>::max()));
    return negative ? -value : value;
}

float SetlistXml::readFloat (const juce::XmlElement& element, const char* name, float defaultValue)
{
    if (! element.hasAttribute (name))
        return defaultValue;

    return (float) NumberText::doubleAttribute (element, name);
}

bool SetlistXml::isNamed (const juce::XmlElement& element, const char* tagName)
{
    return element.getTagName().equalsIgnoreCase (tagName);
}

void SetlistXml::forEachChild (const juce::XmlElement& parent, const char* tagName,
                               const std::function<void (const juce::XmlElement&)>& callback)
{
    for (auto* child : parent.getChildIterator())
        if (isNamed (*child, tagName))
            callback (*child);
}

const juce::XmlElement* SetlistXml::findChild (const juce::XmlElement& parent, const char* tagName)
{
    for (auto* child : parent.getChildIterator())
        if (isNamed (*child, tagName))
            return child;

    return nullptr;
}

} // namespace vux::setlist
