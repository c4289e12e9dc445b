#pragma once

#include "plugins/PluginDescription.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

namespace vux::test
{

/** An instance of the system's LV2 plug-in at 48 kHz; null when it is not installed. */
inline std::unique_ptr<juce::AudioPluginInstance> makeLV2Instance (const char* uri)
{
    juce::LV2PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, uri);

    if (found.isEmpty())
        return nullptr;

    juce::String error;
    return format.createInstanceFromDescription (*found[0], 48000.0, 256, error);
}

/** The scanner program the build put beside the application. */
inline juce::File getBuiltScannerProgram()
{
    return juce::File (VUX_SCANNER_EXECUTABLE);
}

/** A fresh folder for one test, removed with the object. */
class ScopedTempFolder
{
public:
    ScopedTempFolder()
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getNonexistentChildFile ("vux-plugin-test-" + juce::String::toHexString (juce::Random().nextInt64()), "", false))
    {
        folder.createDirectory();
    }

    ~ScopedTempFolder() { folder.deleteRecursively(); }

    const juce::File& get() const noexcept { return folder; }

private:
    juce::File folder;

    JUCE_DECLARE_NON_COPYABLE (ScopedTempFolder)
};

/** Writes an executable shell script that stands in for the scanner program. It gets the
    scanner's arguments: $1 token, $2 format, $3 result file, $4 plug-in.
*/
inline juce::File writeFakeScanner (const juce::File& folder, const juce::String& body)
{
    auto script = folder.getNonexistentChildFile ("fake-scanner", ".sh", false);
    script.replaceWithText ("#!/bin/sh\n" + body + "\n", false, false, "\n");
    script.setExecutePermission (true);
    return script;
}

/** A single-line DESCRIPTIONS document with one PLUGIN element per name. */
inline juce::String descriptionsLine (const juce::StringArray& names, const juce::String& file = "/fake/plugin.vst3")
{
    juce::XmlElement root ("DESCRIPTIONS");

    for (int i = 0; i < names.size(); ++i)
    {
        PluginDescription desc;
        desc.name = names[i];
        desc.descriptiveName = names[i];
        desc.pluginFormatName = "VST3";
        desc.manufacturerName = "Maker";
        desc.fileOrIdentifier = file;
        desc.setUid (i + 1);
        root.addChildElement (desc.createXml().release());
    }

    return root.toString (juce::XmlElement::TextFormat().singleLine());
}

/** Runs the message loop until the condition holds or the time is up. */
inline bool pumpMessagesUntil (const std::function<bool()>& condition, int timeoutMilliseconds = 120000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMilliseconds;

    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;

        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    }

    return true;
}

} // namespace vux::test
