#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_graphics/juce_graphics.h>

#include <array>
#include <atomic>
#include <memory>

namespace vux
{

class Globals;

/** Typed access to the user's settings file and to the branding file's overrides.

    Most code reads and writes plain keys on `userSettings` directly, writing each key's
    default at the call. The accessors here are for the keys whose handling is more than a
    plain get or set. Every setter writes the file at once instead of after the save delay.
*/
class AppSettings
{
public:
    /** Builds the record on top of an opened settings holder; reads the branding file once. */
    AppSettings (juce::ApplicationProperties& properties, const juce::File& brandingFile);
    virtual ~AppSettings() = default;

    /** The program-wide record, built on first use from the holder given to
        useApplicationProperties() (or, when none was given, from the default instance's file).
    */
    static AppSettings& getInstance();

    /** Names the settings holder the program-wide record is built on. Call it before the
        record is first reached; the holder must live until the process ends.
    */
    static void useApplicationProperties (juce::ApplicationProperties& properties);

    //==============================================================================
    /** $XDG_CONFIG_HOME/Vuxstage (or ~/.config/Vuxstage): the folder of every per-user file. */
    static juce::File getSettingsFolder();

    /** The settings file options for an instance ("settings" for the default instance). */
    static juce::PropertiesFile::Options createSettingsOptions (const juce::String& instanceName);

    /** Points the holder at an instance's settings file and opens it. A file that exists but
        cannot be read is copied aside (".damaged") before anything can overwrite it.
    */
    static void openSettingsFile (juce::ApplicationProperties& properties, const juce::String& instanceName);

    /** Moves a settings file that the guarded reader refuses (not a regular file, too large,
        nested too deep) to ".damaged" before the class library's reader can reach it.
    */
    static void setAsideUnsafeSettingsFile (const juce::File& file);

    /** True when somewhere below the element, an element follows text inside its parent (the
        guarded reader has bounded the depth).
    */
    static bool hasTextBeforeAnElement (const juce::XmlElement& element);

    /** "options.vxsbo" in the program's resources folder (ProgramFiles). */
    static juce::File getDefaultBrandingFile();

    //==============================================================================
    void setOSCRemoteClientListeningPort (int port);
    void setAutoUpdate (bool shouldCheckForUpdates);
    /** Sets the program's accept-any-program-change flag and stores it. */
    void setAcceptAnyPCMessages (Globals& globals, bool shouldAcceptAny);

    /** Stores the program's list of devices allowed to send program changes. */
    void saveAllowedPCDevices (Globals& globals);

    juce::BigInteger getMetronomeChannels() const;
    juce::BigInteger getRecordChannels() const;
    void setRecordChannels (const juce::BigInteger& channels);

    juce::String getRecordFolder() const;
    juce::String getChordFolder() const;
    juce::String getDefaultParts() const;
    void setSongMidiOutDevice (const juce::String& deviceName);

    //==============================================================================
    static constexpr int numGlobalMIDIMappings = 39;

    /** The settings key of a global MIDI mapping; empty for numbers outside 0..38. */
    static juce::String getGlobalMIDIMappingKey (int mappingNumber);

    /** The order in which all mappings are loaded and reset. */
    static const std::array<int, numGlobalMIDIMappings>& getGlobalMIDIMappingOrder();

    /** The global MIDI mappings are those of the program's global MIDI commands (Globals'
        ProgramParts): saving stores a command's mapping, loading gives it the stored one. */
    void saveGlobalMIDIMapping (Globals& globals, int mappingNumber);

    /** Stores all 39 mappings and then writes the file once. */
    void saveAllGlobalMIDIMappings (Globals& globals);
    void resetGlobalMIDIMapping (Globals& globals, int mappingNumber);
    void loadGlobalMIDIMapping (Globals& globals, int mappingNumber);

    /** Writes the settings file now if anything changed. */
    void saveIfNeeded();

    /** Replaces the settings file with a copy of another one and reopens it; the plug-in
        list of the running program survives. The file must be a settings document (root
        PROPERTIES). It is copied beside the settings first and renamed over them, so the
        settings file is never left half written. On any failure the settings as they
        were are reopened and the error is returned; an empty text on success.
        Message thread. */
    juce::String importSettingsFile (const juce::File& source);

    /** Counts the imports: a page that writes what it shows when it goes keeps the count
        it was built with and writes nothing once an import has replaced the settings. */
    int getSettingsImportCount() const noexcept { return importCount; }

    //==============================================================================
    bool brandingLoaded = false;
    std::unique_ptr<juce::Image> brandLogo;
    juce::String brandName;
    bool allowUpdates = true;
    bool allowScanOnStart = true;
    bool allowPluginManagement = true;
    bool hidePluginManager = false;
    juce::PropertiesFile* userSettings = nullptr;
    /** Whether moving down and up stays in the rackspace; the MIDI input thread reads it. */
    std::atomic<bool> restrictMoveToVariations { false };

private:
    static juce::ApplicationProperties& getRegisteredProperties();
    void loadBranding (const juce::File& brandingFile);
    juce::String getFolderSetting (const juce::String& key, const juce::String& defaultName) const;
    void storeXml (const juce::String& key, const juce::XmlElement& xml);
    void storeGlobalMIDIMapping (Globals& globals, int mappingNumber);

    juce::ApplicationProperties& properties;
    int importCount = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AppSettings)
};

} // namespace vux
