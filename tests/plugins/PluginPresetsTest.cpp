// The plug-in window's header: preset files saved and loaded with real plug-ins, the files
// that must load (other letter case, another root) and those that must change nothing, the
// error box for a folder that cannot be written, the bypass button following the block,
// the presets menu and the narrow layout.
#include "app/Globals.h"
#include "app/NotificationNames.h"
#include "document/RackSpaceGraph.h"
#include "plugins/HostedPluginSupport.h"
#include "plugins/PluginPresetFile.h"
#include "support/ModalAnswers.h"
#include "ui/plugin/PluginWindowTestSupport.h"

namespace vux
{
namespace
{
struct PluginPresets : test::PluginWindowFixture
{
    // Takes a graph node to the header of its generic window. The header is part of the window, so
    // callers only borrow the reference.
    PluginWindowComponent& openHeader (AudioProcessorGraph::Node* node)
    {
        auto* window = PluginWindow::getWindowFor (node, PluginWindow::generic);
        EXPECT_NE (window, nullptr);
        return *window->getHeader();
    }

    // Lies in the user's documents folder and not in the fixture's temp folder, so proposed files
    // and their folders are made there.
    static juce::File presetsRoot()
    {
        return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getChildFile ("VXPluginPresets");
    }
};

TEST_F (PluginPresets, EachFormatProposesItsOwnFileInTheMakersFolder)
{
    const auto lv2 = test::addLv2Block (*rackSpace(), test::mdaDelay);
    ASSERT_NE (lv2, 0u) << "mda-lv2 is installed by scripts/setup";
    auto* lv2Node = rackSpace()->getGraph().getNodeForId (lv2);
    // The maker and name that form the folder come from the plug-in's own description, which only
    // a hosted plug-in instance has; hence the cast.
    const auto lv2Description = dynamic_cast<juce::AudioPluginInstance*> (lv2Node->getProcessor())->getPluginDescription();

    auto proposed = openHeader (lv2Node).getProposedPresetFile();
    EXPECT_EQ (proposed.getFileName(), "Preset.vxp_lv2");
    EXPECT_EQ (proposed.getParentDirectory(), presetsRoot().getChildFile (lv2Description.manufacturerName).getChildFile (lv2Description.name));
    // The folder is expected on disk as soon as a file has been proposed, before anything is
    // saved.
    EXPECT_TRUE (proposed.getParentDirectory().isDirectory());

    // A built-in processor has no plug-in format behind it and gets the "internal" extension.
    auto* gain = addBlock (std::make_unique<GainControlAudioProcessor> (GainControlAudioProcessor::stereo, Globals::getInstance().getActionBroadcaster()));
    EXPECT_EQ (openHeader (gain).getProposedPresetFile().getFileName(), "Preset.vxp_internal");

    juce::VST3PluginFormat vst3;
    const auto found = test::scanOne (vst3, test::getTestVst3Bundle().getFullPathName());
    ASSERT_TRUE (found.has_value());
    const auto vst3Id = rackSpace()->addPluginFromDescription (&*found, 0);
    ASSERT_NE (vst3Id, RackSpace::invalidNodeId);
    proposed = openHeader (rackSpace()->getGraph().getNodeForId (vst3Id)).getProposedPresetFile();
    EXPECT_EQ (proposed.getFileName(), "Preset.vxp_vst3");
    EXPECT_EQ (proposed.getParentDirectory(), presetsRoot().getChildFile ("Vuxstage Tests").getChildFile (found->name));
}

TEST_F (PluginPresets, APluginNameThatClimbsStaysInsideThePresetsFolder)
{
    // The names climb by two levels, by one, and by going down first and then up past the start.
    // Each must still give a path below the presets root, and the file name must not be affected.
    for (const auto* name : { "../../escape", "..", "a/../../b" })
    {
        auto* node = addTestBlock (name, 2);
        const auto proposed = openHeader (node).getProposedPresetFile();
        EXPECT_TRUE (proposed.isAChildOf (presetsRoot())) << proposed.getFullPathName();
        EXPECT_EQ (proposed.getFileName(), "Preset.vxp_test");
    }
}

TEST_F (PluginPresets, ASavedPresetRestoresThePluginsState)
{
    const auto id = test::addLv2Block (*rackSpace(), test::mdaDelay);
    ASSERT_NE (id, 0u);
    auto* node = rackSpace()->getGraph().getNodeForId (id);
    auto& header = openHeader (node);
    auto* parameter = node->getProcessor()->getParameters()[0];
    // A hosted LV2 plug-in takes new port values with its next blocks.
    parameter->setValueNotifyingHost (0.25f);
    test::runPendingMessages();

    const auto file = header.getProposedPresetFile();
    ASSERT_TRUE (header.savePreset (file));
    // Parsing gives null for malformed XML, so the file is first proven well formed and then
    // checked for its root and its single state element.
    const auto xml = juce::XmlDocument::parse (file);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "VXP_PRESET");
    EXPECT_EQ (xml->getNumChildElements(), 1);
    EXPECT_NE (xml->getChildByName ("PROCESSORSTATE"), nullptr);
    EXPECT_TRUE (file.loadFileAsString().startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")) << file.loadFileAsString().substring (0, 80);

    parameter->setValueNotifyingHost (0.75f);
    test::runPendingMessages();
    ASSERT_TRUE (header.loadPreset (file));
    // The restored value does not have to be there when loadPreset returns. The test dispatches
    // messages for up to ten seconds until it is within 0.01 of 0.25.
    EXPECT_TRUE (test::dispatchUntil ([parameter] { return std::abs (parameter->getValue() - 0.25f) < 0.01f; }, 10000))
        << parameter->getValue();
}

TEST_F (PluginPresets, OtherLetterCaseAndOtherRootsLoadAndBadFilesChangeNothing)
{
    auto* node = addTestBlock ("SynthX", 2);
    auto& header = openHeader (node);
    auto* parameter = node->getProcessor()->getParameters()[1];

    // The test block's state is its parameter values as raw floats. The parameter watched is index
    // 1, so a successful load turns it into 0.125.
    const float stored[] = { 0.5f, 0.125f };
    const juce::MemoryBlock state (stored, sizeof (stored));
    // The library's text form is the byte count, a dot and then the encoded characters, so these 8
    // bytes begin with "8.". The last two bad cases break exactly that: one claims 99999999 bytes
    // in front of three characters, the other has no count and no dot.
    const auto encoded = state.toBase64Encoding();

    struct Case { const char* what; juce::String text; bool loads; };
    const Case cases[] = {
        { "lower-case child", "<VXP_PRESET><processorstate>" + encoded + "</processorstate></VXP_PRESET>", true },
        { "another root", "<SOMETHING><PROCESSORSTATE>" + encoded + "</PROCESSORSTATE></SOMETHING>", true },
        { "not XML", "this is no preset", false },
        { "no state", "<VXP_PRESET><OTHER/></VXP_PRESET>", false },
        { "count beyond the text", "<VXP_PRESET><PROCESSORSTATE>99999999.abc</PROCESSORSTATE></VXP_PRESET>", false },
        { "no count", "<VXP_PRESET><PROCESSORSTATE>abcdef</PROCESSORSTATE></VXP_PRESET>", false },
    };

    for (const auto& c : cases)
    {
        // Set anew for each case, because an earlier successful load leaves 0.125 behind. After a
        // refused file the value must still be 0.9, which shows that nothing was applied in part.
        parameter->setValueNotifyingHost (0.9f);
        const auto file = folder.getFile().getChildFile ("case.vxp_test");
        file.replaceWithText (c.text);
        EXPECT_EQ (header.loadPreset (file), c.loads) << c.what;
        EXPECT_NEAR (parameter->getValue(), c.loads ? 0.125f : 0.9f, 1.0e-6f) << c.what;
    }
}

TEST_F (PluginPresets, AFileThatCannotBeWrittenIsReported)
{
    auto* node = addTestBlock ("SynthX", 2);
    auto& header = openHeader (node);
    const auto locked = folder.getFile().getChildFile ("locked");
    ASSERT_TRUE (locked.createDirectory());
    ASSERT_TRUE (locked.setReadOnly (true));
    // Whoever may write anywhere (root) cannot show the fault with permissions: a path under a
    // file stands in then.
    auto target = locked.getChildFile ("Preset.vxp_test");

    // A trial write finds out whether the permissions hold. If it succeeds, the target moves below
    // a plain file, where no user can create anything because the parent is not a folder.
    if (target.replaceWithText ("probe"))
    {
        target.deleteFile();
        const auto plainFile = folder.getFile().getChildFile ("plain");
        plainFile.replaceWithText ("x");
        target = plainFile.getChildFile ("Preset.vxp_test");
    }

    test::ModalAnswers answers;
    // The answer is queued before saving, since the error box comes up during savePreset and has
    // to be closed for the test to go on. One answer used means that one box was shown.
    answers.then ([] (juce::Component& box) { test::ModalAnswers::clickButton (box, "OK"); });
    EXPECT_FALSE (header.savePreset (target));
    EXPECT_EQ (answers.getNumAnswered(), 1);
    EXPECT_FALSE (target.exists());
    locked.setReadOnly (false);
}

TEST_F (PluginPresets, TheBypassButtonFollowsTheBlockAndBypassesIt)
{
    auto* node = addBlock (std::make_unique<GainControlAudioProcessor> (GainControlAudioProcessor::stereo, Globals::getInstance().getActionBroadcaster()));
    auto& header = openHeader (node);
    auto& button = header.getBypassButton();
    EXPECT_FALSE (button.getToggleState());

    // Bypassed elsewhere (the wiring view calls the same engine call).
    rackSpace()->setNodeBypassed (node->nodeId, true);
    // The button learns of the change through messages, so its state is waited for and not read
    // straight after the call.
    ASSERT_TRUE (test::dispatchUntil ([&] { return button.getToggleState(); }));
    EXPECT_EQ (button.findColour (juce::TextButton::buttonOnColourId), juce::Colour (0xffff4444));

    // The header's own button does it through the rackspace.
    button.triggerClick();
    ASSERT_TRUE (test::dispatchUntil ([&] { return ! node->getProcessor()->isSuspended(); }));
    // The processor changes first and the button follows by message, so pending messages run
    // before its state is read.
    test::runPendingMessages();
    EXPECT_FALSE (button.getToggleState());
}

TEST_F (PluginPresets, TheMenuListsProgramsAndSwitchesTheRandomButtonOn)
{
    auto* node = addTestBlock ("SynthX", 2, { "Warm", "Cold" });
    auto& header = openHeader (node);
    auto menu = header.createPresetsMenu();
    juce::StringArray texts;

    // Section headers are put in brackets and separators have no text, so a separator appears as
    // two bars in a row: "Save...||Import" is an item, a separator and an item.
    for (juce::PopupMenu::MenuItemIterator items (menu); items.next();)
        texts.add (items.getItem().isSectionHeader ? "[" + items.getItem().text + "]" : items.getItem().text);

    EXPECT_EQ (texts.joinIntoString ("|"),
               "[Plugin Presets]||Load...|Save...||Import FXP/FXB File...|Enable Random Parameter Generator||[Built-In Presets]|Warm|Cold||Cancel");

    EXPECT_FALSE (header.getRandomButton().isVisible());
    // The handler is given the item's id directly, so no menu has to be shown.
    header.handlePresetsMenuResult (PluginWindowComponent::enableRandomItem);
    EXPECT_TRUE (header.getRandomButton().isVisible());

    // A cancelled chooser changes nothing.
    header.chooseFile = [] (const juce::String&, const juce::File&, const juce::String& patterns, bool) { EXPECT_EQ (patterns, "*.vxp_test"); return juce::File(); };
    header.handlePresetsMenuResult (PluginWindowComponent::saveItem);
    EXPECT_FALSE (header.getProposedPresetFile().exists());
}

TEST_F (PluginPresets, NarrowHeadersUseSmallButtons)
{
    auto* node = addTestBlock ("SynthX", 2);
    auto& header = openHeader (node);

    struct Case { int width; int button; };

    // The small size applies up to and including a width of 300; one pixel more gives the 24-pixel
    // buttons.
    for (const auto& c : { Case { 300, 18 }, Case { 301, 24 }, Case { 600, 24 } })
    {
        // The content is resized and not the header, which has to take over the new width by
        // itself.
        header.getContent()->setSize (c.width, 200);
        EXPECT_EQ (header.getWidth(), c.width);
        EXPECT_EQ (header.getPresetsButton().getWidth(), c.button) << c.width;
        EXPECT_EQ (header.getRandomButton().getRight(), header.getPresetsButton().getX()) << c.width;
        EXPECT_EQ (header.getTopPanel().getBounds(), juce::Rectangle<int> (0, 0, c.width, 48));
    }

    header.getContent()->setSize (300, 200);
    // In the narrow layout the button sits near the middle, at x = 150 - 31 = 119. In the wide one
    // it is placed from the right edge: 500 - 96 = 404, which leaves 16 pixels beside its 80.
    EXPECT_EQ (header.getBypassButton().getBounds(), juce::Rectangle<int> (300 / 2 - 31, 22, 80, 18));
    header.getContent()->setSize (500, 200);
    EXPECT_EQ (header.getBypassButton().getBounds(), juce::Rectangle<int> (500 - 96, 12, 80, 24));
}

} // namespace
} // namespace vux
