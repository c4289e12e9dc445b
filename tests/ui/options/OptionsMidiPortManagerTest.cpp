// The MIDI ports page on named virtual ports: unticking a port switches it off for the whole
// program at once and remembers it; ticking it again undoes exactly that.
#include "app/Globals.h"
#include "OptionsPageTestSupport.h"
#include "support/ProgramServicesForTests.h"
#include "platform/MidiDevices.h"
#include "support/MainWindowFixture.h"
#include "support/SettingsFileReader.h"
#include "ui/options/OptionsMidiPortManager.h"

namespace vux
{
namespace
{
// Starts the main window, adds the ports "Keys" and "Pads" in both directions and then opens the
// page on them. Globals, the settings file and the status panel are shared with the program, so
// the tests read results there as well as on the page.
class OptionsMidiPorts : public test::MainWindowFixture
{
protected:
    void SetUp() override
    {
        test::MainWindowFixture::SetUp();

        // A skip inside the base SetUp returns from that method alone, so it has to be checked
        // again here before the window is used.
        if (IsSkipped())
            return;

        // Inputs and outputs get the same names on purpose: a test can then show that switching
        // off an input leaves the output of that name alone.
        for (const auto* name : { "Keys", "Pads" })
        {
            Globals::getInstance().getMidiDevices().addVirtualInput (name);
            Globals::getInstance().getMidiDevices().addVirtualOutput (name);
        }

        // Globals must know the new ports before the page is built from them. Saving afterwards
        // puts a record in the file, so the tests start from "<DISABLED_MIDI_PORTS/>" and not from
        // a missing key.
        globals().updateMidiInputNames (Globals::getInstance().getMidiDevices().getInputNames());
        globals().updateMidiOutputs (Globals::getInstance().getMidiDevices().getOutputNames());
        globals().saveDisabledMidiPorts();
        page = std::make_unique<OptionsMidiPortManager> (test::programServices());
        test::placeLikeTheDialog (*page);
    }

    void TearDown() override
    {
        // The page is destroyed before the base class takes the main window down.
        page.reset();
        test::MainWindowFixture::TearDown();
    }

    static Globals& globals() { return Globals::getInstance(); }

    /** "disabledMIDIDevices" as the settings file on disk holds it, without the XML header. */
    static juce::String storedPorts()
    {
        // A missing key becomes an empty string, which does not parse, and gives "(none)". That
        // keeps "nothing stored" apart from a stored record without ports.
        const auto text = test::readStoredValue (test::userSettings().getFile(), "disabledMIDIDevices");
        const auto xml = juce::parseXML (text.value_or (juce::String()));
        return xml != nullptr ? xml->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()) : "(none)";
    }

    juce::StringArray statusMessages()
    {
        // A status message may already have been shown or may still be waiting its turn, so both
        // lists are searched.
        auto all = panel().getMessagesShown();
        all.addArray (panel().getMessageQueue());
        return all;
    }

    /** A click in the row at that x, as the list hands it to its model. */
    static void click (MidiSelectorListBox& list, int row, float x)
    {
        list.listBoxItemClicked (row, test::mouseAt (list, x, 5.0f));
    }

    std::unique_ptr<OptionsMidiPortManager> page;
};

TEST_F (OptionsMidiPorts, ListsEveryPortTickedUnderItsHeading)
{
    auto& inputs = page->getInputList();
    auto& outputs = page->getOutputList();
    EXPECT_EQ (inputs.getName(), "lbMidiInputDeviceSelector");
    EXPECT_EQ (outputs.getName(), "lbMidiOutputDeviceSelector");
    EXPECT_TRUE (inputs.getItems().contains ("Pads"));
    EXPECT_TRUE (outputs.getItems().contains ("Keys"));

    for (const auto& name : inputs.getItems())
        EXPECT_TRUE (page->isDeviceSelected (name, true)) << name;

    // 585 high: the lists share the height below their headings.
    EXPECT_EQ (inputs.getBounds(), juce::Rectangle<int> (8, 32, 608 - 17, 264));
    // The second list starts at 264 + 66 = 330, which is 34 below the end of the first at 32 + 264
    // = 296 and leaves room for its heading. It ends at 330 + 246 = 576, inside the page's 585.
    EXPECT_EQ (outputs.getBounds(), juce::Rectangle<int> (8, 264 + 66, 608 - 17, 246));
}

TEST_F (OptionsMidiPorts, UntickingAnInputSwitchesItOffAndTickingRestoresTheSetting)
{
    const auto before = storedPorts();
    auto& inputs = page->getInputList();
    const auto row = inputs.getItems().indexOf ("Pads");
    ASSERT_GE (row, 0);

    click (inputs, row, (float) inputs.getTickBoxRight() + 10.0f);
    EXPECT_TRUE (page->isDeviceSelected ("Pads", true)) << "a click on the name only selects the row";
    EXPECT_EQ (inputs.getSelectedRow(), row);

    // One pixel inside the tick box's right edge toggles the port, while ten pixels beyond it, as
    // above, merely selected the row.
    click (inputs, row, (float) inputs.getTickBoxRight() - 1.0f);
    EXPECT_FALSE (page->isDeviceSelected ("Pads", true));
    EXPECT_FALSE (globals().getAudioDeviceManager().isMidiInputEnabled ("Pads")) << "the port is closed at once";
    EXPECT_EQ (storedPorts(), "<DISABLED_MIDI_PORTS><INPUTDEVICE name=\"Pads\"/></DISABLED_MIDI_PORTS>");
    EXPECT_TRUE (statusMessages().contains ("Excluded: Pads")) << statusMessages().joinIntoString (" | ");
    EXPECT_TRUE (page->isDeviceSelected ("Keys", true)) << "the other port stays on";
    // The second argument chooses the direction: true asks about the input, false about the
    // output.
    EXPECT_TRUE (page->isDeviceSelected ("Pads", false)) << "the output of the same name stays on";

    // A double click anywhere on the row flips it back.
    inputs.listBoxItemDoubleClicked (row, test::mouseAt (inputs, 300.0f, 5.0f, 2));
    EXPECT_TRUE (page->isDeviceSelected ("Pads", true));
    EXPECT_TRUE (globals().getAudioDeviceManager().isMidiInputEnabled ("Pads"));
    EXPECT_TRUE (statusMessages().contains ("Included: Pads"));
    // Ticking the port again has to remove its entry completely, so that the record equals the one
    // from before the first click.
    EXPECT_EQ (storedPorts(), before);
    EXPECT_EQ (before, "<DISABLED_MIDI_PORTS/>");
}

TEST_F (OptionsMidiPorts, ReturnOnAnOutputClosesItForTheWholeProgram)
{
    auto& outputs = page->getOutputList();
    const auto row = outputs.getItems().indexOf ("Keys");
    ASSERT_GE (row, 0);
    ASSERT_NE (globals().getMidiOutput ("Keys"), nullptr);

    // Return toggles the row. A switched-off output is no longer handed out by Globals, so other
    // users of the port get null until the second press brings it back.
    outputs.returnKeyPressed (row);
    EXPECT_EQ (globals().getMidiOutput ("Keys"), nullptr);
    EXPECT_EQ (storedPorts(), "<DISABLED_MIDI_PORTS><OUTPUTDEVICE name=\"Keys\"/></DISABLED_MIDI_PORTS>");

    outputs.returnKeyPressed (row);
    EXPECT_NE (globals().getMidiOutput ("Keys"), nullptr);
    EXPECT_EQ (storedPorts(), "<DISABLED_MIDI_PORTS/>");

    // A row that is not there calls nothing.
    outputs.returnKeyPressed (outputs.getItems().size());
    // One past the last row and -1, the value for no row, must both leave the stored record alone.
    outputs.returnKeyPressed (-1);
    EXPECT_EQ (storedPorts(), "<DISABLED_MIDI_PORTS/>");
}

TEST_F (OptionsMidiPorts, NamesAreComparedExactly)
{
    // A switched-off port "pads" is not the port "Pads".
    globals().excludeMidiDevice ("pads", true);
    EXPECT_TRUE (page->isDeviceSelected ("Pads", true));
    EXPECT_FALSE (page->isDeviceSelected ("pads", true));
    // Globals outlives this test, so the made-up port is taken off the disabled list again.
    globals().includeMidiDevice ("pads", true);
}

} // namespace
} // namespace vux
