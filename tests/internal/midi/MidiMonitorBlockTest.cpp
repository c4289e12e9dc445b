// The MIDI Monitor block: messages pass unchanged, and an open editor shows them in the
// monitor panel, long system exclusive messages whole; a closed editor records nothing.
#include "MidiBlockTestSupport.h"

#include "internal/midi/MIDIMonitorProcessor.h"
#include "ui/blocks/MIDIMonitorProcessorEditor.h"
#include "support/MessageLoop.h"
#include "ui/tools/MIDIMonitorPanel.h"

namespace vux
{
namespace
{
// The caller owns the editor. JUCE hands back the existing editor while one is open, so the
// previous one must be destroyed before this is called again. A result of another type gives null.
std::unique_ptr<MIDIMonitorProcessorEditor> openEditor (MIDIMonitorProcessor& block)
{
    return std::unique_ptr<MIDIMonitorProcessorEditor> (dynamic_cast<MIDIMonitorProcessorEditor*> (block.createEditorIfNeeded()));
}

TEST (MidiMonitorBlock, ShowsOnlyWhileItsEditorIsOpen)
{
    MIDIMonitorProcessor block;
    block.prepareToPlay (48000.0, 256);

    EXPECT_EQ (test::processThrough (block, { test::noteOn (1, 60, 100) }), "90 3C 64") << "passed on unchanged";

    auto editor = openEditor (block);
    ASSERT_NE (editor, nullptr);
    auto& list = editor->getPanel().getList();
    EXPECT_TRUE (list.hideSource);
    // Fetches pending messages by hand, so the checks do not depend on when the editor's timer
    // runs.
    editor->takeMessages();
    EXPECT_EQ (list.getNumEntries(), 0) << "what came before the editor opened is not shown";

    // 298 data bytes plus the start and end bytes make the 300 checked below; each stays below
    // 0x80 as the format requires.
    juce::HeapBlock<juce::uint8> data (298);

    for (int i = 0; i < 298; ++i)
        data[i] = (juce::uint8) (i % 0x80);

    const auto sysex = juce::MidiMessage::createSysExMessage (data.get(), 298);
    ASSERT_EQ (sysex.getRawDataSize(), 300);

    EXPECT_EQ (test::processThrough (block, { test::controller (2, 7, 3), sysex }), "B1 07 03, " + test::hexOf (sysex));
    editor->takeMessages();
    ASSERT_EQ (list.getNumEntries(), 2);
    EXPECT_EQ (list.getEntry (0).source, "MIDI Monitor");
    EXPECT_EQ (test::hexOf (list.getEntry (1).message), test::hexOf (sysex)) << "shown whole";
    // Times are shown relative to the first message, which therefore reads 0.
    EXPECT_EQ (list.getTimeText (0), "0");

    // Suspended only for this one block, so the count of 2 afterwards can be blamed on the bypass
    // alone.
    block.suspendProcessing (true);
    test::processThrough (block, { test::noteOn (1, 61, 100) });
    block.suspendProcessing (false);
    editor->takeMessages();
    EXPECT_EQ (list.getNumEntries(), 2) << "a bypassed block shows nothing";

    // The editor has to go before another is opened; destroying it also clears the processor's
    // active editor.
    editor.reset();
    EXPECT_EQ (block.getActiveEditor(), nullptr);
    test::processThrough (block, { test::noteOn (1, 62, 100) });

    auto reopened = openEditor (block);
    reopened->takeMessages();
    EXPECT_EQ (reopened->getPanel().getList().getNumEntries(), 0) << "a closed editor recorded nothing";
    test::processThrough (block, { test::noteOn (1, 63, 100) });
    // takeMessages is not called this time. The message loop has to run so that the timer can do
    // the fetching.
    ASSERT_TRUE (test::dispatchUntil ([&] { return reopened->getPanel().getList().getNumEntries() == 1; }))
        << "the editor's timer takes new messages";
}

// The list drops its older half when it overflows; long messages kept must stay whole, and
// those dropped or moved must leave no bytes behind (the sanitized build fails on a leak).
TEST (MidiMonitorBlock, AnOverflowingListKeepsTheNewestLongMessagesWhole)
{
    MIDIMonitorProcessor block;
    block.prepareToPlay (48000.0, 256);
    auto editor = openEditor (block);
    auto& list = editor->getPanel().getList();

    // Writes n as two 7-bit bytes, since data bytes may not reach 0x80: 1000 becomes 07 68 hex, as
    // 7 * 128 + 104 = 1000. The other 38 bytes stay zero.
    const auto numbered = [] (int n)
    {
        juce::uint8 data[40] = { (juce::uint8) (n >> 7), (juce::uint8) (n & 0x7f) };
        return juce::MidiMessage::createSysExMessage (data, (int) sizeof (data));
    };

    // Each message is fetched before the next is sent, so the list grows one entry at a time up to
    // the overflow.
    for (int n = 0; n < 1001; ++n)
    {
        test::processThrough (block, { numbered (n) });
        editor->takeMessages();
    }

    // The 1001st entry makes the list drop the oldest 500, which leaves the numbers 500 to 1000.
    ASSERT_EQ (list.getNumEntries(), 501);
    EXPECT_EQ (test::hexOf (list.getEntry (0).message), test::hexOf (numbered (500)));
    EXPECT_EQ (test::hexOf (list.getEntry (500).message), test::hexOf (numbered (1000)));
}

TEST (MidiMonitorBlock, TheEditorNeverGetsSmallerThanThePanel)
{
    MIDIMonitorProcessor block;
    auto editor = openEditor (block);
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 600, 400));

    // The smaller size must go through setBoundsConstrained, because a plain setBounds does not
    // consult the constrainer that holds the minimum.
    editor->setBoundsConstrained ({ 0, 0, 200, 150 });
    EXPECT_EQ (editor->getWidth(), 600);
    EXPECT_EQ (editor->getHeight(), 400);

    editor->setBoundsConstrained ({ 0, 0, 900, 700 });
    // Above the minimum the size is accepted and the panel fills the whole editor.
    EXPECT_EQ (editor->getPanel().getBounds(), juce::Rectangle<int> (0, 0, 900, 700));
}

TEST (MidiMonitorBlock, HasNoStateAndOneProgram)
{
    MIDIMonitorProcessor block;
    juce::MemoryBlock saved;
    block.getStateInformation (saved);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()), "<PLUGINSTATE/>");

    // Eight bytes that are no saved state: the block has to accept them without failing.
    block.setStateInformation ("anything", 8);
    EXPECT_EQ (block.getNumPrograms(), 1);
    EXPECT_EQ (block.getProgramName (0), "Main");
    EXPECT_TRUE (block.registerOSCCallbacks ("monitor"));

    juce::PluginDescription description;
    block.fillInPluginDescription (description);
    EXPECT_EQ (description.name, "MIDI Monitor");
    EXPECT_EQ (description.descriptiveName, "Midi Monitor");
    // The identifier text and the unique id are two different numbers, so neither can be derived
    // from the other.
    EXPECT_EQ (description.fileOrIdentifier, "424262");
    EXPECT_EQ (description.uniqueId, 424252);
}

TEST (MidiMonitorPanel, KeepsTheNewest501WhenTheThousandAndFirstArrives)
{
    MIDIMonitorPanel panel;
    auto& list = panel.getList();

    // All 1001 messages are queued before a single fetch, unlike the block test above, so the
    // overflow happens inside one call.
    for (int i = 0; i < 1001; ++i)
        panel.addMessage ("Keys", juce::MidiMessage::controllerEvent (1, 1, i % 128).withTimeStamp (1.0 + i * 0.25));

    panel.takePendingMessages();
    ASSERT_EQ (list.getNumEntries(), 501);
    // Values repeat every 128, so entry 500 carries 116 and entry 1000 carries 104.
    EXPECT_EQ (list.getEntry (0).message.getControllerValue(), 500 % 128);
    EXPECT_EQ (list.getEntry (500).message.getControllerValue(), 1000 % 128);
    // Entry 500 is stamped 1.0 + 500 * 0.25 = 126 seconds. The text still counts from the very
    // first message at 1.0, although that one was dropped: 125 seconds, shown as 125000
    // milliseconds.
    EXPECT_EQ (list.getTimeText (0), "125000");

    panel.clear();
    EXPECT_EQ (list.getNumEntries(), 0);
    EXPECT_EQ (list.getEntry (3).source, "") << "a row past the end reads as empty";
}

} // namespace
} // namespace vux
