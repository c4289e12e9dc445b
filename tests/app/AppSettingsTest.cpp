/*
 * Checks how settings are defaulted, read and stored, how unreadable settings files are set aside,
 * and how a branding file changes the program's switches. Most tests open an instance through
 * ScopedTestSettings, write raw values through user() or setters through get(), and compare the
 * typed getters or the text on disk. The last test builds AppSettings directly on its properties.
 * Files a test prepares must be in place before the settings are opened.
 */
#include "app/AppSettings.h"
#include "app/Globals.h"
#include "support/ScopedTestSettings.h"
#include "support/HostileFiles.h"
#include "support/SettingsFileReader.h"

#include <gtest/gtest.h>

#include <functional>

namespace vux
{
namespace
{
using test::readStoredValue;
using test::ScopedTestSettings;

TEST (AppSettings, InstanceFilesLiveInTheConfigFolder)
{
    const auto config = juce::File (juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {}));

    // The instance name becomes the file's extension, so instances with different names never
    // share a file: "studio" gives Vuxstage.studio.
    for (const auto* instance : { "settings", "studio" })
    {
        ScopedTestSettings settings (instance);
        EXPECT_EQ (settings.getFile(), config.getChildFile ("Vuxstage").getChildFile ("Vuxstage." + juce::String (instance)));
    }
}

TEST (AppSettings, AbsentKeysGiveTheirDefaults)
{
    ScopedTestSettings settings;
    auto& s = settings.get();

    EXPECT_EQ (s.getMetronomeChannels(), juce::BigInteger (0b11));
    // 256 set bits with 255 as the highest leave no gap, so channels 0 to 255 are all on.
    const auto record = s.getRecordChannels();
    EXPECT_EQ (record.countNumberOfSetBits(), 256);
    EXPECT_EQ (record.getHighestBit(), 255);
    EXPECT_EQ (s.getDefaultParts(), "Intro,Verse,Chorus");
    EXPECT_FALSE (s.restrictMoveToVariations);

    const auto documents = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    EXPECT_EQ (s.getRecordFolder(), documents.getChildFile ("Vuxstage Recordings").getFullPathName());
    EXPECT_EQ (s.getChordFolder(), documents.getChildFile ("Vuxstage Song Lyrics-Chords").getFullPathName());
    EXPECT_FALSE (documents.getChildFile ("Vuxstage Recordings").exists()) << "reading never creates the folder";
}

TEST (AppSettings, StoredValuesOfTheSpecialKeys)
{
    ScopedTestSettings settings;
    auto& s = settings.get();
    auto& user = settings.user();

    // A blank text is not treated like an absent key: it gives a single part, while a text with
    // content comes back with its spaces untouched.
    user.setValue ("defaultParts", "   ");
    EXPECT_EQ (s.getDefaultParts(), "Part 1");
    user.setValue ("defaultParts", " Verse , Bridge ");
    EXPECT_EQ (s.getDefaultParts(), " Verse , Bridge ");

    // Channel sets are stored as binary digits with the highest bit first, so "101" means bits 0
    // and 2.
    user.setValue ("metronomeChannels", "101");
    EXPECT_EQ (s.getMetronomeChannels(), juce::BigInteger (0b101));

    const auto folder = juce::File::createTempFile ("rec");
    ASSERT_TRUE (folder.createDirectory());
    user.setValue ("recordFolder", folder.getFullPathName());
    EXPECT_EQ (s.getRecordFolder(), folder.getFullPathName());

    // An ordinary file and a relative path are both refused as folders, and each getter falls back
    // to its default.
    const auto plainFile = folder.getChildFile ("not-a-folder.txt");
    ASSERT_TRUE (plainFile.replaceWithText ("x"));
    user.setValue ("recordFolder", plainFile.getFullPathName());
    user.setValue ("chordFolder", "relative/folder");
    EXPECT_TRUE (s.getRecordFolder().endsWith ("/Vuxstage Recordings"));
    EXPECT_TRUE (s.getChordFolder().endsWith ("/Vuxstage Song Lyrics-Chords"));
    folder.deleteRecursively();

    juce::BigInteger channels;
    channels.setBit (0);
    channels.setBit (9);
    s.setRecordChannels (channels);
    EXPECT_EQ (s.getRecordChannels(), channels);
    // Bits 0 and 9 need ten digits, a 1 at either end with eight zeros between.
    EXPECT_EQ (readStoredValue (settings.getFile(), "recordChannels"), juce::String ("1000000001"));
}

TEST (AppSettings, SettersAreOnDiskWhenTheyReturn)
{
    ScopedTestSettings settings;
    auto& s = settings.get();
    auto& globals = Globals::getInstance();

    {
        // The list of allowed devices is changed under the MIDI callback lock, here and in the
        // clean-up at the end.
        const juce::ScopedLock sl (globals.getMidiCallbackLock());
        globals.getAllowedPCDevices() = { "Keys", "Pads & \"Drums\"" };
    }

    struct Case
    {
        const char* key;
        // The writes are held as functions so that each runs just before its own key is checked,
        // with no save call in between.
        std::function<void()> write;
        juce::String expected;
    };

    // Switches are stored as 0 or 1, and the ampersand and quotes in a device name must be escaped
    // to survive inside the XML.
    const Case cases[] = {
        { "OSCRemoteClientListeningPort", [&] { s.setOSCRemoteClientListeningPort (9001); }, "9001" },
        { "autoUpdate", [&] { s.setAutoUpdate (false); }, "0" },
        { "acceptAnyPCMessages", [&] { s.setAcceptAnyPCMessages (globals, false); }, "0" },
        { "songMidiOutDev", [&] { s.setSongMidiOutDevice ("Synth Out"); }, "Synth Out" },
        { "recordChannels", [&] { s.setRecordChannels (juce::BigInteger (0b110)); }, "110" },
        { "acceptPCFrom", [&] { s.saveAllowedPCDevices (globals); },
          "<ALLOWED_MIDI_PC_DEV><DEVICE name=\"Keys\"/><DEVICE name=\"Pads &amp; &quot;Drums&quot;\"/></ALLOWED_MIDI_PC_DEV>" },
    };

    for (const auto& c : cases)
    {
        c.write();
        EXPECT_EQ (readStoredValue (settings.getFile(), c.key), c.expected) << c.key;
    }

    // The setter that took globals has also changed the running program's flag, not just the file.
    EXPECT_FALSE (globals.isAcceptingAnyPCMessages());

    // Reading the value back undoes the escaping, so the second name again has its plain ampersand
    // and quotes.
    const auto stored = settings.user().getXmlValue ("acceptPCFrom");
    ASSERT_NE (stored, nullptr);
    EXPECT_EQ (stored->getNumChildElements(), 2);
    EXPECT_EQ (stored->getChildElement (1)->getStringAttribute ("name"), "Pads & \"Drums\"");
    // The value in memory carries an XML declaration that the text read from disk lacks, and it
    // must stay on one line.
    EXPECT_TRUE (settings.user().getValue ("acceptPCFrom").startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    EXPECT_FALSE (settings.user().getValue ("acceptPCFrom").containsChar ('\n'));

    // Globals outlives this test, so the device list and the flag are reset for the tests that
    // follow.
    const juce::ScopedLock sl (globals.getMidiCallbackLock());
    globals.getAllowedPCDevices().clear();
    globals.setAcceptAnyPCMessages (true);
}

TEST (AppSettings, DamagedFileGivesDefaultsAndIsKeptUntilADeliberateSave)
{
    const auto file = AppSettings::createSettingsOptions ("damaged").getDefaultFile();
    // The text breaks off inside a tag, yet names autoUpdate as 0; getting the default true below
    // shows that nothing was salvaged from it.
    const juce::String damaged = "<PROPERTIES><VALUE name=\"autoUpdate\" val=\"0\"";
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    ASSERT_TRUE (file.replaceWithText (damaged));

    ScopedTestSettings settings ("damaged");
    EXPECT_TRUE (settings.user().getBoolValue ("autoUpdate", true));
    EXPECT_EQ (settings.get().getDefaultParts(), "Intro,Verse,Chorus");
    // Opening the settings must leave the damaged file as it was; only the setter further down
    // replaces it.
    EXPECT_EQ (file.loadFileAsString(), damaged);

    // withFileExtension replaces what follows the last point, so Vuxstage.damaged gets a copy
    // called Vuxstage.damaged.damaged.
    const auto copy = file.withFileExtension ("damaged.damaged");
    EXPECT_EQ (copy.loadFileAsString(), damaged);

    settings.get().setAutoUpdate (false);
    EXPECT_EQ (readStoredValue (file, "autoUpdate"), juce::String ("0"));
    EXPECT_EQ (copy.loadFileAsString(), damaged) << "the copy of what the user had survives the save";
}

TEST (AppSettings, SettingsFilesTheGuardedReaderRefusesAreMovedAsideUnread)
{
    for (const juce::String instance : { "deep", "pipe", "mixed", "latin1" })
    {
        SCOPED_TRACE (instance);
        const auto file = AppSettings::createSettingsOptions (instance).getDefaultFile();
        const auto aside = file.withFileExtension (file.getFileExtension() + ".damaged");
        ASSERT_TRUE (file.getParentDirectory().createDirectory());

        // Each instance prepares a different obstacle: 30000 nested elements, text mixed with
        // elements, bytes that are not UTF-8, or a named pipe.
        if (instance == "deep")
            ASSERT_TRUE (file.replaceWithText (test::deeplyNested ("PROPERTIES", 30000)));
        else if (instance == "mixed") // crashed the class library's reader (found by fuzzing)
            ASSERT_TRUE (file.replaceWithText ("<PROPERTIES><VALUE name=\"x\"><a>t<b><c/></b></a></VALUE></PROPERTIES>"));
        else if (instance == "latin1") // read past its end by the class library (found by fuzzing)
            ASSERT_TRUE (juce::File (VUX_TEST_SOURCE_DIR "/fixtures/fuzz/settings-not-utf8.xml").copyFileTo (file));
        else
            ASSERT_TRUE (test::makeNamedPipe (file));

        // Opening a pipe that has no writer can block forever, so the settings are opened through
        // a helper. The unique_ptr lets them outlive the lambda that makes them.
        const auto settings = test::returnsWithoutBlocking<std::unique_ptr<ScopedTestSettings>> (
            [&instance] { return std::make_unique<ScopedTestSettings> (instance); }, file);
        // Unlike the truncated file above, which stays in place beside its copy, these files are
        // moved, leaving the original name free.
        EXPECT_FALSE (file.exists());
        EXPECT_TRUE (aside.exists());

        EXPECT_TRUE (settings->user().getBoolValue ("autoUpdate", true));
        settings->get().setAutoUpdate (false);
        EXPECT_EQ (readStoredValue (file, "autoUpdate"), juce::String ("0")) << "a fresh file is written in its place";
    }
}

//==============================================================================
struct BrandingCase
{
    // Also serves as the test's name suffix, so it may hold only letters, digits and underscores.
    const char* name;
    const char* fileText; // null: no branding file at all
    bool loaded;
    const char* brandName;
    bool updates, scanOnStart, pluginManagement, hideManager;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of its raw
// bytes.
void PrintTo (const BrandingCase& c, std::ostream* os) { *os << c.name; }

class Branding : public ::testing::TestWithParam<BrandingCase> {};

TEST_P (Branding, OverridesFollowTheFile)
{
    const auto& c = GetParam();
    // TemporaryFile only picks a path and deletes it at the end; it creates nothing, so a null
    // text really leaves no file.
    const juce::TemporaryFile branding (".vxsbo");

    if (c.fileText != nullptr)
    {
        ASSERT_TRUE (branding.getFile().replaceWithText (c.fileText));
    }

    ScopedTestSettings settings ("settings", branding.getFile());
    const auto& s = settings.get();

    EXPECT_EQ (s.brandingLoaded, c.loaded);
    EXPECT_EQ (s.brandName, c.brandName);
    EXPECT_EQ (s.allowUpdates, c.updates);
    EXPECT_EQ (s.allowScanOnStart, c.scanOnStart);
    EXPECT_EQ (s.allowPluginManagement, c.pluginManagement);
    EXPECT_EQ (s.hidePluginManager, c.hideManager);
    // Holds for every case, since the one logo given cannot be decoded.
    EXPECT_EQ (s.brandLogo, nullptr);
}

// Without an accepted root the switches keep their permissive defaults. With one, a permission the
// file does not name is off, and a missing name becomes "Vuxstage". The texts " yes", "T" and "1"
// count as on, "0" and "false" as off.
INSTANTIATE_TEST_SUITE_P (AppSettings, Branding, ::testing::Values (
    BrandingCase { "NoFile", nullptr, false, "", true, true, true, false },
    BrandingCase { "EmptyLowerCaseRoot", "<vxsbo/>", true, "Vuxstage", false, false, false, false },
    BrandingCase { "OtherRoot", "<BRANDING vxsbon=\"X\" vxsbou=\"0\"/>", false, "", true, true, true, false },
    BrandingCase { "NotXml", "VXSBO: not a document", false, "", true, true, true, false },
    BrandingCase { "SwitchTexts", "<VXSBO vxsbon=\"Stage Co\" vxsbou=\" yes\" vxsboaus=\"T\" vxsbomps=\"0\" vxsbopmh=\"1\"/>",
                   true, "Stage Co", true, true, false, true },
    BrandingCase { "LogoWithoutSeparator", "<VXSBO vxsbol=\"AAAA\" vxsbomps=\"false\"/>", true, "Vuxstage", false, false, false, false }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST (AppSettings, BrandingLogoIsDecoded)
{
    // Unequal sides would reveal a swapped width and height.
    juce::Image image (juce::Image::ARGB, 4, 3, true);
    juce::MemoryOutputStream png;
    ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, png));

    juce::XmlElement root ("VXSBO");
    // JUCE's own encoding puts the byte count and a point before the data; standard base64 would
    // lack that separator.
    root.setAttribute ("vxsbol", png.getMemoryBlock().toBase64Encoding());
    const juce::TemporaryFile branding (".vxsbo");
    ASSERT_TRUE (root.writeTo (branding.getFile()));

    ScopedTestSettings settings ("settings", branding.getFile());
    ASSERT_NE (settings.get().brandLogo, nullptr);
    EXPECT_EQ (settings.get().brandLogo->getWidth(), 4);
    EXPECT_EQ (settings.get().brandLogo->getHeight(), 3);
}

TEST (AppSettings, CachedFlagIsReadWhenTheRecordIsBuilt)
{
    juce::ApplicationProperties properties;
    AppSettings::openSettingsFile (properties, "cached");
    // The value must be stored before AppSettings is constructed, because the flag is a plain
    // field filled at that moment.
    properties.getUserSettings()->setValue ("restrictMoveToVariations", true);
    properties.saveIfNeeded();

    AppSettings settings (properties, {});
    EXPECT_TRUE (settings.restrictMoveToVariations);
    // No ScopedTestSettings is used here, so the test deletes its file itself.
    properties.getUserSettings()->getFile().deleteFile();
}

} // namespace
} // namespace vux
