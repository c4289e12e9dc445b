/*
 * Runs scripts against the process-wide show and checks what reaches the rackspace manager, the
 * settings, the log, a plug-in and OSC receivers. This state outlives a test, so the tests that
 * turn on setlist mode, the log prefix or OSC turn them off again. Some effects arrive through the
 * message thread and can be checked only after the pending messages have run. The OSC tests share
 * a fixture that starts two oscdump receivers, one named in the settings and one addressed by the
 * script itself.
 */
#include "LibraryTestSupport.h"

#include "support/MessageLoop.h"
#include "support/OscDump.h"
#include "app/AppSettings.h"
#include "app/Globals.h"
#include "osc/OSCServer.h"
#include "document/RackSpaceManager.h"
#include "document/BackgroundRackspace.h"
#include "script/library/ScriptShowServices.h"
#include "script/runtime/OSCMessageContainer.h"
#include "setlist/SetlistManager.h"

// The built-in functions that reach the show around the script, with the program's own
// rackspace manager, setlists and OSC server behind them: errors, values, songs and OSC
// sent to the real oscdump.

namespace vux::test
{
namespace
{

juce::PropertiesFile& settings() { return *AppSettings::getInstance().userSettings; }

/** The process-wide rackspace manager, which installs what the scripts reach of the show. */
RackSpaceManager& showManager()
{
    // Creating the manager again and again is fine for callers, which use this to be sure that the
    // services behind the script functions are installed before a script runs.
    auto& manager = RackSpaceManager::createInstance();
    EXPECT_NE (ScriptShowServices::getCurrent(), nullptr);
    return manager;
}

//==============================================================================
TEST (ShowFunctionErrors, EndTheCallbackWithTheirMessage)
{
    // An error ends the callback at once, so the assignment after it does not run and the case
    // yields the message instead of a value. A missing widget raises only when its value is set:
    // reading it gives 0 and empty texts, hence 0 + 2 and "|2.0".
    const ScriptCase cases[] = {
        { "var Missing : Widget\nvar x : Double", "SetWidgetValue(Missing, 0.5) x = 1", "x",
          "VXScript System Function Exception: Attempt to access missing widget" },
        { "var Missing : Widget\nvar x : Double\nvar s : String", "x = GetWidgetValue(Missing) + 2 s = GetWidgetScriptName(Missing) + GetWidgetLabel(Missing) + \"|\" SetWidgetLabel(Missing, \"a\") s = s + x", "s", "|2.0" },
        { "var r : Integer", "r = GetSongCount()", "r", "VXScript System Function Exception: You must be in setlist mode for song operations" },
        { "var r : Integer", "SetSongPart(2) r = 1", "r", "VXScript System Function Exception: You must be in setlist mode for song operations" },
        { "var b : Boolean", "b = InSetlistMode()", "b", "0" },
        { "var m : OSCMessage\nvar s : String", "OSC_SetAddress(m, \"/kept\") OSC_SetAddress(m, \"x\") s = \"reached\"", "s",
          "VXScript System Function Exception: OSC format error: address string must start with a forward slash." },
    };
    expectCases (cases);

    // The refused address left the message as it was.
    LibraryScript script ("var m : OSCMessage\nFunction main()\nOSC_SetAddress(m, \"/kept\") OSC_SetAddress(m, \"\")\nEnd\n");
    EXPECT_TRUE (script.callCatching ("main").contains ("address string cannot be empty"));
    // Read from the script's own object, as the callback ended with the error and could not report
    // it.
    EXPECT_EQ (script.object<OSCMessageContainer> ("m").message.getAddressPattern().toString(), "/kept");
}

TEST (PluginFunctions, IndexesAndValuesOutsideTheirRangesAreLimitedOrIgnored)
{
    // Parameter 2 and presets -1 and 3 do not exist: reading them gives 0 or an empty text, and
    // writing them does nothing. The value -1.0 for parameter 1 is limited to 0, and Sqrt(-1)
    // supplies a value that is not a number.
    LibraryScript script ("var Synth : PluginBlock\nvar s : String\nvar t : String\nvar x : Double\nvar r : Integer\n"
                          "Function main()\n"
                          "SetParameter(Synth, 1, -1.0) SetParameter(Synth, 2, 0.1) SetParameter(Synth, 0, Sqrt(-1))\n"
                          "x = GetParameter(Synth, 2) s = GetParameterName(Synth, 2) + \"|\" + GetParameterText(Synth, 2)\n"
                          "t = GetPresetName(Synth, -1) + \"|\" + GetPresetName(Synth, 3)\n"
                          "SelectPreset(Synth, -1)\n"
                          "End\n");
    ASSERT_EQ (script.callCatching ("main"), "");
    // Lets whatever the script posted to the message thread arrive before the plug-in is examined.
    runPendingMessages();

    auto& plugin = script.host().plugin();
    EXPECT_EQ (plugin.getParameters()[1]->getValue(), 0.0f);
    EXPECT_EQ (plugin.getParameters()[0]->getValue(), 0.5f) << "a value that is not a number never reaches the plug-in";
    EXPECT_EQ (script.valueOf ("x"), "0");
    EXPECT_EQ (script.valueOf ("s"), "|");
    EXPECT_EQ (script.valueOf ("t"), "|");
    EXPECT_EQ (plugin.program, 0);
}

//==============================================================================
TEST (ShowFunctions, TempoBankMetronomeAndPrintReachTheShow)
{
    auto& manager = showManager();
    manager.setTempo (120.1);
    // With this setting a printed line starts with the rackspace's name, which gives "RS1: hello"
    // below.
    settings().setValue ("VXScript_PrefixLogEntriesWithRackspaceName", true);

    LibraryScript script ("var x : Double\nFunction main()\n"
                          "x = GetBPM() SwitchToProgramNumber(5, 300) SetMetronomeVolume(0.555) Print(\"hello\")\n"
                          "End\n");
    ASSERT_EQ (script.callCatching ("main"), "");
    settings().setValue ("VXScript_PrefixLogEntriesWithRackspaceName", false);

    // The tempo passes through a float on its way: 120.1 comes back as the nearest float widened
    // to a double, so comparing with 120.1 itself would fail. The raw value is read because a text
    // could hide the difference.
    EXPECT_DOUBLE_EQ (readDouble (script.engine, script.globalAddress ("x")), 120.0999984741211);
    EXPECT_EQ (manager.getBank(), 300);
    // A bank number goes beyond one 7-bit value, so 300 splits into 2 and 44: 2 * 128 + 44.
    EXPECT_EQ (manager.getBank() / 128, 2);
    EXPECT_EQ (manager.getBank() % 128, 44);
    EXPECT_EQ (script.log.getLines(), juce::StringArray ({ "RS1: hello" }));

    // The metronome check needs a background rackspace and is left out without one. The fraction
    // 0.555 becomes 55 percent, cut off rather than rounded.
    if (manager.getBackgroundRackspace() != nullptr)
    {
        runPendingMessages();
        EXPECT_EQ (settings().getIntValue ("metronomeVolume"), 55);
    }

    // The clamps of the tempo and the percentage.
    LibraryScript clamps ("var x : Double\nFunction main()\nSetBPM(500) x = GetBPM()\nEnd\n");
    ASSERT_EQ (clamps.callCatching ("main"), "");
    EXPECT_EQ (clamps.valueOf ("x"), "300");
}

TEST (ShowFunctions, ASecondPanicWithinHalfASecondResetsTheAudioDevice)
{
    auto& manager = showManager();
    int resets = 0;
    // The handler refers to a local counter while the manager lives on, so it has to be cleared
    // before the test returns.
    manager.resetAudioDevice = [&resets] { ++resets; };

    // Times are in milliseconds. The second call comes 300 after the first and resets the device;
    // the third comes 700 after the second and counts as a first one again.
    manager.panic (10000.0);
    EXPECT_EQ (resets, 0);
    manager.panic (10300.0);
    EXPECT_EQ (resets, 1);
    manager.panic (11000.0);
    EXPECT_EQ (resets, 1);

    // The script's Panic is the same command.
    LibraryScript script ("Function main()\nPanic() Panic()\nEnd\n");
    ASSERT_EQ (script.callCatching ("main"), "");
    // The two calls of the script add a single reset, the second call's.
    EXPECT_EQ (resets, 2);
    manager.resetAudioDevice = nullptr;
}

TEST (ShowFunctions, SongsOfAnEmptySetlistAnswerTheirNeutralValues)
{
    showManager();
    SetlistManager::createInstance();
    Globals::getInstance().setSetlistMode (true);

    runPendingMessages();   // the show's state is published on the message thread

    // With no songs the count is 0 and the current part -1. The current song and part read
    // "(Unknown)", but asking for song 0 by number gives an empty name, which leaves nothing
    // between the two bars.
    LibraryScript script ("var r : Integer\nvar p : Integer\nvar s : String\nFunction main()\n"
                          "r = GetSongCount() p = GetCurrentSongPart() s = GetCurrentSongName() + \"|\" + GetSongName(0) + \"|\" + GetCurrentSongPartName()\n"
                          "End\n");
    ASSERT_EQ (script.callCatching ("main"), "");
    Globals::getInstance().setSetlistMode (false);

    EXPECT_EQ (script.valueOf ("r"), "0");
    EXPECT_EQ (script.valueOf ("p"), "-1");
    EXPECT_EQ (script.valueOf ("s"), "(Unknown)||(Unknown)");
}

TEST (ShowFunctions, VariationAndRackspaceSwitchesAreRefusedInSetlistModeWithTheSongPart)
{
    showManager();
    Globals::getInstance().setSetlistMode (true);

    // A refusal is logged and not raised, so the callback runs through all five switches.
    LibraryScript script ("Function main()\nSetVariation(1) SwitchToRack(1, 0) SwitchToNextRack() SwitchToNextVariation() SwitchToPreset(0)\nEnd\n");
    ASSERT_EQ (script.callCatching ("main"), "");
    Globals::getInstance().setSetlistMode (false);

    const auto lines = script.log.getLines();
    // Five refused calls leave only two lines, the first about variations and the second about
    // rackspaces.
    ASSERT_EQ (lines.size(), 2) << lines.joinIntoString ("\n");
    EXPECT_TRUE (lines[0].startsWith ("Switching variations only allowed in rackspace mode: ")) << lines[0];
    EXPECT_TRUE (lines[1].startsWith ("Rackspace switching only allowed in rackspace view: ")) << lines[1];
}

TEST (ShowFunctions, TheRefusalsNameTheSongAndItsCurrentPartAsTheShowHasThem)
{
    struct Case
    {
        bool setlistMode;
        int activeSong, currentPart;
        const char* expected;
    };

    // There are two parts, so 2 and -1 both lie outside and read as no part defined, while part 1
    // exists and its empty name is kept. Without an active song, or outside setlist mode, the part
    // does not matter.
    const Case cases[] = {
        { true, 1, 0, "Encore-Intro" },
        { true, 1, 1, "Encore-" },                     // a part whose name is empty
        { true, 1, 2, "Encore-(No part defined)" },
        { true, 1, -1, "Encore-(No part defined)" },
        { true, -1, 0, "(Not in setlist mode)" },
        { false, 1, 0, "(Not in setlist mode)" },
    };

    for (const auto& c : cases)
    {
        // The state is filled in by hand, so these combinations need neither a setlist nor the
        // message thread.
        ScriptShowServices::State state;
        state.hasSetlist = true;
        state.songNames = { "Opener", "Encore" };
        state.activeSong = c.activeSong;
        state.parts = { "Intro", "" };
        state.currentPart = c.currentPart;
        EXPECT_EQ (state.describeCurrentSongPart (c.setlistMode), c.expected) << c.activeSong << " " << c.currentPart;
    }
}

//==============================================================================
/** OSC on, its remote client an oscdump on 127.0.0.1, for the test's lifetime. */
class ScriptOSCTest : public ::testing::Test
{
protected:
    // Both receivers must be ready before their ports are used, and the ports and address are
    // stored before OSC is enabled, as that is when the server applies its settings.
    void SetUp() override
    {
        ASSERT_TRUE (remoteClient.isReady());
        ASSERT_TRUE (other.isReady());
        showManager();
        // A free port keeps the server's own listener from clashing with another program's.
        settings().setValue ("OSCRackspaceListeningPort", OscDump::findFreePort());
        settings().setValue ("OSCRemoteClientIPAddress", "127.0.0.1");
        settings().setValue ("OSCRemoteClientListeningPort", remoteClient.getPort());
        enable (true);
    }

    // Runs before the receivers are destroyed, so OSC is off by the time they go.
    void TearDown() override { enable (false); }

    // Storing the setting is not enough; the server takes it up when told to apply its settings.
    static void enable (bool on)
    {
        settings().setValue ("OSCEnabled", on);
        OSCServer::getInstance().applySettings();
    }

    // Sends one message by both routes: OSC_Send uses the address and port from the settings,
    // OSC_SendSpecific those in the script.
    juce::String sendScript() const
    {
        return "var m : OSCMessage\nFunction main()\n"
               "OSC_SetAddress(m, \"/vux/test\") OSC_AppendIntArg(m, 7) OSC_AppendDoubleArg(m, 2.5) OSC_AppendStringArg(m, \"hi\")\n"
               "OSC_Send(m) OSC_SendSpecific(m, \"127.0.0.1\", " + juce::String (other.getPort()) + ")\n"
               "End\n";
    }

    OscDump remoteClient, other;
};

TEST_F (ScriptOSCTest, MessagesReachTheRemoteClientAndTheNamedPortOnlyWhileOSCIsOn)
{
    LibraryScript script (sendScript());
    ASSERT_EQ (script.callCatching ("main"), "");
    ASSERT_TRUE (remoteClient.waitForMessages (1));
    ASSERT_TRUE (other.waitForMessages (1));
    // The tags read int, float and string: the double argument travels as a 32-bit float.
    EXPECT_EQ (remoteClient.getMessages()[0], "/vux/test ifs 7 2.500000 \"hi\"");
    EXPECT_EQ (other.getMessages()[0], remoteClient.getMessages()[0]);

    // The same script runs again, so a message count that stays at 1 can only come from OSC being
    // off. Neither send raises an error then.
    enable (false);
    ASSERT_EQ (script.callCatching ("main"), "");
    // Both receivers have to catch up first, or a message still on its way would go unnoticed in
    // the counts.
    ASSERT_TRUE (remoteClient.sync());
    ASSERT_TRUE (other.sync());
    EXPECT_EQ (remoteClient.getMessages().size(), 1) << remoteClient.getMessages().joinIntoString ("\n");
    EXPECT_EQ (other.getMessages().size(), 1);
}

TEST_F (ScriptOSCTest, SendSpecificTakesOnlyNumericAddressesAndRealPortsAndLogsTheRest)
{
    // A host name is refused, and so is 70000, which is above the highest port, 65535. "localhost"
    // is accepted although it is not numeric.
    LibraryScript script ("var m : OSCMessage\nFunction main()\n"
                          "OSC_SetAddress(m, \"/x\") OSC_SendSpecific(m, \"example.com\", 9000) OSC_SendSpecific(m, \"127.0.0.1\", 70000)\n"
                          "OSC_SendSpecific(m, \"localhost\", " + juce::String (other.getPort()) + ")\n"
                          "End\n");
    ASSERT_EQ (script.callCatching ("main"), "");

    const auto lines = script.log.getLines();
    // One line for each refused send; the callback carries on, so the third one still goes out.
    ASSERT_EQ (lines.size(), 2) << lines.joinIntoString ("\n");
    EXPECT_TRUE (lines[0].contains ("example.com")) << lines[0];
    EXPECT_TRUE (lines[1].contains ("70000")) << lines[1];
    ASSERT_TRUE (other.waitForMessages (1));
    EXPECT_EQ (other.getMessages()[0].trim(), "/x");
}

} // namespace
} // namespace vux::test
