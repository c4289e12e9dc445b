// The quick plug-in finder: filtering, the keys that move through the list, its layout, and
// inserting a plug-in with the gain control wired after it.
#include "app/AppSettings.h"
#include "support/ProgramServicesForTests.h"
#include "app/Globals.h"
#include "app/ModifierKeyState.h"
#include "document/RackSpaceGraph.h"
#include "plugins/HostedPluginSupport.h"
#include "plugins/PluginServices.h"
#include "plugins/QuickPluginSelector.h"
#include "ui/plugin/PluginWindowTestSupport.h"
#include "ui/common/ProgramServices.h"
#include "ui/commands/PluginCommands.h"

namespace vux
{
namespace
{
using Entry = QuickPluginSelector::Entry;

// Keeps the order of the list, so comparing the joined texts checks both which entries are shown
// and where they stand.
juce::StringArray shownTexts (const QuickPluginSelector& selector)
{
    juce::StringArray texts;

    for (const auto& entry : selector.getShownEntries())
        texts.add (entry.text);

    return texts;
}

struct QuickPluginFinder : test::PluginWindowFixture
{
    void SetUp() override
    {
        PluginWindowFixture::SetUp();
        // The texts put "rev" in different places: in a name, in the bracketed format part and in
        // mixed case. The tests here compare texts and rows, not the number beside each text.
        selector.setEntries (juce::Array<Entry> { Entry { "Reverb (VST3 Effect)", 0 }, Entry { "Piano (LV2 Instrument)", 1 },
                                                  Entry { "Delay (VST Reverb)", 2 }, Entry { "Gain and Balance - Internal", -100000 },
                                                  Entry { "REVerse (LV2 Effect)", 3 } });
    }

    /** Presses a key in the filter field as the keyboard would. */
    bool press (int keyCode, juce::ModifierKeys modifiers = {})
    {
        // There is no peer until the selector has been put on the desktop, so a test that presses
        // keys must call addToDesktop first or it gets false here.
        auto* peer = selector.getPeer();

        if (peer == nullptr)
            return false;

        // Other tests' windows share the X server and can take its focus; the window gets it
        // back, and with it the component that last had the keyboard.
        if (! peer->isFocused())
        {
            peer->grabFocus();
            // The result of the wait is not checked. If the focus never comes, the key is still
            // sent and the caller's expectation shows the failure.
            test::dispatchUntil ([peer] { return peer->isFocused(); }, 2000);
        }

        // The window may come back before the component that had the keyboard does.
        auto& field = selector.getFilterField();

        if (! field.hasKeyboardFocus (false))
        {
            field.grabKeyboardFocus();
            test::dispatchUntil ([&field] { return field.hasKeyboardFocus (false); }, 2000);
        }

        // The answer is whether some component used the key. The text character is 0, so this
        // serves arrows and Return but would not type a letter into the filter.
        return peer->handleKeyPress (juce::KeyPress (keyCode, modifiers, 0));
    }

    // Constructed together with the fixture object, so it exists before SetUp runs and fills it.
    QuickPluginSelector selector { AppSettings::getInstance() };
};

TEST_F (QuickPluginFinder, TypingFiltersInAnyCaseAndSelectsTheFirstMatch)
{
    struct Case { const char* filter; const char* shown; };

    // "rev" finds the Delay entry through its "(VST Reverb)" part, so the whole text is searched
    // and not just the name. Three spaces count as no filter and show the full list in its
    // original order.
    for (const auto& c : { Case { "rev", "Reverb (VST3 Effect)|Delay (VST Reverb)|REVerse (LV2 Effect)" },
                           Case { "lv2", "Piano (LV2 Instrument)|REVerse (LV2 Effect)" },
                           Case { "internal", "Gain and Balance - Internal" },
                           Case { "   ", "Reverb (VST3 Effect)|Piano (LV2 Instrument)|Delay (VST Reverb)|Gain and Balance - Internal|REVerse (LV2 Effect)" },
                           Case { "nothing like it", "" } })
    {
        selector.getFilterField().setText (c.filter, true);
        // The text field posts its change notice as a message, so the list is still the old one
        // until the pending messages have run.
        test::runPendingMessages();
        EXPECT_EQ (shownTexts (selector).joinIntoString ("|"), c.shown) << c.filter;
        // A filter that leaves entries selects row 0; one that leaves none must end with -1, the
        // list box's value for no selection.
        EXPECT_EQ (selector.getList().getSelectedRow(), selector.getShownEntries().isEmpty() ? -1 : 0) << c.filter;
    }
}

TEST_F (QuickPluginFinder, UpAndDownMoveTheSelectionWhileTheFilterKeepsTheFocus)
{
    selector.addToDesktop (0);
    selector.setVisible (true);
    selector.getFilterField().grabKeyboardFocus();
    ASSERT_TRUE (test::dispatchUntil ([&] { return selector.getFilterField().hasKeyboardFocus (false); }));

    // Filling the list may already have selected a row. Clearing it makes the first Down land on
    // row 0 instead of stepping on to row 1.
    selector.getList().deselectAllRows();
    EXPECT_TRUE (press (juce::KeyPress::downKey));
    EXPECT_EQ (selector.getList().getSelectedRow(), 0) << "Down with no selection selects the first row";
    EXPECT_TRUE (press (juce::KeyPress::downKey));
    EXPECT_EQ (selector.getList().getSelectedRow(), 1);
    EXPECT_TRUE (press (juce::KeyPress::upKey));
    EXPECT_EQ (selector.getList().getSelectedRow(), 0);
    // The return value is left unchecked here because the selector does not handle this press;
    // what the text field answers is its own matter.
    press (juce::KeyPress::upKey);
    EXPECT_EQ (selector.getList().getSelectedRow(), 0) << "Up on the first row is the text field's";

    // Nothing selected: inserting only gives the filter the focus back.
    int inserted = 0;
    // From here on the callback replaces the real insertion and counts, so the test needs no
    // plug-in and no rack.
    selector.insertEntry = [&inserted] (const Entry&, bool) { ++inserted; };
    selector.getFilterField().setText ("no such plug-in", true);
    test::runPendingMessages();
    selector.insertSelectedPlugin();
    EXPECT_EQ (inserted, 0);
    selector.getFilterField().setText ("piano", true);
    test::runPendingMessages();
    // "piano" leaves one entry, selected as row 0, so Return raises the count from 0 to 1. The
    // count is read after the pending messages, which also covers an insertion made from a
    // message.
    EXPECT_TRUE (press (juce::KeyPress::returnKey));
    test::runPendingMessages();
    EXPECT_EQ (inserted, 1);
}

TEST_F (QuickPluginFinder, ControlsSitWhereTheLayoutPutsThem)
{
    // Looks a control up by its component name. An unknown name gives an empty rectangle, so a
    // renamed control fails the comparison below instead of crashing.
    const auto bounds = [this] (const juce::String& name)
    {
        for (auto* child : selector.getChildren())
            if (child->getName() == name)
                return child->getBounds();

        return juce::Rectangle<int>();
    };

    EXPECT_EQ (selector.getBounds().getWidth(), 400);
    EXPECT_EQ (bounds ("teFilter"), juce::Rectangle<int> (0, 328, 400, 24));
    // The buttons share one row: Cancel ends at 172 + 96 = 268, 22 pixels before Insert, and
    // Insert ends at 386, 14 pixels short of the window's width of 400.
    EXPECT_EQ (bounds ("btnInsert"), juce::Rectangle<int> (290, 366, 96, 23));
    EXPECT_EQ (bounds ("btnCancel"), juce::Rectangle<int> (172, 366, 96, 23));
    EXPECT_EQ (bounds ("cbAddGainFader"), juce::Rectangle<int> (3, 364, 165, 24));
}

TEST_F (QuickPluginFinder, AnEffectGetsAGainControlWiredAfterIt)
{
    juce::LV2PluginFormat lv2;
    juce::OwnedArray<juce::PluginDescription> found;
    lv2.findAllTypesForFile (found, test::mdaDelay);
    ASSERT_FALSE (found.isEmpty()) << "mda-lv2 is installed by scripts/setup";

    auto& known = Globals::getInstance().getPluginServices().getKnownPluginList();
    // Has to happen before makeQuickPluginEntries is called, since the "MDA Delay" entry looked up
    // below is expected to come from the known list.
    known.addType (PluginDescription (*found[0]));
    const auto services = test::programServices();
    const auto entries = PluginCommands::makeQuickPluginEntries (services);
    const auto entry = std::find_if (entries.begin(), entries.end(), [] (const Entry& e) { return e.text.startsWith ("MDA Delay"); });
    // Must be an assertion that stops the test, because the iterator is dereferenced by both
    // insertions.
    ASSERT_NE (entry, entries.end());

    // Off, and no Shift: the effect alone.
    setModifierKeySource ([] { return juce::ModifierKeys(); });
    auto& graph = rackSpace()->getGraph();
    const auto before = graph.getNumNodes();
    PluginCommands::insertEntry (services, *entry, false);
    EXPECT_EQ (graph.getNumNodes(), before + 1);
    EXPECT_EQ (PluginWindow::getNumWindows(), 1) << "the inserted block's editor opens";

    // With the gain control.
    PluginCommands::insertEntry (services, *entry, true);
    // One node from the first insertion plus effect and gain control from this one makes before +
    // 3. The test stops here on a mismatch, since the next lines pick nodes by their position from
    // the end.
    ASSERT_EQ (graph.getNumNodes(), before + 3);
    // The effect is added to the graph before its gain control, so it is the last node but one.
    auto* effect = graph.getNode (graph.getNumNodes() - 2);
    auto* gain = graph.getNode (graph.getNumNodes() - 1);
    EXPECT_EQ (gain->getProcessor()->getName(), "Gain and Balance");

    for (int channel = 0; channel < 2; ++channel)
        EXPECT_NE (graph.getConnectionBetween (effect->nodeId, channel, gain->nodeId, channel), nullptr) << channel;

    // Two connections were just found on the inputs, so a total of two leaves none for the
    // outputs.
    EXPECT_TRUE (rackSpace()->getConnectionsOfNode (gain->nodeId).size() == 2) << "its outputs stay free";
    setModifierKeySource (nullptr);
}

TEST_F (QuickPluginFinder, ShiftAddsTheGainControlAndTheToggleIsRemembered)
{
    bool withGain = false;
    selector.insertEntry = [&withGain] (const Entry&, bool gain) { withGain = gain; };
    setModifierKeySource ([] { return juce::ModifierKeys (juce::ModifierKeys::shiftModifier); });
    // With no row selected the callback would not run and withGain would stay false, so this also
    // relies on setEntries having selected a row.
    selector.insertSelectedPlugin();
    EXPECT_TRUE (withGain);
    setModifierKeySource (nullptr);

    selector.getGainToggle().triggerClick();
    // triggerClick posts the click as a message; the setting is not written until that message has
    // been handled.
    test::runPendingMessages();
    EXPECT_TRUE (settings().getBoolValue ("autoAddGainInQP", false));
    // A second selector shares nothing with the first but the settings, so its toggle can be on
    // only if the state was stored and read back.
    QuickPluginSelector second (AppSettings::getInstance());
    EXPECT_TRUE (second.getGainToggle().getToggleState());
}

} // namespace
} // namespace vux
