// A settings file imported from the Advanced options page: the import takes only a settings
// document and, whatever the file holds, leaves a settings file the program reads again.
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    vux::fuzz::initialiseProcess();
    const auto settingsFile = vux::AppSettings::createSettingsOptions ("fuzz-import").getDefaultFile();
    settingsFile.getParentDirectory().createDirectory();
    settingsFile.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n"
                                  "  <VALUE name=\"pluginList\" val=\"&lt;KNOWNPLUGINS/&gt;\"/>\n</PROPERTIES>\n");

    const auto imported = vux::fuzz::processFolder().getChildFile ("imported.vxsettings");
    imported.replaceWithData (data, size);

    juce::ApplicationProperties properties;
    vux::AppSettings::openSettingsFile (properties, "fuzz-import");
    vux::AppSettings settings (properties, {});
    settings.importSettingsFile (imported);

    // The file left behind reads back, and the running plug-in list is in it.
    if (! settings.userSettings->isValidFile() || settings.userSettings->getValue ("pluginList") != "<KNOWNPLUGINS/>")
        std::abort();

    properties.closeFiles();
    settingsFile.withFileExtension (settingsFile.getFileExtension() + ".damaged").deleteFile();
    return 0;
}
