#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace vux::test
{

/** Reads one key of a settings file as it is on disk, not as a holder caches it.
    Values stored as XML come back as the element's one-line text.
*/
inline std::optional<juce::String> readStoredValue (const juce::File& settingsFile, const juce::String& key)
{
    const auto root = juce::XmlDocument::parse (settingsFile);

    if (root == nullptr || ! root->hasTagName ("PROPERTIES"))
        return std::nullopt;

    for (auto* value : root->getChildWithTagNameIterator ("VALUE"))
    {
        if (value->getStringAttribute ("name") != key)
            continue;

        if (auto* element = value->getFirstChildElement())
            return element->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());

        return value->getStringAttribute ("val");
    }

    return std::nullopt;
}

} // namespace vux::test
