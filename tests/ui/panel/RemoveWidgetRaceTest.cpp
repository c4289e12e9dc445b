// Widgets removed from the front panel while their values keep coming: a MIDI device moves a
// learned control on its own thread, OSC packets arrive over UDP on 127.0.0.1 for every
// widget's address, and the rackspace script copies one widget's value to another on the
// script thread. Nothing may reach a deleted widget (the sanitized suite watches this run).
#include "control/MIDIControlTestFixture.h"

#include "osc/OSCServer.h"
#include "support/OscDump.h"
#include "ui/panel/RackUnit.h"
#include "ui/panel/RackView.h"

#include <juce_osc/juce_osc.h>

#include <functional>
#include <thread>

namespace vux
{
namespace
{
using test::runPendingMessages;

struct RemoveWidget : test::MIDIControlTest
{
    RemoveWidget()
    {
        settings().setValue ("OSCEnabled", true);
        settings().setValue ("OSCRackspaceListeningPort", port);
        settings().setValue ("OSCRemoteClientIPAddress", "127.0.0.1");
        settings().setValue ("OSCRemoteClientListeningPort", test::OscDump::findFreePort());
        OSCServer::getInstance().applySettings();
    }

    ~RemoveWidget() override
    {
        stopSenders();
        settings().setValue ("OSCEnabled", false);
        OSCServer::getInstance().applySettings();
        runPendingMessages();
    }

    RackView& view() { return dynamic_cast<RackView&> (rackSpace.getPanel()); }

    /** Eight knobs K0..K7 on CC 7 of "Keys", each answering OSC under its handle. */
    juce::Array<VuxRackWidget*> addKnobs()
    {
        juce::Array<VuxRackWidget*> knobs;

        for (int i = 0; i < 8; ++i)
        {
            auto& knob = test::addWidget (rackSpace);
            EXPECT_TRUE (knob.setWidgetHandle ("K" + juce::String (i)));
            EXPECT_TRUE (knob.setEnableOSC (true));
            assign (knob, juce::MidiMessage::controllerEvent (1, 7, 0));
            knobs.add (&knob);
        }

        return knobs;
    }

    void stopSenders()
    {
        stop = true;

        for (auto* thread : { &midiThread, &oscThread })
            if (thread->joinable())
                thread->join();

        runPendingMessages();
    }

    void startSenders()
    {
        midiThread = std::thread ([this]
        {
            for (int i = 0; ! stop; ++i)
            {
                devices().sendFromVirtualInput ("Keys", juce::MidiMessage::controllerEvent (1, 7, i % 128));
                ++midiSent;
            }
        });

        oscThread = std::thread ([this]
        {
            juce::OSCSender sender;

            if (! sender.connect ("127.0.0.1", port))
                return;

            for (int i = 0; ! stop; ++i)
            {
                sender.send (juce::OSCAddressPattern ("/K" + juce::String (i % 8) + "/SetValue"), (float) (i % 100) / 100.0f);
                ++oscSent;

                if (i % 64 == 0)
                    std::this_thread::sleep_for (std::chrono::milliseconds (1));
            }
        });
    }

    const int port = test::OscDump::findFreePort();
    std::atomic<bool> stop { false };
    std::atomic<int> midiSent { 0 }, oscSent { 0 };
    std::thread midiThread, oscThread;
};

TEST_F (RemoveWidget, WidgetsGoWhileMIDIOSCAndTheScriptSetTheirValues)
{
    ASSERT_GT (OSCServer::getInstance().getListeningPort(), 0) << "the OSC server listens";
    auto knobs = addKnobs();

    // The script moves K1 whenever K0 moves: its calls run on the script thread.
    rackSpace.scriptText = "var K0 : Widget\nvar K1 : Widget\n"
                           "On WidgetValueChanged(v : Double) From K0\n  SetWidgetValue(K1, 1.0 - v)\nEnd\n";
    ASSERT_EQ (rackSpace.CompileAndRun().status, 2);

    startSenders();
    ASSERT_TRUE (test::dispatchUntil ([&] { return midiSent > 200 && oscSent > 200; }, 20000));

    for (int round = 0; round < 3; ++round)
    {
        // Values arrive by every road before the widgets go.
        const auto before = knobs[3]->getValue();
        ASSERT_TRUE (test::dispatchUntil ([&] { return knobs[3]->getValue() != before; }, 20000)) << "round " << round;

        // Half by the menu item, then the rest; the messages keep coming in between.
        for (int i = 0; i < 4; ++i)
            view().selectWidget (knobs[i], i == 0);

        knobs[0]->performMenuItem (VuxRackWidget::removeWidgetItem);

        for (int i = 0; i < 20; ++i)
            runPendingMessages();

        for (int i = 4; i < 8; ++i)
            view().selectWidget (knobs[i], i == 4);

        view().deleteSelectedWidgets();
        EXPECT_TRUE (rackSpace.getPanelWidgets().isEmpty());

        for (int i = 0; i < 20; ++i)
            runPendingMessages();

        if (round < 2)
        {
            knobs = addKnobs();
            ASSERT_EQ (rackSpace.CompileAndRun().status, 2);
        }
    }

    stopSenders();

    EXPECT_EQ (rackSpace.getMidiAssignments().getEntries().count ("Keys : Controller 7, Channel 1"), 0u)
        << "no assignment names a deleted widget";
    EXPECT_FALSE (rackSpace.hasAddressStartingWith ("/K0/")) << "nor does an OSC address";
}

TEST_F (RemoveWidget, PanelsGoWithTheirWidgetsWhileMIDIOSCAndTheScriptSetTheirValues)
{
    ASSERT_GT (OSCServer::getInstance().getListeningPort(), 0) << "the OSC server listens";
    rackSpace.scriptText = "var K0 : Widget\nvar K1 : Widget\n"
                           "On WidgetValueChanged(v : Double) From K0\n  SetWidgetValue(K1, 1.0 - v)\nEnd\n";

    // Each way a panel leaves the front view, with one of its widgets selected or the panel
    // itself; the knobs always sit on the newest panel.
    struct Way
    {
        const char* name;
        std::function<void (RackUnit&)> remove;
    };

    const Way ways[] = {
        { "removeRackUnit", [this] (RackUnit& unit)
          {
              view().selectWidget (unit.getWidgets()[2], true);
              view().removeRackUnit (&unit);
          } },
        { "the Delete key", [this] (RackUnit& unit)
          {
              view().setEditMode (true);
              view().selectRackUnit (&unit);
              EXPECT_TRUE (view().keyPressed (juce::KeyPress (juce::KeyPress::deleteKey)));
              view().setEditMode (false);
          } },
        { "removeAllRackUnits", [this] (RackUnit& unit)
          {
              view().selectWidget (unit.getWidgets()[5], true);
              view().removeAllRackUnits();
          } },
    };

    for (const auto& way : ways)
    {
        SCOPED_TRACE (way.name);
        auto& unit = view().addRackUnit (12, 0);
        const auto knobs = addKnobs();
        ASSERT_EQ (unit.getWidgets(), knobs);
        ASSERT_EQ (rackSpace.CompileAndRun().status, 2);

        if (! midiThread.joinable())
            startSenders();

        const auto before = knobs[3]->getValue();
        ASSERT_TRUE (test::dispatchUntil ([&] { return knobs[3]->getValue() != before; }, 20000));

        way.remove (unit);

        for (int i = 0; i < 20; ++i)
            runPendingMessages();

        EXPECT_TRUE (view().getSelectedWidgets().isEmpty());
        EXPECT_EQ (view().getSelectedRackUnit(), nullptr);

        for (auto* widget : rackSpace.getPanelWidgets())
            EXPECT_FALSE (knobs.contains (widget));

        EXPECT_FALSE (rackSpace.hasAddressStartingWith ("/K0/"));
    }

    stopSenders();

    EXPECT_EQ (rackSpace.getMidiAssignments().getEntries().count ("Keys : Controller 7, Channel 1"), 0u)
        << "no assignment names a widget of a removed panel";
}

} // namespace
} // namespace vux
