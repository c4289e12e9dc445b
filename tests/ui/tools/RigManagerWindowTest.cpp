// The rig manager window on its edited copy of the rig setup, and its rows: names and
// colours, learning from MIDI sent on a device's input thread, and the rows' menu.
#include "app/AppSettings.h"
#include "app/Globals.h"
#include "control/MIDIControlTestFixture.h"

#include "support/CommandTestSupport.h"
#include "ui/tools/RigManagerComponent.h"
#include "ui/tools/RigManagerEntry.h"
#include "ui/tools/RigManagerWindow.h"

#include <thread>

namespace vux
{
namespace
{
using juce::MidiMessage;
using test::ModalAnswers;
using test::runPendingMessages;

// The window edits its own copy of the rig setup, and changes reach the program's setup only
// through Apply or Save. Tests therefore prepare rigs() before open() and afterwards compare it
// with edited(). MIDI goes in through the virtual input "Port A" and shows in the rows once the
// message loop has run, so the tests dispatch until the expected text appears. Rows can be rebuilt
// by a change, so they are looked up again by their text instead of being kept.
struct RigManagerWindowTest : test::MIDIControlTest
{
    // The port must exist before it can be enabled, and the list of input names is refreshed last
    // so that it includes the new port when a window is opened.
    RigManagerWindowTest()
    {
        devices().addVirtualInput ("Port A");
        deviceManager().setMidiInputEnabled ("Port A", true);
        Globals::getInstance().updateMidiInputNames (devices().getInputNames());
    }

    ~RigManagerWindowTest() override
    {
        // The window goes first, while the port its rows may listen to still exists; the rest
        // undoes the constructor, ending with a refresh that takes the name out again.
        window.reset();
        deviceManager().setMidiInputEnabled ("Port A", false);
        devices().removeVirtualDevice ("Port A");
        Globals::getInstance().updateMidiInputNames (devices().getInputNames());
    }

    RigManagerWindow& open()
    {
        window = std::make_unique<RigManagerWindow> (rigs(), Globals::getInstance(), AppSettings::getInstance());
        // Closing destroys the window, so a null pointer is how the tests see that it closed.
        // References from open(), content() or child() are dead from then on.
        window->onClose = [this] { window.reset(); };
        window->setVisible (true);
        return *window;
    }

    RigManagerComponent& content()    { return window->getContent(); }
    RigManager& edited()              { return window->getRigManager(); }

    // Looks through the direct children only, and both the name and the type must match. It
    // returns a reference and so has no null to give back: it throws, which fails the test with
    // the missing name.
    template <typename Type>
    Type& child (const juce::String& name)
    {
        for (auto* c : content().getChildren())
            if (c->getName() == name)
                if (auto* typed = dynamic_cast<Type*> (c))
                    return *typed;

        throw std::runtime_error (("no child " + name).toStdString());
    }

    static juce::StringArray texts (RigManagerComponent::EntryHolderPanel& panel)
    {
        juce::StringArray result;

        for (int i = 0; i < panel.getNumRows(); ++i)
            result.add (panel.getRow (i)->getMainText());

        return result;
    }

    // Returns the first row whose text starts with the given words, or null, which the tests also
    // use to show that a row is gone. "Knob 1" would match "Knob 10" as well, so the text must be
    // long enough to be unique.
    static RigManagerEntry* rowReading (RigManagerComponent::EntryHolderPanel& panel, const juce::String& text)
    {
        for (int i = 0; i < panel.getNumRows(); ++i)
            if (panel.getRow (i)->getMainText().startsWith (text))
                return panel.getRow (i);

        return nullptr;
    }

    static void doubleClick (RigManagerEntry& row)
    {
        const auto now = juce::Time::getCurrentTime();
        // The 2 near the end is the number of clicks. The event goes straight to mouseDown(), so
        // the row has to tell a double click from that count.
        const juce::MouseEvent click (juce::Desktop::getInstance().getMainMouseSource(), { 20.0f, 10.0f }, {},
                                      juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                                      &row, &row, now, { 20.0f, 10.0f }, now, 2, false);
        row.mouseDown (click);
    }

    std::unique_ptr<RigManagerWindow> window;
};

TEST_F (RigManagerWindowTest, OpensAt60x60NoSmallerThan640x400AndKeepsItsPlace)
{
    auto& rig = open();
    EXPECT_EQ (rig.getName(), "Rig Manager");
    EXPECT_EQ (rig.getScreenPosition(), juce::Point<int> (60, 60));
    EXPECT_GE (rig.getWidth(), 640);
    EXPECT_GE (rig.getHeight(), 400);

    // The 300 x 200 asked for is below the minimum, so 640 x 400 comes out. The result is copied
    // because the window is destroyed before it is compared.
    rig.setBoundsConstrained ({ 90, 100, 300, 200 });
    const auto placed = rig.getBounds();
    EXPECT_EQ (rig.getWidth(), 640);
    EXPECT_EQ (rig.getHeight(), 400);
    const auto stored = AppSettings::getInstance().userSettings->getValue ("rigManagerWindowPos");
    EXPECT_TRUE (stored.isNotEmpty());

    // At the smallest size the two lists share the width as 320 + 320 and end at 112 + 242 = 354,
    // ten pixels above the Save button.
    content().setSize (640, 400);
    EXPECT_EQ (child<juce::ComboBox> ("cbRigs").getBounds(), juce::Rectangle<int> (168, 8, 343, 32));
    EXPECT_EQ (child<juce::Viewport> ("viewDevices").getBounds(), juce::Rectangle<int> (0, 112, 320, 242));
    EXPECT_EQ (child<juce::Viewport> ("viewControls").getBounds(), juce::Rectangle<int> (320, 112, 320, 242));
    EXPECT_EQ (child<juce::TextButton> ("btnSave").getBounds(), juce::Rectangle<int> (551, 364, 64, 24));

    // The old window is gone before the new one is built, so only the stored setting can carry the
    // place over.
    window.reset();
    RigManagerWindow again (rigs(), Globals::getInstance(), AppSettings::getInstance());
    EXPECT_EQ (again.getBounds(), placed) << "a new window comes back where the last one was";
}

TEST_F (RigManagerWindowTest, ClosingAsksOnlyAfterUnappliedEdits)
{
    rigs().addRig ("Stage", nullptr);
    // The first rig is made current so that choosing item 1 below is a real change.
    rigs().currentRig = 0;
    open();

    {
        // No answer is queued: any box that did come up would leave its title in the list checked
        // below.
        ModalAnswers answers;
        content().closeWithPrompt (edited().isChanged());
        ASSERT_EQ (window, nullptr) << "closing right after opening asks nothing";
        EXPECT_TRUE (answers.getTitlesSeen().isEmpty());
    }

    open();
    // The synchronous notification runs the box's handler before this call returns, so the edited
    // copy has already changed on the next line.
    child<juce::ComboBox> ("cbRigs").setSelectedItemIndex (1, juce::sendNotificationSync);
    EXPECT_TRUE (edited().isChanged());
    EXPECT_EQ (rigs().currentRig, 0) << "nothing applied yet";

    {
        ModalAnswers answers;
        answers.then (test::click ("Cancel"));
        window->closeButtonPressed();
        ASSERT_NE (window, nullptr) << "Cancel keeps the window and the edits";
        EXPECT_EQ (answers.getTitlesSeen(), juce::StringArray ({ "Are you sure?" }));
        EXPECT_EQ (edited().currentRig, 1);
    }

    child<juce::TextButton> ("btnApply").triggerClick();
    runPendingMessages();
    EXPECT_EQ (rigs().currentRig, 1) << "applied";
    EXPECT_FALSE (edited().isChanged());

    ModalAnswers answers;
    // The edited copy matches the applied setup again, so the same button that asked before now
    // closes at once.
    window->closeButtonPressed();
    EXPECT_EQ (window, nullptr) << "after Apply nothing is asked";
    EXPECT_TRUE (answers.getTitlesSeen().isEmpty());
}

TEST_F (RigManagerWindowTest, SaveAppliesAndCloses)
{
    open();
    ASSERT_TRUE (edited().addRig ("Stage", nullptr));
    // The rig was added to the edited copy directly and not through the window, so the window has
    // to be told to show it.
    content().updateContent();

    ModalAnswers answers;
    child<juce::TextButton> ("btnSave").triggerClick();
    runPendingMessages();
    EXPECT_EQ (window, nullptr);
    EXPECT_TRUE (answers.getTitlesSeen().isEmpty());
    // The two are the rig that was there from the start and the new one, which is also the current
    // one.
    ASSERT_EQ (rigs().rigs.size(), 2);
    EXPECT_EQ (rigs().getCurrentRig()->name, "Stage");
}

TEST_F (RigManagerWindowTest, NewRigsNeedANewUniqueNameAndTheLastRigStays)
{
    open();

    {
        ModalAnswers answers;
        answers.then (test::click ("OK"));
        content().addNewRig (false);
        EXPECT_EQ (edited().rigs.size(), 1) << "\"<new Rig>\" left unchanged adds no rig";
        EXPECT_FALSE (edited().isChanged());
    }

    ModalAnswers answers;
    answers.then ([] (juce::Component& box) { ModalAnswers::clickButton (box, "OK"); });
    child<juce::ImageButton> ("btnRemoveRig").triggerClick();
    // The box may come up only after the click has been delivered by the message loop, hence the
    // wait. Refusing to remove the only rig leaves the count at 1.
    ASSERT_TRUE (test::dispatchUntil ([&] { return answers.allAnswered(); }));
    EXPECT_EQ (answers.getTitlesSeen(), juce::StringArray ({ "Remove Rig" }));
    EXPECT_EQ (edited().rigs.size(), 1);

    answers.then (test::typeAndClick ("Stage"));
    content().addNewRig (true);
    ASSERT_EQ (edited().rigs.size(), 2);
    EXPECT_EQ (child<juce::ComboBox> ("cbRigs").getText(), "Stage");

    // Only the case differs from "Stage", and that is enough to be refused. The first answer goes
    // to the box asking for the name, the second to the message that the name is taken.
    answers.then (test::typeAndClick ("stage"));
    answers.then (test::click ("OK"));
    content().addNewRig (false);
    ASSERT_TRUE (test::dispatchUntil ([&] { return answers.allAnswered(); }));
    // Titles pile up over all the boxes this object has answered, so only the last one is
    // compared.
    EXPECT_EQ (answers.getTitlesSeen()[answers.getTitlesSeen().size() - 1], "Rig with a name");
    EXPECT_EQ (edited().rigs.size(), 2);
}

//==============================================================================
TEST_F (RigManagerWindowTest, RowsNameTheirBindingAndColourItsState)
{
    const auto keys = rigs().addDeviceAlias ("Keys", false);
    const auto pedal = rigs().addDeviceAlias ("Pedal", false);
    const auto unbound = rigs().addDeviceAlias ("Spare", false);
    // Three states are set up: Keys on a port that exists, Pedal on one that does not, and Spare
    // on none.
    rigs().getCurrentRig()->findDeviceItem (keys)->setMidiDevice ("Port A");
    rigs().getCurrentRig()->findDeviceItem (pedal)->setMidiDevice ("Gone");
    juce::ignoreUnused (unbound);
    open();

    auto& devices = content().getDevicesPanel();
    // Inputs without a global name come before the named devices. "Keys" appears twice because it
    // is both an input without a name and the name given here to Port A, which therefore has no
    // row of its own among the unnamed.
    EXPECT_EQ (texts (devices), juce::StringArray ({ "(no name) --> Keys", "(no name) --> Pads",
                                                    "Keys --> Port A", "Pedal --> Gone (MISSING)",
                                                    "Spare --> not associated with a MIDI device)" }));

    struct Case { const char* text; juce::uint32 colour; };
    // A colour of 0 is fully transparent: an input without a global name has no binding whose
    // state could be shown.
    for (const auto& c : { Case { "(no name) --> Pads", 0 }, Case { "Keys --> Port A", RigManagerEntry::presentColour },
                           Case { "Pedal --> Gone", RigManagerEntry::missingColour }, Case { "Spare", RigManagerEntry::unboundColour } })
    {
        auto* row = rowReading (devices, c.text);
        ASSERT_NE (row, nullptr) << c.text;
        EXPECT_EQ (row->getStateColour().getARGB(), c.colour) << c.text;
    }

    EXPECT_TRUE (child<juce::Label> ("lblInstructions").isVisible()) << "no control names yet";
    EXPECT_FALSE (child<juce::Label> ("lblInstructions2").isVisible());
}

TEST_F (RigManagerWindowTest, LearningBindsAnUnusedControllerAndNamesTheDeviceByItsGlobalName)
{
    const auto keys = rigs().addDeviceAlias ("Keys", false);
    // With Port A named "Keys", a control learned from it must read "Keys" and not the name of the
    // port.
    rigs().getCurrentRig()->findDeviceItem (keys)->setMidiDevice ("Port A");
    const auto knob1 = rigs().addControlAlias ("Knob 1", false);
    rigs().addControlAlias ("Knob 2", false);
    juce::ignoreUnused (knob1);
    open();

    auto& controls = content().getControlsPanel();
    auto* row = rowReading (controls, "Knob 1");
    ASSERT_NE (row, nullptr);
    EXPECT_EQ (row->getStateColour().getARGB(), RigManagerEntry::unboundColour);
    doubleClick (*row);
    EXPECT_EQ (row->getMainText(), "Knob 1 --> Learning...click to cancel");

    send (MidiMessage::controllerEvent (1, 7, 64), "Port A");
    // The text changes only when the message loop has handled the incoming message. The row is
    // searched for again each time, as the old pointer may not outlive the change.
    ASSERT_TRUE (test::dispatchUntil ([&] { return rowReading (controls, "Knob 1 --> Keys") != nullptr; }));
    EXPECT_EQ (rowReading (controls, "Knob 1")->getMainText(), "Knob 1 --> Keys : Controller 7, Channel 1");
    EXPECT_TRUE (edited().isChanged());
    EXPECT_EQ (rigs().getCurrentRig()->controls[0]->midiMessage, "") << "the applied setup is untouched";
    // The line showing incoming data uses the name of the port, unlike the binding, which uses the
    // global name.
    EXPECT_TRUE (test::dispatchUntil ([&] { return content().getMidiDataText().startsWith ("Port A --> "); }));

    // A controller that Knob 1 holds now only flashes the learning Knob 2.
    auto* second = rowReading (controls, "Knob 2");
    // This choice starts learning, as the double click did for Knob 1.
    second->performMenuChoice (1003);
    // Only the value differs from the message learned before. A binding is made of device,
    // controller and channel, so 80 instead of 64 does not make it a free one.
    send (MidiMessage::controllerEvent (1, 7, 80), "Port A");
    ASSERT_TRUE (test::dispatchUntil ([&] { return rowReading (controls, "Knob 2")->isLit(); }));
    runPendingMessages();
    EXPECT_TRUE (rowReading (controls, "Knob 2")->isLearning());

    // Knob 2 is still learning after the refusal, so the next controller that is free is bound
    // without starting again.
    send (MidiMessage::controllerEvent (1, 8, 80), "Port A");
    ASSERT_TRUE (test::dispatchUntil ([&] { return rowReading (controls, "Knob 2 --> Keys : Controller 8") != nullptr; }));
}

TEST_F (RigManagerWindowTest, AGlobalNameForAnInputBindsItHereAndLeavesOtherRigsEmpty)
{
    // The second rig is there to show that a global name appears in every rig while its port
    // belongs to one.
    rigs().addRig ("Stage", nullptr);
    rigs().currentRig = 0;
    open();

    auto* row = rowReading (content().getDevicesPanel(), "(no name) --> Port A");
    ASSERT_NE (row, nullptr);
    EXPECT_EQ (row->getStateColour(), juce::Colours::transparentBlack);

    ModalAnswers answers;
    // The answer must be queued before the menu choice, which opens the box asking for the name.
    answers.then (test::typeAndClick ("Keys"));
    row->performMenuChoice (1000);

    EXPECT_NE (rowReading (content().getDevicesPanel(), "Keys --> Port A"), nullptr);
    // The unnamed row is replaced by the named one, so the input is not listed twice.
    EXPECT_EQ (rowReading (content().getDevicesPanel(), "(no name) --> Port A"), nullptr);

    // Switching to the other rig rebuilds the list at once: the name is there too, but without a
    // port.
    child<juce::ComboBox> ("cbRigs").setSelectedItemIndex (1, juce::sendNotificationSync);
    auto* elsewhere = rowReading (content().getDevicesPanel(), "Keys");
    ASSERT_NE (elsewhere, nullptr);
    EXPECT_EQ (elsewhere->getMainText(), "Keys --> not associated with a MIDI device)");
    EXPECT_EQ (elsewhere->getStateColour().getARGB(), RigManagerEntry::unboundColour);
}

TEST_F (RigManagerWindowTest, MidiArrivingWhileRowsAreRebuiltReadsNoDeletedRow)
{
    // Twenty names give at least twenty rows, which keeps the index refresh % 20 below in range.
    for (int i = 0; i < 20; ++i)
        rigs().addControlAlias ("Knob " + juce::String (i), false);

    open();
    std::atomic<bool> running { true };

    std::thread input ([&] {
        // About 20,000 messages a second: a busy controller, well past what a hand sends.
        for (int i = 0; running.load(); ++i)
        {
            // The controller runs from 1 to 100 and the value from 0 to 127, so rows that learn
            // keep meeting controllers not yet bound.
            devices().sendFromVirtualInput ("Port A", MidiMessage::controllerEvent (1, 1 + i % 100, i % 128));
            std::this_thread::sleep_for (std::chrono::microseconds (50));
        }
    });

    for (int refresh = 0; refresh < 200; ++refresh)
    {
        // A learning row is one that reacts to MIDI, and another is chosen each round just before
        // updateContent() rebuilds them all. The row is fetched anew each time because the
        // previous one may be gone.
        content().getControlsPanel().getRow (refresh % 20)->setLearning (true);
        content().updateContent();
        // Running the loop for a moment delivers what the input thread posted, including calls
        // made while the earlier rows still existed.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    }

    // The order matters: the thread must be told to stop and joined before the last messages are
    // run, so that none are added afterwards. It also uses the flag by reference and must end
    // before the flag does.
    running = false;
    input.join();
    runPendingMessages();
    // Getting here without a crash is the main result; the count only confirms that the rows were
    // rebuilt.
    EXPECT_GE (content().getControlsPanel().getNumRows(), 20);
}

} // namespace
} // namespace vux
