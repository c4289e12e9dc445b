// The real Vuxstage with scripted shows: one whose second rackspace has a script that does
// not compile opens whole, with a warning box that names the rackspace and where the error
// is; one whose script claims a note of its MIDI In block keeps that note from the ePiano
// behind it, heard at the program's JACK output, and answers its widget's OSC address.
#include "support/AppProcess.h"
#include "support/JackRecording.h"
#include "support/OscDump.h"
#include "support/PrivateJackServer.h"
#include "support/ShowOnJack.h"
#include "support/WidgetTestSupport.h"

#include "document/RackSpaceManager.h"
#include "engine/RackSpace.h"
#include "engine/RackSpaceGraph.h"
#include "plugins/HostedPluginSupport.h"

#include <gtest/gtest.h>

namespace vux
{
namespace
{
/** The ids of the windows whose title is the text, as `xdotool search --name` finds them. */
juce::StringArray findWindowsNamed (const juce::String& title)
{
    juce::ChildProcess search;

    if (! search.start (juce::StringArray { "xdotool", "search", "--name", title }))
        return {};

    const auto output = search.readAllProcessOutput();
    return juce::StringArray::fromLines (output.trim());
}

class ScriptShowRun : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
            GTEST_SKIP() << "needs an X display (scripts/test starts Xvfb)";

        home = test::makeHomeWithoutPluginScan ("vuxstage-script");
        ASSERT_NE (home, juce::File());
    }

    void TearDown() override { home.deleteRecursively(); }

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

    juce::File home;
};

TEST_F (ScriptShowRun, ABrokenScriptBringsUpItsWarningAndTheShowStaysOpen)
{
    test::AppProcess app ({ writeShow().getFullPathName() }, home);
    ASSERT_TRUE (app.isStarted());

    EXPECT_TRUE (test::waitFor ([] { return ! findWindowsNamed ("Script error in rackspace: Broken").isEmpty(); }, 60000))
        << app.getOutput();
    EXPECT_TRUE (findWindowsNamed ("Script error in rackspace: Fine").isEmpty());

    // The program goes on with the show while the box is up; the test ends it.
    EXPECT_FALSE (app.waitForExit (500).has_value()) << app.getOutput();
}

class ScriptedKeysRun : public ScriptShowRun
{
protected:
    void SetUp() override
    {
        ScriptShowRun::SetUp();

        if (IsSkipped() || HasFatalFailure())
            return;

        if (! juce::File ("/usr/lib/lv2/mda.lv2").isDirectory())
            GTEST_SKIP() << "mda-lv2 is not installed";

        ASSERT_TRUE (dump.isReady()) << "oscdump (liblo-tools) is needed";
        ASSERT_TRUE (jack.start()) << jack.getStartFailure();
        listeningPort = test::OscDump::findFreePort();
        ASSERT_TRUE (test::writeOscSettings (home, listeningPort, dump.getPort()));
    }

    /** One rackspace: MIDI In "keys" (OSC and script access on) into the ePiano into the
        output, a knob "Vol" with OSC, and the script. */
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


        auto& vol = test::addWidget (r);
        vol.setWidgetHandle ("Vol");
        vol.setEnableOSC (true);
        r.scriptText = script;

        const auto show = home.getChildFile ("Keys.vux");
        EXPECT_TRUE (test::writeShowWithBlockOnOutputs (manager, r, pianoId, show));
        return show;
    }

    /** The real oscsend to the program. */
    void oscsend (const juce::StringArray& message) const
    {
        ASSERT_TRUE (test::oscsend (listeningPort, message)) << "oscsend (liblo-tools) is needed";
    }

    /** How loud the output is (RMS) over two seconds from the note-on. */
    float levelWhilePlaying (int note)
    {
        const auto take = test::recordJackPort ("Vuxstage:out_1", 2, [&]
        {
            oscsend ({ "/keys/NoteOn", "iii", juce::String (note), "100", "1" });
        });

        oscsend ({ "/keys/NoteOff", "iii", juce::String (note), "0", "1" });
        EXPECT_GT (take.getNumSamples(), 48000) << "jack_rec recorded nothing";
        return take.getNumSamples() > 0 ? take.getRMSLevel (0, 0, take.getNumSamples()) : 0.0f;
    }

    test::OscDump dump;
    test::PrivateJackServer jack;
    int listeningPort = 0;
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
    ASSERT_TRUE (test::waitFor ([&]
    {
        oscsend ({ "/Vuxstage/ListAllRackspaces" });
        dump.sync();
        return dump.getMessages().contains ("/RackspaceListEnd");
    })) << app.getOutput();

    EXPECT_LT (levelWhilePlaying (60), 1.0e-4f) << "the script claims C3: the piano never hears it";
    EXPECT_GT (levelWhilePlaying (62), 1.0e-3f) << "D3 is not the script's: the piano plays it";

    // The widget's callback runs: its run-time error, raised on purpose, reaches standard output.
    oscsend ({ "/Vol/SetValue", "f", "0.5" });
    EXPECT_TRUE (test::waitFor ([&] { return app.getOutput().contains ("Array index out of bounds"); }, 20000))
        << app.getOutput();
}

} // namespace
} // namespace vux
