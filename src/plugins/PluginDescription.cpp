/*
 * Converts plug-in descriptions to and from XML and builds the text that identifies a plug-in.
 * Names, category and manufacturer go through the same UTF-8 repair whether they come from the
 * class library or from XML. createXml and loadFromXml are a pair: attribute names, hexadecimal
 * numbers and defaults must match on both sides.
 */
#include "plugins/PluginDescription.h"
#include "app/NumberText.h"

#include "app/Utf8Text.h"

namespace vux
{

namespace
{
juce::String hex32 (juce::uint32 value)
{
    // Gives the digits of the 32 bits without leading zeros: 255 becomes "ff".
    return juce::String::toHexString ((int) value);
}

bool readFlag (const juce::XmlElement& xml, const char* name, bool defaultValue)
{
    if (! xml.hasAttribute (name))
        return defaultValue;

    // The first character after leading spaces decides, so "1", "true" and "Yes" are all true. An
    // attribute that is present but empty reads as false, even where the default is true.
    const auto first = xml.getStringAttribute (name).trimStart()[0];
    return first == '1' || first == 't' || first == 'T' || first == 'y' || first == 'Y';
}

const char* flagText (bool flag)
{
    return flag ? "1" : "0";
}
} // namespace

// Multiplies by 31 and adds each character, wrapping on overflow: "ab" gives 97 * 31 + 98 = 3105.
// An empty text gives 0. The result is part of the identifier string, so changing the formula
// changes those strings.
juce::uint32 hashOfIdentifierText (const juce::String& text) noexcept
{
    juce::uint32 hash = 0;

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
        hash = hash * 31u + (juce::uint32) p.getAndAdvance();

    return hash;
}

PluginDescription::PluginDescription (const juce::PluginDescription& other)
    : juce::PluginDescription (other)
{
    // A description without the newer id takes over the older one, so it does not stay at zero
    // when it has either.
    if (uniqueId == 0)
        uniqueId = deprecatedUid;

    readTextsAsUtf8();

    // The class library names a VST plug-in after its file and keeps the name the plug-in
    // reports as the descriptive name; users know it by the latter.
    if (pluginFormatName == "VST" && descriptiveName.trim().isNotEmpty())
        name = descriptiveName.trim();
}

// Format "VST", name "Echo", file "ab" and id 255 give "VST-Echo-c21-ff". The name is part of it,
// so a renamed plug-in gets a different identifier.
juce::String PluginDescription::createIdentifierString() const
{
    return pluginFormatName + "-" + name
         + "-" + hex32 (hashOfIdentifierText (fileOrIdentifier))
         + "-" + hex32 ((juce::uint32) getUid());
}

std::unique_ptr<juce::XmlElement> PluginDescription::createXml() const
{
    auto e = std::make_unique<juce::XmlElement> ("PLUGIN");
    e->setAttribute ("name", name);

    // Left out when it equals the name; loadFromXml then falls back to the name, so nothing is
    // lost.
    if (descriptiveName != name)
        e->setAttribute ("descriptiveName", descriptiveName);

    e->setAttribute ("format", pluginFormatName);
    e->setAttribute ("category", category);
    e->setAttribute ("manufacturer", manufacturerName);
    e->setAttribute ("version", version);
    e->setAttribute ("file", fileOrIdentifier);
    e->setAttribute ("uid", hex32 ((juce::uint32) getUid()));
    e->setAttribute ("isInstrument", flagText (isInstrument));
    // Milliseconds need 64 bits, so both times are read back with getHexValue64.
    e->setAttribute ("fileTime", juce::String::toHexString (lastFileModTime.toMilliseconds()));
    e->setAttribute ("infoUpdateTime", juce::String::toHexString (lastInfoUpdateTime.toMilliseconds()));
    e->setAttribute ("numInputs", numInputChannels);
    e->setAttribute ("numOutputs", numOutputChannels);
    e->setAttribute ("isShell", flagText (hasSharedContainer));
    e->setAttribute ("isEnabled", flagText (isEnabled));
    e->setAttribute ("useDelayedLoading", flagText (useDelayedLoading));
    return e;
}

bool PluginDescription::loadFromXml (const juce::XmlElement& xml)
{
    // Another tag leaves the object untouched. Past this point true means that the tag matched,
    // not that the attributes were there: absent texts become empty.
    if (! xml.getTagName().equalsIgnoreCase ("PLUGIN"))
        return false;

    name             = xml.getStringAttribute ("name");
    descriptiveName  = xml.getStringAttribute ("descriptiveName", name);
    pluginFormatName = xml.getStringAttribute ("format");
    category         = xml.getStringAttribute ("category");
    manufacturerName = xml.getStringAttribute ("manufacturer");
    version          = xml.getStringAttribute ("version");
    fileOrIdentifier = xml.getStringAttribute ("file");
    setUid (xml.getStringAttribute ("uid").getHexValue32());
    isInstrument     = readFlag (xml, "isInstrument", false);
    lastFileModTime    = juce::Time (xml.getStringAttribute ("fileTime").getHexValue64());
    lastInfoUpdateTime = juce::Time (xml.getStringAttribute ("infoUpdateTime").getHexValue64());
    numInputChannels   = NumberText::intAttribute (xml, "numInputs");
    numOutputChannels  = NumberText::intAttribute (xml, "numOutputs");
    hasSharedContainer = readFlag (xml, "isShell", false);
    // An entry without this attribute counts as enabled, whereas the other flags default to false.
    isEnabled          = readFlag (xml, "isEnabled", true);
    useDelayedLoading  = readFlag (xml, "useDelayedLoading", false);
    readTextsAsUtf8();
    return true;
}

void PluginDescription::readTextsAsUtf8()
{
    // The file or identifier is not in this list, so the text that is hashed and compared stays as
    // it was given.
    for (auto* text : { &name, &descriptiveName, &manufacturerName, &category })
        *text = Utf8Text::fromMisreadBytes (*text);
}

juce::String getProcessorName (const juce::AudioProcessor& processor)
{
    const auto* instance = dynamic_cast<const juce::AudioPluginInstance*> (&processor);

    // Only a hosted LV2 plug-in's name is repaired; other processors' names are returned as they
    // are.
    if (instance != nullptr && instance->getPluginDescription().pluginFormatName == juce::LV2PluginFormat::getFormatName())
        return Utf8Text::fromMisreadBytes (processor.getName());

    return processor.getName();
}

// Name and format play no part, so a renamed plug-in still matches here although its identifier
// string differs.
bool PluginDescription::isSameTypeAs (const PluginDescription& other) const
{
    return fileOrIdentifier == other.fileOrIdentifier && getUid() == other.getUid();
}

} // namespace vux
