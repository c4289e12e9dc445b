#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace vux
{

/** The description of one plug-in, with the two flags the user sets in the plug-in manager.

    The class library's record plus `isEnabled` and `useDelayedLoading`; copies carry both.
    Its XML form (element PLUGIN) is the one the known-plug-in list stores and the scanner
    program reports. The plug-in's id is kept in both of the class library's id fields so
    that every format finds the plug-in again by it.
*/
class PluginDescription : public juce::PluginDescription
{
public:
    PluginDescription() = default;

    /** Takes over the class library's fields; the flags get their defaults. A VST plug-in
        is named by the name it reports (the class library's descriptive name) rather than
        by its file. */
    explicit PluginDescription (const juce::PluginDescription& other);

    /** The plug-in's id within its file. */
    int getUid() const noexcept                 { return uniqueId != 0 ? uniqueId : deprecatedUid; }
    void setUid (int newUid) noexcept           { uniqueId = deprecatedUid = newUid; }

    /** Format, name, hash of the file and id: the key of the instance pool. */
    juce::String createIdentifierString() const;

    /** A PLUGIN element; `descriptiveName` only when it differs from `name`. */
    std::unique_ptr<juce::XmlElement> createXml() const;

    /** Reads every field from a PLUGIN element (tag compared without letter case); false,
        and nothing changed, for any other element. Missing flags take their defaults.
    */
    bool loadFromXml (const juce::XmlElement& xml);

    /** True for the same file (letter case counting) and the same id. */
    bool isSameTypeAs (const PluginDescription& other) const;

    bool isEnabled = true;
    bool useDelayedLoading = false;

private:
    /** The class library reads an LV2 plug-in's UTF-8 texts byte by byte, as 8-bit text;
        descriptions it made, and lists stored from them, are read again as UTF-8. */
    void readTextsAsUtf8();
};

/** The name a processor reports, with an LV2 plug-in's name read as the UTF-8 it is (see
    PluginDescription), so that it matches the name its description gives. */
juce::String getProcessorName (const juce::AudioProcessor& processor);

/** The 32-bit text hash used in identifier strings: h = h * 31 + c over the code points. */
juce::uint32 hashOfIdentifierText (const juce::String& text) noexcept;

} // namespace vux
