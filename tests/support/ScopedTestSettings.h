#pragma once

#include "app/AppSettings.h"

namespace vux::test
{

/** An instance's settings file in the test's own settings folder, with its record.
    The file is removed again when the object goes.
*/
class ScopedTestSettings
{
public:
    explicit ScopedTestSettings (const juce::String& instanceName = "settings",
                                 const juce::File& brandingFile = {})
    {
        AppSettings::openSettingsFile (properties, instanceName);
        settings = std::make_unique<AppSettings> (properties, brandingFile);
    }

    ~ScopedTestSettings()
    {
        // Tests may share one process: leave no file behind for the next one.
        const auto file = getFile();
        settings.reset();
        properties.closeFiles();
        file.deleteFile();
        file.withFileExtension (file.getFileExtension() + ".damaged").deleteFile();
    }

    AppSettings& get() noexcept                   { return *settings; }
    juce::PropertiesFile& user() noexcept         { return *properties.getUserSettings(); }
    juce::File getFile()                          { return properties.getUserSettings()->getFile(); }

private:
    juce::ApplicationProperties properties;
    std::unique_ptr<AppSettings> settings;
};

} // namespace vux::test
