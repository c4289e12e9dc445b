// The texts a Linux user reads that name keys, sizes or MIDI ports, taken from the real
// components on the show's rackspace: keys read as the menus name them (Ctrl, Alt), sizes in
// MB and GB, and a list of ports with nothing in it says so.
#include "widgets/WidgetTestFixture.h"
#include "support/ProgramServicesForTests.h"
#include "app/AppSettings.h"
#include "app/Globals.h"

#include "app/PlatformText.h"
#include "internal/midi/MIDIMessageSender.h"
#include "platform/MidiDevices.h"
#include "ui/wiring/DiagramView.h"
#include "ui/wiring/GraphEditorPanel.h"
#include "ui/tools/MIDIMonitorPanel.h"
#include "ui/options/OptionsAdvanced.h"
#include "ui/options/OptionsMidiPortManager.h"
#include "ui/options/OptionsRecording.h"
#include "ui/script/ScriptView.h"
#include "ui/tools/MIDIMonitorWindow.h"

namespace vux
{
namespace
{
// Puts a wiring view on the show's current rackspace, so that the texts come from the components a
// user sees.
struct PlatformTexts : test::WidgetTest
{
    PlatformTexts()
    {
        // The view needs a rackspace to show: when none is current yet, the first one is made so.
        if (manager.getCurrentRackSpace (false) == nullptr)
            manager.switchToRackSpace (0, -1, true);

        view.getPanel().setRackSpace (manager.getCurrentRackSpace (false));
    }

    /** The texts of a block's "Change MIDI ... Device" submenu. */
    juce::StringArray deviceMenu (juce::uint32 nodeId, const juce::String& title)
    {
        juce::StringArray texts;
        // A block added after the panel got its rackspace has no component until this update, and
        // the menu is made by the component.
        view.getPanel().updateComponents();
        const auto menu = view.getPanel().getComponentForNode (nodeId)->createMenu();

        // Only an item with both this title and a submenu counts, so the result is empty when the
        // block offers no such menu. Entries that cannot be chosen are marked, which tells the
        // note about missing devices from a real port.
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (auto& item = it.getItem(); item.text == title && item.subMenu != nullptr)
                for (juce::PopupMenu::MenuItemIterator sub (*item.subMenu); sub.next();)
                    texts.add (sub.getItem().text + (sub.getItem().isEnabled ? "" : " (disabled)"));

        return texts;
    }

    DiagramView view { test::programServices() };
};

TEST_F (PlatformTexts, KeysSizesAndEmptyPortListsReadAsOnLinux)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "the MIDI monitor window needs an X display (scripts/test starts Xvfb)";

    auto& rack = *manager.getCurrentRackSpace (false);
    // The output device submenu is read from this block, so its node id is kept.
    const auto midiOut = rack.addNode (std::make_unique<MIDIMessageSender> ("Nowhere", Globals::getInstance()))->nodeId;

    // A machine with MIDI hardware has ports to list; CI has none, where the notes must show.
    const auto noInputs = Globals::getInstance().getMidiInputNames().isEmpty();
    const auto noOutputs = Globals::getInstance().getMidiOutputNames().isEmpty();

    rack.setMidiNodeDevice (rack.getMidiInNodeId(), "OMNI");
    bool warning = false;

    ScriptView script (&rack);
    OptionsMidiPortManager ports (test::programServices());
    MIDIMonitorWindow monitor (Globals::getInstance(), AppSettings::getInstance());
    // Shown before the rows are built, as they read the text of its list.
    monitor.setVisible (true);

    struct Row { const char* where; juce::String text, expected; };
    // The texts are read while this table is built, so ports added further down do not alter them.
    // Recording space: 24 channels of 3 bytes at 96000 Hz make 6,912,000 bytes a second, which is
    // 414.72 MB a minute and 24.88 GB an hour in decimal units, rounded to one digit. Free space
    // is cut instead: one byte short of 13 GB reads as 12 GB. JUCE's commandModifier is the Ctrl
    // key on Linux, hence "Ctrl+Alt+S".
    const Row rows[] {
        { "wiring view hint", view.getPanel().getInstructionsLabel().getText(),
          "Right click or press Ctrl+P to insert a new plugin." },
        { "code helper button", script.getButton ("btnShowCodeHelper").getTooltip(), "Code helper. (Ctrl+Shift+Space)" },
        { "graphics engine warning", OptionsAdvanced::makeRenderingEngineWarning().fromFirstOccurrenceOf ("while ", true, false)
                                                                                   .upToFirstOccurrenceOf (" down", true, false),
          "while holding the Ctrl key down" },
        { "keys in general", PlatformText::describeKeyPress (juce::KeyPress ('S', juce::ModifierKeys::commandModifier
                                                                                   | juce::ModifierKeys::altModifier, 0)),
          "Ctrl+Alt+S" },
        { "recording space", OptionsRecording::describeSpaceRequired (24, 24, 96000.0, 30, warning),
          "Space required: 414.7 MB/min, 24.9 GB/hr" },
        { "recording, nothing chosen", OptionsRecording::describeSpaceRequired (0, 16, 48000.0, 0, warning),
          "0 MB (no channels selected)" },
        { "free space", PlatformText::describeWholeGigabytes (12'999'999'999) + " available.", "12 GB available." },
        { "MIDI Ports page, inputs", ports.getInputList().getNoItemsMessage(), "No MIDI input devices found" },
        { "MIDI Ports page, outputs", ports.getOutputList().getNoItemsMessage(), "No MIDI output devices found" },
        { "MIDI Monitor", monitor.getPanel().getList().getEmptyText(), noInputs ? "No MIDI input devices found" : "" },
        { "Change MIDI Input Device", deviceMenu (rack.getMidiInNodeId(), "Change MIDI Input Device").joinIntoString (", "),
          noInputs ? "No MIDI input devices found (disabled)" : deviceMenu (rack.getMidiInNodeId(), "Change MIDI Input Device")[0] },
        { "Change MIDI Output Device", deviceMenu (midiOut, "Change MIDI Output Device").joinIntoString (", "),
          noOutputs ? "No MIDI output devices found (disabled)" : deviceMenu (midiOut, "Change MIDI Output Device")[0] },
    };

    // Each row is checked twice: for its exact text, and for names of keys and units that do not
    // belong on Linux. The row's first field says in a failure which text was wrong.
    for (const auto& row : rows)
    {
        EXPECT_EQ (row.text, row.expected) << row.where;

        // The search minds upper and lower case, so "Mb" is refused while "MB" passes, and "CMD"
        // and "Cmd" each need an entry. The escaped entries are UTF-8 bytes: without
        // CharPointer_UTF8, juce::String would take them for plain ASCII.
        for (const auto* foreign : { "CMD", "Cmd", "\xe2\x8c\x98", "Option", "\xe2\x8c\xa5", "Mb", "Gb" })
            EXPECT_FALSE (row.text.contains (juce::CharPointer_UTF8 (foreign))) << row.where << " names " << foreign;
    }

    // Listed ports take the place of the note.
    if (noInputs)
    {
        // Done only on a machine without inputs, where "Keys" is then the whole list and can be
        // compared exactly.
        Globals::getInstance().getMidiDevices().addVirtualInput ("Keys");
        // The names in Globals are a list of their own: the new port is handed over here before
        // the menu is read again.
        Globals::getInstance().updateMidiInputNames (Globals::getInstance().getMidiDevices().getInputNames());
        // No "(disabled)" after the name: the port can be chosen, and the note is gone.
        EXPECT_EQ (deviceMenu (rack.getMidiInNodeId(), "Change MIDI Input Device"), juce::StringArray ("Keys"));
        // Hidden and shown again, so that the window opens with the new port in place before its
        // empty text is read.
        monitor.setVisible (false);
        monitor.setVisible (true);
        EXPECT_EQ (monitor.getPanel().getList().getEmptyText(), "");
    }
}

} // namespace
} // namespace vux
