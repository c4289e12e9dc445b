// Wiring-view blocks, pins and cables, and rack units, painted by their views for real rackspaces:
// the views describe what they show and the theme draws it.
#include "ThemeFixture.h"
#include "support/ProgramServicesForTests.h"
#include "osc/OSCServer.h"

#include "app/Globals.h"
#include "document/RackSpaceManager.h"
#include "document/RackSpace.h"
#include "document/RackSpaceGraph.h"
#include "internal/audio/ChameleonAudioProcessor.h"
#include "internal/audio/GainControlAudioProcessor.h"
#include "ui/wiring/GraphEditorPanel.h"
#include "ui/panel/RackUnit.h"

namespace vux
{
namespace
{
using test::Canvas;
using test::coloursMatch;
using test::theme;

// Sets up a real rackspace and the wiring panel that shows it, so that each test can add a block,
// draw it into an image and probe single pixels. The panel holds only a raw pointer to the
// rackspace, and the channel counts are global, so construction and destruction follow a fixed
// order.
struct BlockDrawing : ::testing::Test
{
    BlockDrawing()
    {
        // The channel counts live in the global object and are set before the rackspace is built.
        // The destructor puts them back to 0, so they do not carry over into later tests.
        Globals::getInstance().setVirtualChannels (2, 2, false);
        rackSpace = std::make_unique<RackSpace> ("Keys", Globals::getInstance(), OSCServer::getInstance());
        panel = std::make_unique<GraphEditorPanel> (test::programServices());
        panel->setLookAndFeel (&theme());
        panel->setRackSpace (rackSpace.get());
    }

    ~BlockDrawing() override
    {
        // The panel goes first because it was given a bare pointer to the rackspace. Resetting
        // both by hand also ends them before the global channel counts change.
        panel.reset();
        rackSpace.reset();
        Globals::getInstance().setVirtualChannels (0, 0, false);
    }

    // The processor is built from a plugin description alone, so no plugin has to be installed.
    // The graph takes ownership and the test keeps only the node id.
    juce::uint32 addPlaceholder()
    {
        PluginDescription description;
        description.name = "Missing Delay";
        description.category = "Delay";
        description.pluginFormatName = "VST3";
        description.numOutputChannels = 2;
        return rackSpace->addNode (std::make_unique<ChameleonAudioProcessor> (description.name, description, false))->nodeId;
    }

    juce::uint32 addGain()
    {
        return rackSpace->addNode (std::make_unique<GainControlAudioProcessor> (GainControlAudioProcessor::stereo, Globals::getInstance().getActionBroadcaster()))->nodeId;
    }

    // Paints one block as it looks now. A new component is made for every call, so a state changed
    // between two calls shows up in the second image.
    juce::Image draw (juce::uint32 nodeId)
    {
        GraphEditorPanel::PluginComponent block (*panel, nodeId);
        // As a child of the panel the block inherits the theme that the constructor set there.
        panel->addAndMakeVisible (block);
        Canvas canvas (block.getWidth(), block.getHeight());
        // Calling paint directly draws neither child components nor a component-wide alpha, so
        // what the tests measure is what the block itself paints.
        block.paint (canvas.g);
        panel->removeChildComponent (&block);
        return canvas.image;
    }

    /** Whether the red bypass band (ff0000 at half alpha over the picture) lies at a row. */
    static bool hasBand (const juce::Image& image, int y)
    {
        // Half of full red adds about 127 to half of the picture's own red. Over a grey of 100
        // that gives roughly 177, 50, 50, which passes all three limits.
        const auto c = image.getPixelAt (6, y);
        return c.getRed() > 150 && c.getGreen() < 120 && c.getBlue() < 120;
    }

    // As the first member, the manager is created before the constructor body builds the
    // rackspace.
    RackSpaceManager& manager = RackSpaceManager::createInstance();
    std::unique_ptr<RackSpace> rackSpace;
    std::unique_ptr<GraphEditorPanel> panel;
};

TEST_F (BlockDrawing, PlaceholdersAreFaintAndTheirIconIsTheirCategorys)
{
    const auto placeholder = addPlaceholder();
    const auto gain = addGain();
    GraphEditorPanel::PluginComponent block (*panel, placeholder);
    EXPECT_EQ (block.getWidth(), 150);
    EXPECT_TRUE (block.isPlaceholder);

    // The same pixel is read from both blocks. With solid at 255 the integer division gives 63, so
    // an alpha from 55 to 71 passes.
    const auto faint = draw (placeholder).getPixelAt (20, 45);
    const auto solid = draw (gain).getPixelAt (20, 45);
    EXPECT_NEAR (faint.getAlpha(), solid.getAlpha() / 4, 8) << "about a quarter opacity";
    EXPECT_EQ (solid.getAlpha(), 255);
}

TEST_F (BlockDrawing, BypassBandOnlyForBlocksThatCanBeBypassed)
{
    const auto gain = addGain();
    EXPECT_FALSE (hasBand (draw (gain), 30));

    rackSpace->setNodeBypassed (gain, true);
    EXPECT_TRUE (hasBand (draw (gain), 30));

    for (const auto own : { rackSpace->getAudioInputNodeId(), rackSpace->getAudioOutputNodeId() })
    {
        // Suspending the processor directly bypasses setNodeBypassed, so this checks that the
        // panel answers by node and not just by the processor's state.
        rackSpace->getGraph().getNodeForId (own)->getProcessor()->suspendProcessing (true);
        EXPECT_FALSE (panel->isNodeBypassed (own));
        EXPECT_FALSE (hasBand (draw (own), 30)) << "the rackspace's own input and output never show it";
        // Undone at once so that the second node is checked with the first one running again.
        rackSpace->getGraph().getNodeForId (own)->getProcessor()->suspendProcessing (false);
    }
}

TEST_F (BlockDrawing, MutedGainBlocksShowTheMuteBadge)
{
    const auto gain = addGain();
    // The block is 150 wide, so this reads the pixel at x 116, close to the top edge.
    const auto badgeAt = [] (const juce::Image& image) { return image.getPixelAt (150 - 34, 4); };
    EXPECT_FALSE (coloursMatch (badgeAt (draw (gain)), juce::Colour (0xffff0000), 70));

    auto* processor = dynamic_cast<GainControlAudioProcessor*> (rackSpace->getGraph().getNodeForId (gain)->getProcessor());
    // Parameter values are normalised, so 1.0 is the upper end of the range. The next draw builds
    // a new block, which picks up the muted state.
    processor->getParameters()[4]->setValueNotifyingHost (1.0f);
    const auto muted = draw (gain);
    EXPECT_GT (badgeAt (muted).getRed(), 180);
    EXPECT_LT (badgeAt (muted).getGreen(), 90);
}

TEST (PinsAndCables, MidiIsDrawnInTheMidiColourAndVirtualPinsInSkyBlue)
{
    // Each entry is a channel, whether the pin is virtual, and the expected colour. 0x1000 is the
    // channel index JUCE's processor graph uses for MIDI.
    const std::tuple<int, bool, juce::uint32> pins[] = {
        { 0, false, 0xff4682b4 }, { 0x1000, false, 0xffc1521d }, { 1, true, 0xff87cefa }
    };

    GraphEditorPanel panel { test::programServices() };

    for (const auto& [channel, isVirtual, colour] : pins)
    {
        GraphEditorPanel::PinComponent output (panel, 1, channel, false, isVirtual);
        output.setSize (13, 13);
        output.setLookAndFeel (&theme());
        Canvas canvas (13, 13);
        output.paint (canvas.g);
        output.setLookAndFeel (nullptr);
        // In a pin 13 pixels high, row 3 lies in the painted half and row 10 in the half that has
        // to stay transparent.
        EXPECT_TRUE (coloursMatch (canvas.at (6, 3), juce::Colour (colour), 4)) << channel;
        EXPECT_EQ (canvas.at (6, 10).getAlpha(), 0) << "an output pin is the upper half disc";
    }

    // A MIDI cable with both ends loose, laid from (4, 14) to (104, 14) of the panel.
    GraphEditorPanel::ConnectorComponent cable (panel);
    cable.setLookAndFeel (&theme());
    cable.setInput (0, 0x1000);
    cable.moveLooseEnd ({ 4.0f, 14.0f });
    // Each move takes only one end. Changing the node id between the two moves makes the second
    // one take the other end and leave the first at (4, 14).
    cable.setInput (99, 0x1000);
    cable.moveLooseEnd ({ 104.0f, 14.0f });
    // The bounds reach 4 pixels beyond the line on every side: 4 - 4 = 0, 104 + 4 = 108, and 14 -
    // 4 = 10 with a height of 8.
    EXPECT_EQ (cable.getBounds(), juce::Rectangle<int> (0, 10, 108, 8));

    Canvas canvas (108, 8);
    cable.paint (canvas.g);
    EXPECT_TRUE (coloursMatch (canvas.at (50, 4), juce::Colour (0xffc1521d), 4));
    EXPECT_TRUE (cable.hitTest (50, 7)) << "the hit area is wider than the line";
    // The point lies on the line itself, which starts at local x 4, but only 1 pixel from that
    // end, so the cable lets it through.
    EXPECT_FALSE (cable.hitTest (5, 4)) << "a press near an end reaches the pin below";
}

TEST (RackUnits, FrameTextureOutlineAndTheGlobalLabel)
{
    RackUnit unit (11, 0);
    unit.setLookAndFeel (&theme());
    unit.setSize (600, 180);

    Canvas plain (600, 180);
    unit.paint (plain.g);
    EXPECT_TRUE (coloursMatch (plain.at (300, 10), juce::Colour (0xfff5f5f5), 30)) << "outline inside the margins";
    EXPECT_EQ (plain.at (5, 90).getAlpha(), 255) << "the frame covers the unit";

    unit.isDragOver = true;
    Canvas dragged (600, 180);
    unit.paint (dragged.g);
    EXPECT_TRUE (coloursMatch (dragged.at (300, 10), juce::Colour (0xff228b22), 30));

    // Cleared again so that the global label is the only difference from the plain picture.
    unit.isDragOver = false;
    unit.isGlobal = true;
    Canvas global (600, 180);
    unit.paint (global.g);
    int changed = 0;
    // Only the left 45 columns are compared, 8100 pixels in all, so a change elsewhere on the unit
    // cannot satisfy the check.
    for (int y = 0; y < 180; ++y)
        for (int x = 0; x < 45; ++x)
            changed += global.at (x, y) != plain.at (x, y) ? 1 : 0;
    EXPECT_GT (changed, 100) << "\"G L O B A L\" along the left margin";

    EXPECT_EQ (RackUnit (11, 12).getUnitStyle(), 0) << "a style beyond the table is stored as 0";
    unit.setLookAndFeel (nullptr);
}

} // namespace
} // namespace vux
