/*
 * Keeps the program's user settings in one XML properties file and gives them typed reads and
 * writes, with defaults for missing or unusable values. A settings file is checked with the
 * guarded reader before the class library opens it, and one that fails is moved aside so that the
 * program starts on defaults. The shared instance takes its file from the properties registered
 * first, so registration has to come before the first getInstance(). Setters save at once.
 * Importing another settings file replaces the file on disk, reloads it in place, and goes back to
 * the old bytes on failure.
 */
#include "app/AppSettings.h"

#include "app/FileChoosers.h"
#include "app/Globals.h"
#include "app/GuardedXmlReader.h"
#include "app/ProgramParts.h"
#include "platform/ProgramFiles.h"

#include <cstdlib>
#include <iostream>

namespace vux
{

namespace
{
// Not owned. The shared AppSettings keeps a reference to the same object, so whatever is
// registered must outlive it.
juce::ApplicationProperties* registeredProperties = nullptr;

// The position in this table is the mapping number, and the text is the key in users' settings
// files. Reordering entries would give stored mappings to other commands; renaming one would lose
// what was stored under it.
constexpr const char* fixedMappingKeys[] = {
    "variationMidiDown", "variationMidiUp", "tunerMidi", "tapTempoMidi", "playStopMidi",
    "panicMidi", "masterFaderMidi", "variationDirectAccess", "rackspacePrev", "rackspaceNext",
    "songNext", "songPrev", "songPartNext", "songPartPrev", "takeSnapshotMidi"
};

// 15 entries, so the song part mappings begin at number 15.
constexpr int numFixedMappings = (int) std::size (fixedMappingKeys);

/** Unsigned decimal text; anything that is not a plain run of digits reads as 0. */
juce::uint64 parseUnsigned64 (const juce::String& text)
{
    const auto trimmed = text.trim();

    // strtoull would accept a sign or stop quietly at the first letter, so everything but digits
    // is refused first. The largest 64-bit value, 18446744073709551615, has 20 digits; a larger
    // number of 20 digits comes out as that maximum.
    if (trimmed.isEmpty() || ! trimmed.containsOnly ("0123456789") || trimmed.length() > 20)
        return 0;

    return (juce::uint64) std::strtoull (trimmed.toRawUTF8(), nullptr, 10);
}

juce::String allChannelsText()
{
    // Read in base 2, 256 ones set bits 0 to 255, one for each channel.
    return juce::String::repeatedString ("1", 256);
}
} // namespace

//==============================================================================
AppSettings::AppSettings (juce::ApplicationProperties& props, const juce::File& brandingFile)
    : userSettings (props.getUserSettings()), properties (props)
{
    // The properties object owns the settings file object. It must have its storage parameters
    // before this constructor runs, and must stay open as long as this object is used.
    jassert (userSettings != nullptr);
    restrictMoveToVariations = userSettings->getBoolValue ("restrictMoveToVariations", false);
    loadBranding (brandingFile);
}

AppSettings& AppSettings::getInstance()
{
    // The arguments are evaluated on the first call only, so registering other properties later
    // does not change this instance.
    static AppSettings instance (getRegisteredProperties(), getDefaultBrandingFile());
    return instance;
}

juce::ApplicationProperties& AppSettings::getRegisteredProperties()
{
    // Calling this without a registration settles the choice: the fallback becomes the registered
    // object, and a later useApplicationProperties() with another one trips its assertion.
    if (registeredProperties == nullptr)
    {
        // Nobody opened a settings file: use the default instance's, for good.
        static juce::ApplicationProperties fallback;
        openSettingsFile (fallback, "settings");
        registeredProperties = &fallback;
    }

    return *registeredProperties;
}

void AppSettings::useApplicationProperties (juce::ApplicationProperties& props)
{
    // Registering the same object twice is fine. A different one would leave the shared instance
    // on the old file while new callers got the other.
    jassert (registeredProperties == nullptr || registeredProperties == &props);
    registeredProperties = &props;
}

//==============================================================================
juce::File AppSettings::getSettingsFolder()
{
    const auto configHome = juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {});
    // The XDG rules have a relative path ignored, so an unset, empty or relative variable gives
    // ~/.config/Vuxstage.
    const auto base = juce::File::isAbsolutePath (configHome) ? juce::File (configHome)
                                                              : juce::File ("~/.config");
    return base.getChildFile ("Vuxstage");
}

juce::PropertiesFile::Options AppSettings::createSettingsOptions (const juce::String& instanceName)
{
    juce::PropertiesFile::Options options;
    options.applicationName = "Vuxstage";
    // The instance name serves as the file extension: "settings" gives Vuxstage.settings, so each
    // instance name has its own file in the same folder.
    options.filenameSuffix = instanceName;
    // An absolute folder name puts the file in the settings folder on this platform.
    options.folderName = getSettingsFolder().getFullPathName();
    options.osxLibrarySubFolder = "Application Support/Vuxstage";
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    options.doNotSave = false;
    // A changed value is written by itself after three seconds. The setters here call
    // saveIfNeeded() instead of waiting for that.
    options.millisecondsBeforeSaving = 3000;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.processLock = nullptr;
    return options;
}

void AppSettings::openSettingsFile (juce::ApplicationProperties& props, const juce::String& instanceName)
{
    const auto options = createSettingsOptions (instanceName);
    // Must come before getUserSettings(), which creates the file object and thereby reads the
    // file.
    setAsideUnsafeSettingsFile (options.getDefaultFile());
    props.setStorageParameters (options);
    auto* settings = props.getUserSettings();

    // Second net, for a file that passes the guarded check but that the class library still cannot
    // load. A file that does not exist counts as valid, so a first start makes no copy.
    if (settings != nullptr && ! settings->isValidFile())
    {
        // Keep what the user had: the next save would overwrite the unreadable file.
        const auto file = settings->getFile();
        // The whole old name is kept: Vuxstage.settings becomes Vuxstage.settings.damaged.
        const auto copy = file.withFileExtension (file.getFileExtension() + ".damaged");
        file.copyFileTo (copy);
        std::cerr << "Vuxstage: the settings file " << file.getFullPathName()
                  << " could not be read; using defaults. A copy was kept as "
                  << copy.getFullPathName() << std::endl;
    }
}

void AppSettings::setAsideUnsafeSettingsFile (const juce::File& file)
{
    // The class library reads the settings file with its own recursive parser, opening
    // whatever is there: anything the guarded reader refuses never gets that far.
    if (! file.exists() && ! file.isSymbolicLink())
        return;

    auto check = GuardedXmlReader::checkFile (file);

    // The class library turns XML kept under a value into one-line text as it reads the file,
    // and its writer crashes on an element that follows text inside an element there.
    if (check.wasOk())
        if (const auto xml = GuardedXmlReader::parseFile (file); xml != nullptr && hasTextBeforeAnElement (*xml))
            check = juce::Result::fail ("an element follows text inside an element");

    if (check.wasOk())
        return;

    const auto aside = file.withFileExtension (file.getFileExtension() + ".damaged");
    // Only the latest damaged file is kept. The old one may be a folder, since whatever stood at
    // the settings path was moved there, and a folder with contents would block the move.
    aside.deleteRecursively();
    file.moveFileTo (aside);
    std::cerr << "Vuxstage: the settings file " << file.getFullPathName() << " could not be read ("
              << check.getErrorMessage() << "); using defaults. It was moved to "
              << aside.getFullPathName() << std::endl;
}

// Looks at each element's own children in order, then inside them. "<a>x<b/></a>" gives true.
// "<a><b/>x</a>" gives false, and so does "<a><b>x</b><c/></a>", because the text inside b does
// not count for its parent.
bool AppSettings::hasTextBeforeAnElement (const juce::XmlElement& element)
{
    bool textSeen = false;

    for (auto* child : element.getChildIterator())
    {
        if (child->isTextElement())
            textSeen = true;
        else if (textSeen || hasTextBeforeAnElement (*child))
            return true;
    }

    return false;
}

juce::File AppSettings::getDefaultBrandingFile()
{
    return ProgramFiles::getResourcesFolder().getChildFile ("options.vxsbo");
}

void AppSettings::loadBranding (const juce::File& brandingFile)
{
    if (! brandingFile.existsAsFile())
        return;

    const auto xml = GuardedXmlReader::parseFile (brandingFile);

    // Without a branding document every member keeps its initial value; the defaults below apply
    // only once the root has matched.
    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase ("VXSBO"))
        return;

    brandingLoaded = true;

    juce::MemoryBlock logoData;

    // This is the class library's own Base64 form, with the byte count and a dot in front, not the
    // standard one. A missing attribute fails here and leaves no logo, while the rest of the
    // branding still applies.
    if (logoData.fromBase64Encoding (xml->getStringAttribute ("vxsbol")))
    {
        auto logo = juce::ImageFileFormat::loadFrom (logoData.getData(), logoData.getSize());

        if (logo.isValid())
            brandLogo = std::make_unique<juce::Image> (std::move (logo));
    }

    brandName = xml->getStringAttribute ("vxsbon", "Vuxstage");
    // A branding file has to grant updates, scanning on start and plug-in management explicitly:
    // leaving an attribute out means no.
    allowUpdates = xml->getBoolAttribute ("vxsbou", false);
    allowScanOnStart = xml->getBoolAttribute ("vxsboaus", false);
    allowPluginManagement = xml->getBoolAttribute ("vxsbomps", false);
    hidePluginManager = xml->getBoolAttribute ("vxsbopmh", false);
}

//==============================================================================
void AppSettings::saveIfNeeded()
{
    properties.saveIfNeeded();
}

//==============================================================================
namespace
{
/** A settings document the program can take: a regular file that the guarded reader
    parses, with the root PROPERTIES and nothing the class library's reader mishandles. */
juce::Result checkSettingsDocument (const juce::File& file)
{
    // The class library reads the settings file's bytes as they stand when it loads them
    // again, so the file itself must be what the guarded reader accepts, not only its text.
    if (const auto bytes = GuardedXmlReader::checkFile (file); bytes.failed())
        return bytes;

    juce::String problem;
    // Unlike the check at start, a refusal here leaves the file where it is, since it is the
    // user's own source file.
    const auto xml = GuardedXmlReader::parseFile (file, &problem);

    if (xml == nullptr)
        return juce::Result::fail (problem.isNotEmpty() ? problem : juce::String ("it is not an XML document"));

    if (! xml->hasTagName ("PROPERTIES"))
        return juce::Result::fail ("it is not a settings file (its root element is " + xml->getTagName() + ")");

    if (AppSettings::hasTextBeforeAnElement (*xml))
        return juce::Result::fail ("an element follows text inside an element");

    return juce::Result::ok();
}

/** Writes the bytes beside the target and renames them over it. */
juce::Result replaceFile (const juce::File& target, const juce::MemoryBlock& bytes)
{
    // In the target's own folder, so on the same file system, where the move is a rename and not a
    // second copy. The target is not touched until all bytes have been written.
    const auto temporary = target.getSiblingFile ("." + target.getFileName() + ".importing");

    // Before anything was ever saved (a first start), the settings folder does not exist yet.
    if (const auto folder = target.getParentDirectory().createDirectory(); folder.failed())
        return juce::Result::fail ("could not make " + target.getParentDirectory().getFullPathName());

    if (! temporary.replaceWithData (bytes.getData(), bytes.getSize()))
        return juce::Result::fail ("could not write " + temporary.getFullPathName());

    if (! temporary.moveFileTo (target))
    {
        temporary.deleteFile();
        return juce::Result::fail ("could not replace " + target.getFullPathName());
    }

    return juce::Result::ok();
}

bool reloadFrom (juce::PropertiesFile& settings)
{
    // Held over all the steps, so that no other thread reads the set while it is empty.
    const juce::ScopedLock sl (settings.getLock());
    // reload() only adds and overwrites values. Without this, keys that the new file lacks would
    // survive from the old settings.
    settings.getAllProperties().clear();
    const auto loaded = settings.reload();
    // Clearing must not count as a change: after a failed load, the pending save would write the
    // emptied set over the file.
    settings.setNeedsToBeSaved (false);
    return loaded;
}
} // namespace

// Returns an empty string on success, otherwise a message for the user. Until both the check and
// the reading of the source succeed, neither the settings nor their file are touched.
juce::String AppSettings::importSettingsFile (const juce::File& source)
{
    if (const auto check = checkSettingsDocument (source); check.failed())
        return "The file " + source.getFullPathName() + " cannot be imported: " + check.getErrorMessage();

    // Read before the save below, so the bytes are still the source's own if the user picks the
    // settings file itself.
    juce::MemoryBlock imported;

    if (! source.loadFileAsData (imported))
        return "The file " + source.getFullPathName() + " could not be read.";

    auto& settings = *userSettings;
    const auto target = settings.getFile();

    // What to go back to: the settings as they stand, written out first.
    saveIfNeeded();
    juce::MemoryBlock previous;
    const auto hadFile = target.existsAsFile() && target.loadFileAsData (previous);
    // Taken from memory now, because reloadFrom() empties the set.
    const auto pluginList = settings.getValue ("pluginList");

    auto result = replaceFile (target, imported);

    if (result.wasOk() && ! reloadFrom (settings))
        result = juce::Result::fail ("the imported settings could not be read back");

    if (result.failed())
    {
        // The old bytes go back first, as the reload below takes its values from the file.
        if (hadFile)
            replaceFile (target, previous);

        reloadFrom (settings);
        restrictMoveToVariations = settings.getBoolValue ("restrictMoveToVariations", false);
        return "The settings could not be imported (" + result.getErrorMessage()
               + "). The previous settings and plug-in list were restored.";
    }

    // The running program's plug-in list stays: the imported file's list is not this machine's.
    if (pluginList.isNotEmpty())
        settings.setValue ("pluginList", pluginList);
    else
        settings.removeValue ("pluginList");

    // Puts the kept plug-in list into the file too; otherwise the next start would read the
    // imported one.
    saveIfNeeded();
    ++importCount;
    return {};
}

void AppSettings::setOSCRemoteClientListeningPort (int port)
{
    userSettings->setValue ("OSCRemoteClientListeningPort", port);
    saveIfNeeded();
}

void AppSettings::setAutoUpdate (bool shouldCheckForUpdates)
{
    userSettings->setValue ("autoUpdate", shouldCheckForUpdates);
    saveIfNeeded();
}

void AppSettings::setAcceptAnyPCMessages (Globals& globals, bool shouldAcceptAny)
{
    {
        // The lock covers only the flag. Saving under it would make the MIDI callback wait for the
        // disk.
        const juce::ScopedLock sl (globals.getMidiCallbackLock());
        globals.setAcceptAnyPCMessages (shouldAcceptAny);
    }

    userSettings->setValue ("acceptAnyPCMessages", shouldAcceptAny);
    saveIfNeeded();
}

void AppSettings::saveAllowedPCDevices (Globals& globals)
{
    juce::XmlElement root ("ALLOWED_MIDI_PC_DEV");

    {
        // Held only while the names are copied into the XML; storing and saving happen after it is
        // released.
        const juce::ScopedLock sl (globals.getMidiCallbackLock());

        for (const auto& name : globals.getAllowedPCDevices())
            root.createNewChildElement ("DEVICE")->setAttribute ("name", name);
    }

    storeXml ("acceptPCFrom", root);
    saveIfNeeded();
}

void AppSettings::storeXml (const juce::String& key, const juce::XmlElement& xml)
{
    // The XML must not have an element after text within one element: setAsideUnsafeSettingsFile()
    // would move the whole settings file aside at the next start.
    userSettings->setValue (key, xml.toString (juce::XmlElement::TextFormat().singleLine()));
}

//==============================================================================
juce::BigInteger AppSettings::getMetronomeChannels() const
{
    juce::BigInteger channels;
    // The rightmost digit is channel bit 0: the default "11" selects the first two channels, and
    // "100" would select only the third.
    channels.parseString (userSettings->getValue ("metronomeChannels", "11"), 2);
    return channels;
}

juce::BigInteger AppSettings::getRecordChannels() const
{
    juce::BigInteger channels;
    channels.parseString (userSettings->getValue ("recordChannels", allChannelsText()), 2);
    return channels;
}

void AppSettings::setRecordChannels (const juce::BigInteger& channels)
{
    // No channels at all is stored as "0", which reads back as none; only a missing key means all
    // channels.
    userSettings->setValue ("recordChannels", channels.toString (2));
    saveIfNeeded();
}

juce::String AppSettings::getFolderSetting (const juce::String& key, const juce::String& defaultName) const
{
    const auto stored = userSettings->getValue (key, {});

    // An unusable folder is passed over but stays in the settings, so one on a removable drive is
    // used again once the drive is back.
    if (stored.isNotEmpty() && juce::File::isAbsolutePath (stored) && juce::File (stored).isDirectory())
        return stored;

    // The default folder is neither checked nor created here, so callers cannot assume that it
    // exists.
    return FileChoosers::getDocumentsFolder().getFullPathName() + "/" + defaultName;
}

juce::String AppSettings::getRecordFolder() const
{
    return getFolderSetting ("recordFolder", FileChoosers::recordingsFolderName);
}

juce::String AppSettings::getChordFolder() const
{
    return getFolderSetting ("chordFolder", FileChoosers::lyricsFolderName);
}

juce::String AppSettings::getDefaultParts() const
{
    const auto parts = userSettings->getValue ("defaultParts", "Intro,Verse,Chorus");
    // The default above covers only a missing key. A stored but blank text comes here and still
    // gives one part.
    return parts.trim().isEmpty() ? juce::String ("Part 1") : parts;
}

void AppSettings::setSongMidiOutDevice (const juce::String& deviceName)
{
    userSettings->setValue ("songMidiOutDev", deviceName);
    saveIfNeeded();
}

//==============================================================================
juce::String AppSettings::getGlobalMIDIMappingKey (int mappingNumber)
{
    if (juce::isPositiveAndBelow (mappingNumber, numFixedMappings))
        return fixedMappingKeys[mappingNumber];

    // Song parts count from 1: number 15 gives 15 - 15 + 1, "songPart1", and number 20 gives
    // "songPart6".
    if (juce::isPositiveAndBelow (mappingNumber, numGlobalMIDIMappings))
        return "songPart" + juce::String (mappingNumber - numFixedMappings + 1);

    // An empty key means that the number names no command; the methods below test for it before
    // they touch the settings.
    return {};
}

const std::array<int, AppSettings::numGlobalMIDIMappings>& AppSettings::getGlobalMIDIMappingOrder()
{
    static const auto order = []
    {
        // Maps a position to a mapping number: position 2 holds 7, the direct variation access.
        // These ten must remain a permutation of 0 to 9, or one mapping would appear twice and
        // another not at all.
        std::array<int, numGlobalMIDIMappings> numbers { 0, 1, 7, 9, 8, 2, 3, 6, 4, 5 };

        // Starts right after the ten numbers listed above. The array fills entries without a value
        // with 0, so a gap between the two would repeat mapping 0.
        for (int i = 10; i < numGlobalMIDIMappings; ++i)
            numbers[(size_t) i] = i;

        return numbers;
    }();

    return order;
}

void AppSettings::saveGlobalMIDIMapping (Globals& globals, int mappingNumber)
{
    storeGlobalMIDIMapping (globals, mappingNumber);
    saveIfNeeded();
}

void AppSettings::saveAllGlobalMIDIMappings (Globals& globals)
{
    for (int number = 0; number < numGlobalMIDIMappings; ++number)
        storeGlobalMIDIMapping (globals, number);

    // One save after the loop, so the file is written once and not for each mapping.
    saveIfNeeded();
}

void AppSettings::storeGlobalMIDIMapping (Globals& globals, int mappingNumber)
{
    const auto mapping = globals.getProgramParts()->getGlobalMapping (mappingNumber);
    const auto key = getGlobalMIDIMappingKey (mappingNumber);

    if (! mapping.has_value() || key.isEmpty())
        return;

    // Each mapping takes five keys built on one name: number 5 uses panicMidi, panicMidiDevice,
    // panicMidiData, panicMidiMomentary and panicMidiAlias. loadGlobalMIDIMapping() reads the same
    // five, so the suffixes have to match.
    userSettings->setValue (key, mapping->messageText);
    userSettings->setValue (key + "Device", mapping->deviceName);
    userSettings->setValue (key + "Data", mapping->messageCode);
    userSettings->setValue (key + "Momentary", mapping->momentary);
    // Kept as decimal text and read back by parseUnsigned64(), since an integer read would cut off
    // a 64-bit identifier.
    userSettings->setValue (key + "Alias", juce::String (mapping->rigControlUid));
}

// Clears only the stored values. The mapping that the running program holds is not changed here.
void AppSettings::resetGlobalMIDIMapping (Globals& globals, int mappingNumber)
{
    const auto key = getGlobalMIDIMappingKey (mappingNumber);

    if (key.isEmpty() || ! globals.getProgramParts()->getGlobalMapping (mappingNumber).has_value())
        return;

    userSettings->setValue (key, juce::String());
    userSettings->setValue (key + "Device", juce::String());
    // An empty value, which getIntValue() reads back as 0, the same as a missing key.
    userSettings->setValue (key + "Data", juce::var());
    userSettings->setValue (key + "Momentary", false);
    userSettings->setValue (key + "Alias", "0");
    saveIfNeeded();
}

void AppSettings::loadGlobalMIDIMapping (Globals& globals, int mappingNumber)
{
    const auto key = getGlobalMIDIMappingKey (mappingNumber);
    ProgramParts::GlobalMapping mapping;

    if (key.isNotEmpty())
    {
        mapping.messageText = userSettings->getValue (key, {});
        mapping.deviceName = userSettings->getValue (key + "Device", {});
        mapping.messageCode = userSettings->getIntValue (key + "Data", 0);
        mapping.momentary = userSettings->getBoolValue (key + "Momentary", false);
        // Damaged text such as "-5" or "12x" gives 0, the value that a reset mapping stores.
        mapping.rigControlUid = parseUnsigned64 (userSettings->getValue (key + "Alias", "0"));
    }

    // A number that names no command takes nothing.
    globals.getProgramParts()->setGlobalMapping (mappingNumber, mapping);
}

} // namespace vux
