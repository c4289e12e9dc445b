/*
 * Checks how command line arguments become options, printed information and documents to open, and
 * how the instance switches change stored settings. parseArguments turns an argument list into
 * CommandLineOptions for the parsing tests and for the NamedInstanceStart tests. The latter put
 * known values into Globals and a scoped settings file, call applyInstanceSwitches, and then look
 * at the stored file, the open properties and Globals. Globals is a shared instance, so the
 * fixture sets its device list and accept flag again before each test.
 */
#include "app/AppSettings.h"
#include "app/Globals.h"
#include "application/ApplicationStartup.h"
#include "application/CommandLineOptions.h"
#include "support/ScopedTestSettings.h"
#include "support/SettingsFileReader.h"

#include <gtest/gtest.h>

namespace vux
{
namespace
{
using test::readStoredValue;
using test::ScopedTestSettings;

/** A show file and a folder to name on command lines. */
struct CommandLineFiles
{
    // The show only has to exist: the tests compare paths and never load it.
    CommandLineFiles()
    {
        folder.createDirectory();
        show.replaceWithText ("<VUXRACK/>");
    }

    ~CommandLineFiles() { folder.deleteRecursively(); }

    // Declared before the show because members are initialised in this order and the show's path
    // is built from the folder.
    juce::File folder { juce::File::createTempFile ("cmdline") };
    juce::File show { folder.getChildFile ("My Show.vux") };
};

// Builds both forms that CommandLineOptions::parse takes, the whole line as one string and the
// arguments as a list. An argument with a space, such as the path of "My Show.vux", is quoted in
// the line so that it stays one piece.
CommandLineOptions parseArguments (const juce::StringArray& arguments)
{
    juce::String commandLine;

    // quoted() adds no second pair of quotes to text that already has them, so the table row with
    // a quoted path produces the same line as the unquoted one.
    for (const auto& argument : arguments)
        commandLine << (argument.containsChar (' ') ? argument.quoted() : argument) << ' ';

    return CommandLineOptions::parse (commandLine.trim(), arguments);
}

TEST (CommandLineOptions, InstanceFileAndSwitches)
{
    const CommandLineFiles files;
    const auto show = files.show.getFullPathName();

    struct Case
    {
        juce::StringArray arguments;
        bool named;
        juce::String instance;
        juce::File opens;
        bool noSave, firstTime;
    };

    // The first argument decides: -in= names an instance only there, and a path is opened only
    // when it comes first. So the show followed by -nosave opens with saving off, while -nosave
    // followed by the show opens nothing. An empty name after -in= still makes a named start, and
    // a path that does not exist opens nothing.
    const Case cases[] = {
        { {}, false, "settings", juce::File(), false, false },
        { { show }, false, "settings", files.show, false, false },
        { { "\"" + show + "\"" }, false, "settings", files.show, false, false },
        { { show + ".missing" }, false, "settings", juce::File(), false, false },
        { { files.folder.getFullPathName() }, false, "settings", files.folder, false, false },
        { { "-nosave", show }, false, "settings", juce::File(), true, false },
        { { show, "-nosave" }, false, "settings", files.show, true, false },
        { { "-in=studio", "-firstTime" }, true, "studio", juce::File(), false, true },
        { { "-in=studio", show }, true, "studio", juce::File(), false, false },
        { { "-in=settings" }, true, "settings", juce::File(), false, false },
        { { "-in=" }, true, "", juce::File(), false, false },
        { { show, "-in=x" }, false, "settings", files.show, false, false },
        { { "-firstTime" }, false, "settings", juce::File(), false, true },
    };

    for (const auto& c : cases)
    {
        const auto options = parseArguments (c.arguments);
        const auto label = c.arguments.joinIntoString (" ");
        EXPECT_EQ (options.isNamedStart(), c.named) << label;
        EXPECT_EQ (options.getInstanceName(), c.instance) << label;
        EXPECT_EQ (options.getFileToOpen(), c.opens) << label;
        EXPECT_EQ (options.isNoSave(), c.noSave) << label;
        EXPECT_EQ (options.isFirstTime(), c.firstTime) << label;
    }
}

TEST (CommandLineOptions, OnlyTheExactHelpAndVersionSwitchesAskForSomethingToBePrinted)
{
    const juce::String version = juce::String ("Vuxstage ") + VUX_VERSION_STRING + "\n";
    // A switch has to match a whole argument, case included, so "-H", "-version" and "--help=all"
    // print nothing.
    const struct { juce::StringArray arguments; const char* printed; } cases[] {
        { { "--help" }, "usage" },
        { { "-h" }, "usage" },
        { { "--version" }, "version" },
        { { "-v" }, "version" },
        { { "-in=studio", "-firstTime", "-h" }, "usage" },     // anywhere, as a terminal user types it
        { { "show.vux", "--version" }, "version" },
        { { "-v", "--help" }, "version" },                     // the first one asked for
        { {}, "" },
        { { "show.vux", "-nosave" }, "" },
        { { "-in=-h" }, "" },                                  // an instance named so
        { { "--helpme" }, "" },
        { { "-H" }, "" },
        { { "-version" }, "" },
        { { "help" }, "" },
        { { "--help=all" }, "" },
    };

    for (const auto& c : cases)
    {
        const auto printed = CommandLineOptions::getInformationAskedFor (c.arguments);
        const juce::String expected (c.printed);
        SCOPED_TRACE (c.arguments.joinIntoString (" ").toStdString());

        // The message after EXPECT_FALSE is evaluated only when the check fails, so *printed is
        // read only when there is a value.
        if (expected.isEmpty())
            EXPECT_FALSE (printed.has_value()) << *printed;
        else
            EXPECT_EQ (printed.value_or ("<nothing>"), expected == "usage" ? CommandLineOptions::getUsageText() : version);
    }

    // Every switch the program understands is explained.
    for (const auto* name : { "-in=", "-firstTime", "-nosave", "--help", "-h", "--version", "-v" })
        EXPECT_TRUE (CommandLineOptions::getUsageText().contains (name)) << name;
}

TEST (CommandLineOptions, HandedOverDocuments)
{
    const CommandLineFiles files;
    const auto show = files.show.getFullPathName();
    const auto defaultInstance = parseArguments ({});
    const auto namedInstance = parseArguments ({ "-in=studio" });

    EXPECT_EQ (defaultInstance.getHandedOverDocument (show), files.show);
    EXPECT_EQ (defaultInstance.getHandedOverDocument (show.quoted()), files.show);
    EXPECT_EQ (defaultInstance.getHandedOverDocument ("-nosave " + show), juce::File());
    // Whatever exists is passed on, so that the show loader can say why a folder won't open.
    EXPECT_EQ (defaultInstance.getHandedOverDocument (files.folder.getFullPathName()), files.folder);
    EXPECT_EQ (defaultInstance.getHandedOverDocument (show + ".missing"), juce::File());
    EXPECT_EQ (namedInstance.getHandedOverDocument (show), juce::File()) << "only the default instance takes documents";
    // Naming the default instance outright still makes a named start, so it takes no documents
    // either.
    EXPECT_EQ (parseArguments ({ "-in=settings" }).getHandedOverDocument (show), juce::File());
}

TEST (CommandLineOptions, InstanceNamesThatCouldLeaveTheSettingsFolderAreRefused)
{
    // A slash, a backslash or a line break gets a name refused, but dots alone do not: "..x"
    // passes and "../x" fails. The empty name passes too.
    const std::pair<const char*, bool> cases[] = {
        { "studio", true }, { "Live 2024", true }, { "", true }, { "..x", true },
        { "../x", false }, { "a/b", false }, { "/etc", false }, { "a\\b", false }, { "line\nbreak", false },
    };

    for (const auto& [name, usable] : cases)
        EXPECT_EQ (CommandLineOptions::isUsableInstanceName (name), usable) << name;

    // A name longer than a file name may be keeps no settings at all.
    EXPECT_TRUE (CommandLineOptions::isUsableInstanceName (juce::String::repeatedString ("a", 200)));
    EXPECT_FALSE (CommandLineOptions::isUsableInstanceName (juce::String::repeatedString ("a", 201)));
    EXPECT_FALSE (CommandLineOptions::isUsableInstanceName (juce::String::repeatedString ("a", 300)));
    // The limit counts UTF-8 bytes, not characters: this letter takes two, so 101 of them make 202
    // and exceed 200.
    EXPECT_FALSE (CommandLineOptions::isUsableInstanceName (juce::String::repeatedString (juce::String::fromUTF8 ("\xc3\x85"), 101)));
    EXPECT_TRUE (CommandLineOptions::describeUnusableInstanceName (juce::String::repeatedString ("a", 300)).contains ("200 bytes"));

    EXPECT_TRUE (CommandLineOptions::describeUnusableInstanceName ("../x").contains ("\"../x\""));
}

//==============================================================================
class NamedInstanceStart : public ::testing::Test
{
protected:
    // Gives Globals three devices and a true accept flag, so that a reset, which leaves an empty
    // list and false, can be told apart from doing nothing.
    void SetUp() override
    {
        auto& globals = Globals::getInstance();
        globals.setStartupServices (std::make_unique<ApplicationStartup> (AppSettings::getInstance()));
        globals.InitializeInternally();
        // The device list is changed under the MIDI callback lock, which is held until SetUp
        // returns.
        const juce::ScopedLock sl (globals.getMidiCallbackLock());
        globals.getAllowedPCDevices() = { "Keys", "Pads", "Drums" };
        globals.setAcceptAnyPCMessages (true);
    }

    // Stores values that differ from those a first start writes, so that a reset shows. No OSC
    // port is stored, and the tests below depend on that.
    void seed (juce::PropertiesFile& user)
    {
        for (const auto* key : { "mainWindowState", "mainSplitterPos", "listWindowPos", "recentVuxRackFiles" })
            user.setValue (key, "kept");

        user.setValue ("masterFaderMidi", "Keys:B0 07");
        user.setValue ("songPart24Alias", "99");
        user.setValue ("autoUpdate", true);
    }

    // Samples one layout key, one mapping, one alias and the device count. autoUpdate is left to
    // the callers, because a later named start switches it off while the exact default name leaves
    // it on.
    static void expectSeedKept (juce::PropertiesFile& user)
    {
        EXPECT_EQ (user.getValue ("listWindowPos"), "kept");
        EXPECT_EQ (user.getValue ("masterFaderMidi"), "Keys:B0 07");
        EXPECT_EQ (user.getValue ("songPart24Alias"), "99");
        EXPECT_EQ (Globals::getInstance().getAllowedPCDevices().size(), 3);
    }
};

TEST_F (NamedInstanceStart, FirstTimeResetsMappingsPortAndLayout)
{
    ScopedTestSettings settings ("studio");
    seed (settings.user());

    parseArguments ({ "-in=studio", "-firstTime" }).applyInstanceSwitches (Globals::getInstance(), settings.get());

    // The stored values are looked up by file and not through settings.user(), so a change made
    // only in memory would not satisfy these checks.
    const auto file = settings.getFile();
    // seed() stores no port, so this number does not come from a stored value. The next test
    // covers a start that finds one.
    EXPECT_EQ (readStoredValue (file, "OSCRemoteClientListeningPort"), juce::String ("54342"));
    EXPECT_EQ (readStoredValue (file, "autoUpdate"), juce::String ("0"));
    EXPECT_EQ (readStoredValue (file, "acceptAnyPCMessages"), juce::String ("0"));
    // An emptied device list is stored as an XML element without children, not as a missing key.
    EXPECT_EQ (readStoredValue (file, "acceptPCFrom"), juce::String ("<ALLOWED_MIDI_PC_DEV/>"));
    EXPECT_TRUE (Globals::getInstance().getAllowedPCDevices().isEmpty());
    EXPECT_FALSE (Globals::getInstance().isAcceptingAnyPCMessages());
    EXPECT_EQ (Globals::getInstance().getInstanceName(), "studio");
    EXPECT_TRUE (Globals::getInstance().isFirstTime());

    // Layout keys are removed rather than blanked: the reader must find no value at all, whereas
    // the mappings below stay as keys with empty text.
    for (const auto* key : { "mainWindowState", "mainSplitterPos", "listWindowPos", "recentVuxRackFiles" })
        EXPECT_FALSE (readStoredValue (file, key).has_value()) << key;

    // A missing key would give an empty optional, which does not equal an empty string. Each
    // mapping therefore has to be written out as blank, with its alias set to "0".
    for (int number = 0; number < AppSettings::numGlobalMIDIMappings; ++number)
    {
        const auto key = AppSettings::getGlobalMIDIMappingKey (number);
        EXPECT_EQ (readStoredValue (file, key), juce::String()) << key;
        EXPECT_EQ (readStoredValue (file, key + "Alias"), juce::String ("0")) << key;
    }
}

TEST_F (NamedInstanceStart, FirstTimeMovesAStoredPortOneUp)
{
    ScopedTestSettings settings ("stage");
    settings.user().setValue ("OSCRemoteClientListeningPort", 60000);

    parseArguments ({ "-in=stage", "-firstTime" }).applyInstanceSwitches (Globals::getInstance(), settings.get());

    EXPECT_EQ (readStoredValue (settings.getFile(), "OSCRemoteClientListeningPort"), juce::String ("60001"));
}

TEST_F (NamedInstanceStart, LaterStartsOnlySwitchUpdatesOff)
{
    ScopedTestSettings settings ("studio");
    seed (settings.user());

    parseArguments ({ "-in=studio" }).applyInstanceSwitches (Globals::getInstance(), settings.get());

    EXPECT_EQ (readStoredValue (settings.getFile(), "autoUpdate"), juce::String ("0"));
    EXPECT_FALSE (Globals::getInstance().isFirstTime());
    // Only a first start writes the port; a later one must not even create the key.
    EXPECT_FALSE (settings.user().containsKey ("OSCRemoteClientListeningPort"));
    expectSeedKept (settings.user());
}

// The comparison with "settings" is case-sensitive for the reset. With the exact name -firstTime
// changes no stored value, though -nosave still takes effect and the instance name in Globals
// stays empty.
TEST_F (NamedInstanceStart, TheExactDefaultNameResetsNothingButOtherSpellingsDo)
{
    {
        // The inner block destroys these settings before those for "Settings" are made, so the two
        // are never in force together.
        ScopedTestSettings settings ("settings");
        seed (settings.user());
        parseArguments ({ "-in=settings", "-firstTime", "-nosave" }).applyInstanceSwitches (Globals::getInstance(), settings.get());
        EXPECT_TRUE (settings.user().getBoolValue ("autoUpdate"));
        EXPECT_TRUE (Globals::getInstance().getInstanceName().isEmpty());
        EXPECT_TRUE (Globals::getInstance().isNoSave());
        expectSeedKept (settings.user());
    }

    ScopedTestSettings settings ("Settings");
    parseArguments ({ "-in=Settings", "-firstTime" }).applyInstanceSwitches (Globals::getInstance(), settings.get());
    // The fallback is true, so a missing key would fail here: false proves that the value was
    // written.
    EXPECT_FALSE (settings.user().getBoolValue ("autoUpdate", true));
    EXPECT_TRUE (Globals::getInstance().isFirstTime());
    EXPECT_TRUE (Globals::getInstance().isDefaultInstance()) << "yet it is the default instance for everything else";
}

} // namespace
} // namespace vux
