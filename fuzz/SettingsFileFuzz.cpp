// The settings file: opened as the program opens an instance's settings at start, then the
// values that are read with more than a plain get (channel sets, mappings, stored XML).
#include "FuzzSupport.h"

#include "app/GuardedXmlReader.h"
#include "plugins/KnownPluginList.h"
#include "plugins/PluginServices.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    vux::fuzz::initialiseProcess();
    const auto file = vux::AppSettings::createSettingsOptions ("fuzz").getDefaultFile();
    file.getParentDirectory().createDirectory();
    file.replaceWithData (data, size);

    juce::ApplicationProperties properties;
    vux::AppSettings::openSettingsFile (properties, "fuzz");
    vux::AppSettings settings (properties, {});

    settings.getMetronomeChannels();
    settings.getRecordChannels();
    settings.getRecordFolder();
    settings.getDefaultParts();

    for (int mapping = 0; mapping < vux::AppSettings::numGlobalMIDIMappings; ++mapping)
        settings.loadGlobalMIDIMapping (vux::Globals::getInstance(), mapping);

    for (const auto* key : { "audioDeviceState", "disabledMIDIDevices", "acceptPCFrom" })
        vux::GuardedXmlReader::parseText (settings.userSettings->getValue (key));

    vux::KnownPluginList list;
    vux::PluginServices::readStoredList (settings.userSettings->getValue ("pluginList"), list);

    // Nothing of a damaged file is kept for the next input.
    properties.closeFiles();
    file.withFileExtension (file.getFileExtension() + ".damaged").deleteFile();
    return 0;
}
