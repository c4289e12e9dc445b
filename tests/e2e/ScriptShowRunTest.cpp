// The real Vuxstage with scripted shows: one whose second rackspace has a script that does
// not compile opens whole, with a warning box that names the rackspace and where the error
// is; one whose script claims a note of its MIDI In block keeps that note from the ePiano
// behind it, heard at the program's JACK output, and answers its widget's OSC address; and
// scripts that play into the MIDI In block, send out of a MIDI Out block, bypass the ePiano,
// change one of its parameters and turn the level block down from OSC callbacks, heard at
// the JACK outputs as well.
#include "support/JackRecording.h"
#include "app/Globals.h"
#include "support/OSCProgramRun.h"
#include "support/ProgramRun.h"
#include "support/ProgramWaits.h"
#include "support/ShowOnJack.h"
#include "support/WidgetTestSupport.h"

#include "document/RackSpaceManager.h"
#include "document/RackSpace.h"
#include "document/RackSpaceGraph.h"
#include "internal/audio/GainControlAudioProcessor.h"
#include "internal/audio/GainLaw.h"
#include "internal/midi/MIDIMessageSender.h"
#include "plugins/HostedPluginSupport.h"

#include <gtest/gtest.h>

namespace vux
{
namespace
{
class ScriptShowRun : public test::ProgramRunWithoutPluginScan
{
protected:
    juce::File writeShow() const
    {
        juce::XmlElement root ("VUXRACK");
        root.setAttribute ("version", 3.4);
        root.setAttribute ("activeRackSpace", 0);

        const auto addRackSpace = [&root] (const char* name, const char* script)
        {
            auto* rackSpace = root.createNewChildElement ("RACKSPACE");
            rackSpace->setAttribute ("name", name);
            rackSpace->createNewChildElement ("SCRIPT_CONTENT")->addTextElement (script);
        };

        addRackSpace ("Fine", "var x : Integer\nOn Activate x = 1 End");
        addRackSpace ("Broken", "var x : Integer\nvar y : Integer\nvar End");

        const auto show = home.getChildFile ("Scripts.vux");
        EXPECT_TRUE (root.writeTo (show));
        return show;
    }

};

TEST_F (ScriptShowRun, ABrokenScriptBringsUpItsWarningAndTheShowStaysOpen)
{
    test::AppProcess app ({ writeShow().getFullPathName() }, home);
    ASSERT_TRUE (app.isStarted());

    // Only this program's windows count: other runs may share the display.
    EXPECT_TRUE (test::waitForWindow ({ "^Script error in rackspace: Broken$", &app }).isNotEmpty()) << app.getOutput();
    EXPECT_TRUE (test::findWindowNow ({ "^Script error in rackspace: Fine$", &app }).isEmpty()) << app.getOutput();

    // The program goes on with the show while the box is up; the test ends it.
    EXPECT_TRUE (test::holdsThroughout ([&app] { return ! app.waitForExit (0).has_value(); }, 500)) << app.getOutput();
}

class ScriptedKeysRun : public test::OSCProgramRunOnJack
{
protected:
    void SetUp() override
    {
        OSCProgramRunOnJack::SetUp();

        if (IsSkipped() || HasFatalFailure())
            return;

        if (! juce::File ("/usr/lib/lv2/mda.lv2").isDirectory())
            GTEST_SKIP() << "mda-lv2 is not installed";

        writeOscSettings();
    }

    /** One rackspace: MIDI In "keys" (OSC and script access on) into the ePiano "piano",
        through the stereo gain block "level" into the output; a MIDI Out block "port" whose
        device is absent; a knob "Vol" with OSC; and the script. Every block is open to it. */
    juce::File writeKeysShow (const juce::String& script) const
    {
        juce::LV2PluginFormat lv2;
        const auto ePiano = test::scanOne (lv2, test::mdaEPiano);
        EXPECT_TRUE (ePiano.has_value());

        if (! ePiano.has_value())
            return {};

        auto& manager = RackSpaceManager::createInstance();
        manager.prompts.showProgressWindow = false;
        manager.newDocument();
        auto& r = *manager.getRackSpace (0);
        r.name = "Keys";

        const auto midiInId = r.getMidiInNodeId();
        EXPECT_TRUE (r.setNodeHandleName (midiInId, "keys").wasOk());
        r.setNodeOSCEnabled (midiInId, true);
        r.setNodeScriptEnabled (midiInId, true);

        const auto pianoId = r.addPluginFromDescription (&*ePiano, 0);
        EXPECT_NE (pianoId, RackSpace::invalidNodeId);
        EXPECT_TRUE (r.addConnection (midiInId, AudioProcessorGraph::midiChannelIndex, pianoId, AudioProcessorGraph::midiChannelIndex));

        const auto levelId = r.addNode (std::make_unique<GainControlAudioProcessor> (GainControlAudioProcessor::stereo, Globals::getInstance().getActionBroadcaster()))->nodeId;
        const auto portId = r.addNode (std::make_unique<MIDIMessageSender> ("No such port", Globals::getInstance()))->nodeId;

        for (int channel = 0; channel < 2; ++channel)
            EXPECT_TRUE (r.addConnection (pianoId, channel, levelId, channel));

        for (auto [id, handle] : { std::pair { pianoId, "piano" }, { levelId, "level" }, { portId, "port" } })
        {
            EXPECT_TRUE (r.setNodeHandleName (id, handle).wasOk());
            r.setNodeScriptEnabled (id, true);
        }

        auto& vol = test::addWidget (r);
        vol.setWidgetHandle ("Vol");
        vol.setEnableOSC (true);
        r.scriptText = script;

        const auto show = home.getChildFile ("Keys.vux");
        EXPECT_TRUE (test::writeShowWithBlockOnOutputs (manager, r, levelId, show));
        return show;
    }

    /** Starts the program on the show and waits until it lists the show's rackspace over
        OSC (the program makes a rackspace of its own before the show is read). */
    std::unique_ptr<test::AppProcess> startWith (const juce::File& show)
    {
        auto app = std::make_unique<test::AppProcess> (juce::StringArray { show.getFullPathName() }, home);
        EXPECT_TRUE (app->isStarted());

        int seen = 0;
        EXPECT_EQ (test::askOverOsc (dump, listeningPort, { "/Vuxstage/ListAllRackspaces" },
                                     [] (const juce::String& line) { return line == "/Rackspace is 0 \"Keys\""; }, seen),
                   "/Rackspace is 0 \"Keys\"") << app->getOutput();

        return app;
    }

    /** Sends the message and waits for the reply (as oscdump shows it) among what arrives
        after it. */
    bool answers (const juce::StringArray& message, const juce::String& reply)
    {
        const auto before = dump.getMessages().size();
        oscsend (message);
        return test::waitFor ([&]
        {
            dump.sync();
            const auto messages = dump.getMessages();
            return juce::StringArray (messages.begin() + juce::jmin (before, messages.size()), messages.size() - juce::jmin (before, messages.size()))
                .contains (reply);
        }, 20000);
    }

    /** The real oscsend to the program. */
    void oscsend (const juce::StringArray& message) const
    {
        ASSERT_TRUE (test::oscsend (listeningPort, message)) << "oscsend (liblo-tools) is needed";
    }

    /** How loud the output is (RMS) over two seconds from when the message is sent; the
        release is sent after. */
    float levelWhileSending (const juce::StringArray& message, const juce::StringArray& release)
    {
        const auto take = test::recordJackPort ("Vuxstage:out_1", 2, [&] { oscsend (message); });

        oscsend (release);
        EXPECT_GT (take.getNumSamples(), 48000) << "jack_rec recorded nothing";
        return take.getNumSamples() > 0 ? take.getRMSLevel (0, 0, take.getNumSamples()) : 0.0f;
    }

    /** How loud the output is over two seconds from a note-on sent to the block's address. */
    float levelWhilePlaying (int note)
    {
        return levelWhileSending ({ "/keys/NoteOn", "iii", juce::String (note), "100", "1" },
                                  { "/keys/NoteOff", "iii", juce::String (note), "0", "1" });
    }

    /** How loud the output is over two seconds from a "/play" that the script answers. */
    float levelWhileTheScriptPlays() { return levelWhileSending ({ "/play" }, { "/stop" }); }

    /** How much louder one of the two outputs is than the other (0 when they are as loud, 1
        when one is silent), over two seconds from a "/play" that the script answers. */
    float imbalanceWhileTheScriptPlays()
    {
        juce::TemporaryFile file (".wav");
        EXPECT_TRUE (test::recordJackPortsToFile ({ "Vuxstage:out_1", "Vuxstage:out_2" }, 2, file.getFile(),
                                                  [&] { oscsend ({ "/play" }); }))
            << "jack_rec is needed";
        oscsend ({ "/stop" });

        juce::WavAudioFormat wav;
        const std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.getFile().createInputStream().release(), true));

        if (reader == nullptr || reader->numChannels != 2 || reader->lengthInSamples < 48000)
        {
            ADD_FAILURE() << "jack_rec recorded nothing";
            return 0.0f;
        }

        juce::AudioBuffer<float> take (2, (int) reader->lengthInSamples);
        reader->read (&take, 0, take.getNumSamples(), 0, true, true);
        const auto left = take.getRMSLevel (0, 0, take.getNumSamples());
        const auto right = take.getRMSLevel (1, 0, take.getNumSamples());
        EXPECT_GT (left + right, heard) << "the script's note is heard";
        return left + right > 0.0f ? std::abs (left - right) / (left + right) : 0.0f;
    }

    static constexpr float heard = 1.0e-3f, silent = 1.0e-4f;

};

TEST_F (ScriptedKeysRun, TheScriptKeepsItsNoteFromThePianoAndAnswersItsWidget)
{
    const auto show = writeKeysShow ("var keys : MidiInBlock\n"
                                     "var Vol : Widget\n"
                                     "var slots : Integer[2]\n"
                                     "var i : Integer\n"
                                     "On NoteOnEvent(m : NoteMessage) Matching C3 From keys\n"
                                     "End\n"
                                     "On WidgetValueChanged(v : Double) From Vol\n"
                                     "    i = 7\n"
                                     "    slots[i] = 1\n"
                                     "End\n");
    ASSERT_TRUE (show.existsAsFile());

    test::AppProcess app ({ show.getFullPathName() }, home);
    ASSERT_TRUE (app.isStarted());

    // Up once it answers over OSC.
    int seen = 0;
    ASSERT_EQ (test::askOverOsc (dump, listeningPort, { "/Vuxstage/ListAllRackspaces" },
                                 [] (const juce::String& line) { return line == "/RackspaceListEnd"; }, seen),
               "/RackspaceListEnd") << app.getOutput();

    EXPECT_LT (levelWhilePlaying (60), silent) << "the script claims C3: the piano never hears it";
    EXPECT_GT (levelWhilePlaying (62), heard) << "D3 is not the script's: the piano plays it";

    // The widget's callback runs: its run-time error, raised on purpose, reaches standard output.
    oscsend ({ "/Vol/SetValue", "f", "0.5" });
    EXPECT_TRUE (test::waitForOutput (app, "Array index out of bounds", 20000));
}

/** The script's callback for OSC messages to the address. */
juce::String onOsc (const char* address, const juce::String& body)
{
    return juce::String ("On OSCMessageReceived(m : OSCMessage) Matching \"") + address + "\"\n" + body + "End\n";
}

/** Statements that send the message back to the remote client, to the address and with the
    arguments that the given statements append. */
juce::String answer (const char* address, const juce::String& appendArguments = {})
{
    return juce::String ("    OSC_SetAddress(m, \"") + address + "\")\n    OSC_ClearArgs(m)\n" + appendArguments + "    OSC_Send(m)\n";
}

/** The blocks, and callbacks that play A4 into the MIDI In block on "/play" and end it on
    "/stop"; the rest of the script comes after. */
const juce::String playingScript = "var keys : MidiInBlock\nvar port : MidiOutBlock\nvar piano : PluginBlock\nvar level : PluginBlock\n"
                                 + onOsc ("/play", "    SendNow(keys, MakeNoteMessage(69, 100))\n")
                                 + onOsc ("/stop", "    SendNow(keys, MakeNoteMessage(69, 0))\n");

TEST_F (ScriptedKeysRun, AScriptPlaysThePianoThroughItsMidiInBlock)
{
    const auto app = startWith (writeKeysShow (playingScript));

    EXPECT_GT (levelWhileTheScriptPlays(), heard) << app->getOutput();
    EXPECT_FALSE (app->waitForExit (0).has_value()) << app->getOutput();
}

TEST_F (ScriptedKeysRun, AScriptSendsOutOfItsMidiOutBlockAndPlaysOn)
{
    // The MIDI Out block's device is absent, so nothing leaves it; the callback goes on to
    // play the piano and answer, as it would with the device there.
    const auto app = startWith (writeKeysShow (playingScript + "var sm : SysexManager\n"
                                               + onOsc ("/out", "    SendNowExternal(port, MakeNoteMessage(69, 100))\n"
                                                                "    SendSysexExternal(port, #F0 7E 7F 09 01 F7)\n"
                                                                "    SM_SendMidiOut(sm, port)\n"
                                                                "    SendNow(keys, MakeNoteMessage(69, 100))\n"
                                                                + answer ("/sent"))));

    EXPECT_GT (levelWhileSending ({ "/out" }, { "/stop" }), heard) << app->getOutput();
    EXPECT_TRUE (answers ({ "/out" }, "/sent")) << test::lines (dump.getMessages()) << app->getOutput();
    oscsend ({ "/stop" });
    EXPECT_FALSE (app->waitForExit (0).has_value()) << app->getOutput();
}

TEST_F (ScriptedKeysRun, AScriptBypassesThePianoAndTurnsTheLevelBlockDown)
{
    const auto app = startWith (writeKeysShow (playingScript + "var state : String\n"
                                               + onOsc ("/bypass", "    SetPluginBypassed(piano, OSC_GetArgAsInteger(m, 0) > 0)\n"
                                                                   "    state = IsPluginBypassed(piano)\n"
                                                                   + answer ("/bypassed", "    OSC_AppendStringArg(m, state)\n"))
                                               + onOsc ("/level", "    SetParameter(level, 0, OSC_GetArgAsDouble(m, 0))\n"
                                                                  + answer ("/levelNow", "    OSC_AppendStringArg(m, GetParameterName(level, 0))\n"
                                                                                         "    OSC_AppendDoubleArg(m, GetParameter(level, 0))\n"))));

    const auto unity = (double) GainLaw::gainToParameter (1.0f);
    const auto levelAnswer = [] (double value) { return "/levelNow sf \"Gain\" " + juce::String (value, 6); };

    ASSERT_TRUE (answers ({ "/bypass", "i", "1" }, "/bypassed s \"True\"")) << test::lines (dump.getMessages()) << app->getOutput();
    EXPECT_LT (levelWhileTheScriptPlays(), silent) << "a bypassed instrument is silent";
    ASSERT_TRUE (answers ({ "/bypass", "i", "0" }, "/bypassed s \"False\"")) << test::lines (dump.getMessages());
    EXPECT_GT (levelWhileTheScriptPlays(), heard);

    ASSERT_TRUE (answers ({ "/level", "f", "0" }, levelAnswer (0.0))) << test::lines (dump.getMessages());
    EXPECT_LT (levelWhileTheScriptPlays(), silent) << "the level block turned right down";
    ASSERT_TRUE (answers ({ "/level", "f", juce::String (unity, 9) }, levelAnswer (unity))) << test::lines (dump.getMessages());
    EXPECT_GT (levelWhileTheScriptPlays(), heard);

    EXPECT_FALSE (app->waitForExit (0).has_value()) << app->getOutput();
}

TEST_F (ScriptedKeysRun, AScriptChangesAParameterOfThePianoItself)
{
    // The ePiano spreads its keys between the outputs by its "Stereo Width": at none both
    // outputs carry the same, at full width A4 is clearly louder on one side.
    const auto app = startWith (writeKeysShow (playingScript
                                               + onOsc ("/width", "    SetParameter(piano, 7, OSC_GetArgAsDouble(m, 0))\n"
                                                                  + answer ("/widthNow", "    OSC_AppendStringArg(m, GetParameterName(piano, 7))\n"
                                                                                         "    OSC_AppendDoubleArg(m, GetParameter(piano, 7))\n"))));

    const auto widthAnswer = [] (double value) { return "/widthNow sf \"Stereo Width\" " + juce::String (value, 6); };

    ASSERT_TRUE (answers ({ "/width", "f", "0" }, widthAnswer (0.0))) << test::lines (dump.getMessages()) << app->getOutput();
    EXPECT_LT (imbalanceWhileTheScriptPlays(), 0.02f);
    ASSERT_TRUE (answers ({ "/width", "f", "1" }, widthAnswer (1.0))) << test::lines (dump.getMessages());
    EXPECT_GT (imbalanceWhileTheScriptPlays(), 0.1f);

    EXPECT_FALSE (app->waitForExit (0).has_value()) << app->getOutput();
}

} // namespace
} // namespace vux
