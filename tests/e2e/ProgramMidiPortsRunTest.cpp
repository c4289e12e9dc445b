// Runs the real Vuxstage on a JACK dummy server of the test's own, with a show whose rackspace
// plays the MDA ePiano from a MIDI In block on the program's own input. Another program, a
// JACK client of the test, finds the program's MIDI ports on the server, plays a key into the
// input and hears the piano at the program's outputs; quitting takes the ports away.
#include "support/DesktopTools.h"
#include "support/JackMidiTestClient.h"
#include "support/JackTestClient.h"
#include "support/MessageLoop.h"
#include "support/PrivateJackServer.h"
#include "support/ProgramRun.h"
#include "support/ProgramWaits.h"
#include "support/ShowOnJack.h"

#include "plugins/HostedPluginSupport.h"

#include "app/Globals.h"
#include "document/RackSpaceManager.h"
#include "document/RackSpace.h"
#include "document/RackSpaceGraph.h"
#include "platform/MidiDevices.h"

#include <gtest/gtest.h>

namespace vux
{
namespace
{
constexpr float soundsAbove = 0.01f;      // -40 dBFS RMS
constexpr float silentBelow = 0.0001f;    // -80 dBFS RMS

const juce::String ownInput (ProgramMidiPorts::inputName);
const juce::String jackInput = juce::String (ProgramMidiPorts::jackClientName) + ":" + ProgramMidiPorts::inputName;
const juce::String jackOutput = juce::String (ProgramMidiPorts::jackClientName) + ":" + ProgramMidiPorts::outputName;

class ProgramMidiPortsRun : public test::ProgramRunWithoutPluginScan
{
protected:
    void SetUp() override
    {
        ProgramRunWithoutPluginScan::SetUp();

        if (IsSkipped() || HasFatalFailure())
            return;

        if (! juce::File ("/usr/lib/lv2/mda.lv2").isDirectory())
            GTEST_SKIP() << "mda-lv2 is not installed";

        ASSERT_TRUE (jack.start()) << jack.getStartFailure();
    }

    /** One rackspace, "Piano": the MIDI In block on the program's own input into the ePiano,
        the ePiano on the outputs. */
    juce::File writeShow() const
    {
        juce::LV2PluginFormat lv2;
        const auto ePiano = test::scanOne (lv2, test::mdaEPiano);
        EXPECT_TRUE (ePiano.has_value());

        if (! ePiano.has_value())
            return {};

        // The test process has no such port: a stand-in of that name lets the block take it.
        Globals::getInstance().getMidiDevices().addVirtualInput (ownInput);
        Globals::getInstance().includeMidiDevice (ownInput, true);

        auto& manager = RackSpaceManager::createInstance();
        manager.prompts.showProgressWindow = false;
        manager.newDocument();
        auto& r = *manager.getRackSpace (0);
        r.name = "Piano";

        const auto midiInId = r.getMidiInNodeId();
        r.setMidiNodeDevice (midiInId, ownInput);
        const auto pianoId = r.addPluginFromDescription (&*ePiano, 0);
        EXPECT_NE (pianoId, RackSpace::invalidNodeId);
        EXPECT_TRUE (r.addConnection (midiInId, AudioProcessorGraph::midiChannelIndex, pianoId, AudioProcessorGraph::midiChannelIndex));

        const auto show = home.getChildFile ("Piano.vux");
        EXPECT_TRUE (test::writeShowWithBlockOnOutputs (manager, r, pianoId, show));
        Globals::getInstance().getMidiDevices().removeVirtualDevice (ownInput);
        return show;
    }

    test::PrivateJackServer jack;
};

TEST_F (ProgramMidiPortsRun, AnotherJackProgramPlaysTheShowThroughTheProgramsOwnInput)
{
    const auto show = writeShow();
    ASSERT_TRUE (show.existsAsFile());

    test::AppProcess app ({ show.getFullPathName(), "-nosave" }, home);
    ASSERT_FALSE (waitForStartUp (app, "^Piano$").isEmpty());

    ASSERT_TRUE (test::waitFor ([this] { return jack.listPorts().contains (jackInput); }, 10000))
        << jack.listPorts().joinIntoString ("\n") << "\n" << app.getOutput();
    EXPECT_TRUE (jack.listPorts().contains (jackOutput));

    // The test's ears: the program's outputs into a client of the test.
    test::JackTestClient ears;
    ASSERT_TRUE (ears.open());
    test::runTool ({ "jack_connect", "Vuxstage:out_1", ears.getName() + ":in_1" });
    test::runTool ({ "jack_connect", "Vuxstage:out_2", ears.getName() + ":in_2" });

    test::JackMidiTestClient keyboard;
    ASSERT_TRUE (keyboard.open());
    ASSERT_TRUE (keyboard.connectOutputTo (jackInput));
    EXPECT_LT (ears.measureRms(), silentBelow) << "silent before any key";

    keyboard.send ({ 0x90, 60, 100 });
    EXPECT_TRUE (test::dispatchUntil ([&] { return ears.measureRms (100) > soundsAbove; }, 5000))
        << "the key sounds\n" << app.getOutput();
    keyboard.send ({ 0x80, 60, 0 });
    EXPECT_TRUE (test::dispatchUntil ([&] { return ears.measureRms (200) < silentBelow; }, 20000))
        << "and dies after its note-off";

    keyboard.close();
    ears.resetMeasurements();
    quit (app);

    EXPECT_TRUE (test::waitFor ([this] { return ! jack.listPorts().contains (jackInput); }, 10000))
        << "the program's MIDI ports leave with it";
    EXPECT_FALSE (jack.getLog().contains ("Broken pipe")) << jack.getLog();
}

} // namespace
} // namespace vux
