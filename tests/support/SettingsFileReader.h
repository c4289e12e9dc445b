#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <utility>
#include <vector>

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

/** Writes a settings file holding the plain values, as the program would store them. */
inline bool writeStoredValues (const juce::File& settingsFile,
                               const std::vector<std::pair<juce::String, juce::String>>& values)
{
    juce::XmlElement root ("PROPERTIES");

    for (const auto& [key, value] : values)
    {
        auto* element = root.createNewChildElement ("VALUE");
        element->setAttribute ("name", key);
        element->setAttribute ("val", value);
    }

    return settingsFile.getParentDirectory().createDirectory() && root.writeTo (settingsFile);
}

} // namespace vux::test
