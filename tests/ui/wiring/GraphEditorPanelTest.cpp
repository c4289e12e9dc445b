// The wiring view on the show's real rackspace: where blocks go, what a refresh keeps, how
// cables are drawn by dragging from pin to pin, the block menu and Shift-dropping, all driven
// through the components' own mouse handlers.
#include "app/Globals.h"
#include "document/RackSpaceTestBlocks.h"
#include "support/ProgramServicesForTests.h"
#include "app/Globals.h"
#include "osc/OSCServer.h"
#include "widgets/WidgetTestFixture.h"
#include "support/ModalAnswers.h"

#include "app/NotificationNames.h"
#include "midi/Rig.h"
#include "midi/RigManager.h"
#include "document/RackSpaceGraph.h"
#include "internal/audio/AudioMixerProcessor.h"
#include "internal/audio/GainControlAudioProcessor.h"
#include "internal/midi/MIDIMessageReceiver.h"
#include "platform/MidiDevices.h"
#include "plugins/KnownPluginList.h"
#include "plugins/PluginDescription.h"
#include "plugins/PluginServices.h"
#include "ui/wiring/BusArrangementComponent.h"
#include "ui/wiring/DiagramView.h"
#include "ui/wiring/GraphEditorPanel.h"

namespace vux
{
namespace
{
using Block = GraphEditorPanel::PluginComponent;
using Pin = GraphEditorPanel::PinComponent;
using Cable = GraphEditorPanel::ConnectorComponent;

/** A hosted plug-in with any number of channels, taking MIDI or not. */
class WideTestPlugin : public test::HostedTestPlugin
{
public:
    // Every instance is called "Wide", which the replacement test reads back to see that its
    // plug-in is still there. The counts given here are the audio channels that the tests address
    // by index on the block's pins; midiIn adds a MIDI input on top of them.
    WideTestPlugin (int inputs, int outputs, bool midiIn = false) : HostedTestPlugin ("Wide"), takesMidi (midiIn)
    {
        setPlayConfigDetails (inputs, outputs, 48000.0, 256);
    }

    // With true the block gets one more input pin, after the audio inputs and reached as channel
    // 0x1000.
    bool acceptsMidi() const override { return takesMidi; }

private:
    const bool takesMidi;
};

// Builds an event in the target's own coordinates, for handing straight to its handlers. The press
// position is a separate argument and defaults to (0, 0), so a drag whose distance matters has to
// pass the point where it began. Without an origin, the target also counts as the component first
// pressed.
juce::MouseEvent mouseEvent (juce::Component& target, juce::Point<float> position, juce::ModifierKeys mods = {},
                             int clicks = 1, bool dragged = false, juce::Component* origin = nullptr,
                             juce::Point<float> downPosition = {})
{
    // One time serves for both the event and its press, so no event looks like a long hold.
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                             &target, origin != nullptr ? origin : &target, now, downPosition, now, clicks, dragged);
}

// The bounds become floats before the centre is taken, which keeps half pixels: a 13 pixel pin at
// 0 has its centre at 6.5, where the integer centre would be 6. The cable test compares this point
// exactly with a cable's end.
juce::Point<float> centreInPanel (const juce::Component& c, const GraphEditorPanel& panel)
{
    return panel.getLocalArea (&c, c.getLocalBounds()).toFloat().getCentre();
}

// Each test gets a fresh view showing the manager's current rackspace. The rackspace is not owned
// here and stays the same one in `shown` for the whole test, even when a test points the panel at
// another.
struct WiringView : test::WidgetTest
{
    WiringView()
    {
        // A rackspace is made current only when there is none, so an existing one is used as it
        // stands.
        if (manager.getCurrentRackSpace (false) == nullptr)
            manager.switchToRackSpace (0, -1, true);

        shown = manager.getCurrentRackSpace (false);
        panel().setRackSpace (shown);
    }

    ~WiringView() override
    {
        // Both values are static and outlive the test. This body runs before the view member is
        // destroyed, so the target never points at a pin that has gone, and no modifier key stays
        // held for the next test.
        GraphEditorPanel::currentTargetPin = nullptr;
        juce::ModifierKeys::currentModifiers = {};
    }

    GraphEditorPanel& panel() { return view.getPanel(); }
    RackSpace& rack() { return *shown; }
    auto& graph() { return rack().getGraph(); }

    // Hands the processor to the rackspace and refreshes the panel, so that the new node has its
    // component on return. Positions are fractions of the panel: { 0.25, 0.5 } in 600 x 400 puts
    // the centre at (150, 200). The default (0, 0) means "not placed" and leaves the choice to the
    // panel, so that exact corner cannot be asked for.
    juce::uint32 addBlock (std::unique_ptr<juce::AudioProcessor> processor, juce::Point<double> position = {})
    {
        auto* node = rack().addNode (std::move (processor));

        // Stored before the refresh, which would otherwise find a node without a place and choose
        // one itself.
        if (position != juce::Point<double>())
            GraphEditorPanel::setNodePosition (rack(), node->nodeId, position.x, position.y);

        panel().updateComponents();
        return node->nodeId;
    }

    // The node must have a component by now. Tests that expect none call getComponentForNode
    // themselves and compare with nullptr.
    Block& block (juce::uint32 nodeId) { return *panel().getComponentForNode (nodeId); }
    // The pin must exist on that side of the block. Audio pins go by channel index from 0, the
    // MIDI pin by 0x1000.
    Pin& pin (juce::uint32 nodeId, int channel, bool input) { return *block (nodeId).findPin (channel, input); }

    /** Presses on a pin, drags to another and lets go there, as the mouse would. */
    void dragPinToPin (Pin& from, Pin& to, juce::ModifierKeys mods = {})
    {
        // All three events go to the pin that was pressed, since JUCE keeps sending drags and the
        // release to the component that took the press. The other pin's centre is therefore
        // converted into the first pin's coordinates, and lies outside its bounds.
        const auto start = from.getLocalBounds().getCentre().toFloat();
        from.mouseDown (mouseEvent (from, start, mods));
        const auto target = from.getLocalPoint (&to, to.getLocalBounds().getCentre()).toFloat();
        from.mouseDrag (mouseEvent (from, target, mods, 1, true, nullptr, start));
        from.mouseUp (mouseEvent (from, target, mods, 1, true, nullptr, start));
    }

    /** Presses on a pin and drags over another, leaving the button down. */
    void hoverWithCable (Pin& from, Pin& over)
    {
        // The caller has to finish the gesture with a mouseUp on the same `from` pin; until then
        // the panel is still dragging a cable.
        const auto start = from.getLocalBounds().getCentre().toFloat();
        from.mouseDown (mouseEvent (from, start));
        from.mouseDrag (mouseEvent (from, from.getLocalPoint (&over, over.getLocalBounds().getCentre()).toFloat(), {}, 1, true, nullptr, start));
    }

    // Collects (source channel, destination channel) pairs in one direction only; the way back
    // needs a second call with the ids swapped. As a set it ignores the order of connections and
    // would also hide a doubled one, so tests that care about doubles look at getNumConnections.
    std::set<std::pair<int, int>> connectionsBetween (juce::uint32 source, juce::uint32 dest)
    {
        std::set<std::pair<int, int>> result;

        for (int i = 0; i < graph().getNumConnections(); ++i)
            if (const auto* c = graph().getConnection (i); c->sourceNodeId == source && c->destNodeId == dest)
                result.insert ({ c->sourceChannelIndex, c->destChannelIndex });

        return result;
    }

    DiagramView view { test::programServices() };
    RackSpace* shown = nullptr;
};

//==============================================================================
TEST_F (WiringView, NewRackspacePlacesItsOwnBlocksAndShowsTheInstructions)
{
    // The pixel values in these tests are worked out from this size: x fractions are multiplied by
    // 600 and y fractions by 400.
    ASSERT_EQ (view.getBounds(), juce::Rectangle<int> (0, 0, 600, 400));
    EXPECT_EQ (panel().getName(), "graphEditor");

    // A new rackspace already has these three nodes. As fractions, the audio blocks sit at x 0.5,
    // 30 pixels from the top and bottom edges, and MIDI In at x 0.25, y 0.15.
    const std::tuple<juce::uint32, juce::Point<int>> centres[] = {
        { rack().getAudioInputNodeId(), { 300, 30 } },
        { rack().getAudioOutputNodeId(), { 300, 370 } },
        { rack().getMidiInNodeId(), { 150, 60 } },
    };

    for (const auto& [nodeId, centre] : centres)
        EXPECT_EQ (block (nodeId).getBounds().getCentre(), centre) << nodeId;

    auto& label = panel().getInstructionsLabel();
    EXPECT_EQ (label.getName(), "lblInstructions");
    EXPECT_EQ (label.getText(), "Right click or press Ctrl+P to insert a new plugin.");
    // The rackspace's own three blocks do not count as content: the label shows although they are
    // there, and goes only when a block is added.
    EXPECT_TRUE (label.isVisible());
    EXPECT_EQ (label.getBounds(), juce::Rectangle<int> (0, 150, 600, 100));

    const auto gain = addBlock (std::make_unique<GainControlAudioProcessor> (GainControlAudioProcessor::stereo, Globals::getInstance().getActionBroadcaster()));
    EXPECT_FALSE (label.isVisible()) << "a user block hides the instructions";

    rack().removeNode (gain);
    panel().updateComponents();
    EXPECT_TRUE (label.isVisible());
    EXPECT_EQ (panel().getComponentForNode (gain), nullptr) << "the block of a removed node goes at the refresh";
}

TEST_F (WiringView, UnplacedBlocksGoBelowTheLastOneAndKeepTheirPlace)
{
    // The MIDI In block's centre is at y 60; each new block goes 72 pixels lower at its x.
    juce::Array<juce::uint32> ids;

    for (int i = 0; i < 3; ++i)
        ids.add (addBlock (std::make_unique<GainControlAudioProcessor> (GainControlAudioProcessor::stereo, Globals::getInstance().getActionBroadcaster())));

    // The centres come out at y 132, 204 and 276, all at x 150: each new block is measured from
    // the one added before it, not from MIDI In each time.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (block (ids[i]).getBounds().getCentre(), juce::Point<int> (150, 60 + 72 * (i + 1))) << i;

    // 276 + 72 is below 400 - 120: a random place from there on, in the middle of the panel,
    // or, when that is taken, the free spot nearest to it.
    const auto lower = addBlock (std::make_unique<GainControlAudioProcessor> (GainControlAudioProcessor::stereo, Globals::getInstance().getActionBroadcaster()));
    double x = 0, y = 0;
    GraphEditorPanel::getNodePosition (rack(), lower, x, y);
    const auto placed = block (lower).getBounds();
    // The place is partly random, so the test fixes no coordinates. It checks that the drawn
    // centre is the stored fraction turned into pixels and rounded, then that the block lies
    // inside the panel and clear of the others.
    EXPECT_EQ (placed.getCentre(), juce::Point<int> (juce::roundToInt (x * 600), juce::roundToInt (y * 400)));
    EXPECT_TRUE (panel().getLocalBounds().contains (placed)) << x << ", " << y;

    for (auto* other : panel().getBlocks())
        if (other != &block (lower))
            EXPECT_FALSE (other->getBounds().intersects (placed)) << x << ", " << y;

    // The new components have only the node's stored place to go by, so equal bounds show that the
    // chosen place was written to the node and not drawn afresh.
    panel().setRackSpace (&rack());   // every block built anew
    EXPECT_EQ (block (lower).getBounds(), placed);

    // Read back as a number, not compared as text. A place that is not a whole hundredth (a
    // free spot found pixel by pixel) may come back from its text a unit in the last place
    // away: the same pixel.
    const auto xml = RackSpace::createNodeXml (*graph().getNodeForId (lower), false);
    // A missing attribute would read as 0.0 below and look like a wrong number, so the test stops
    // here instead. EXPECT_DOUBLE_EQ then allows a few units in the last place.
    ASSERT_TRUE (xml->hasAttribute ("prop_dbl_x")) << "the place is saved with the node";
    EXPECT_DOUBLE_EQ (xml->getDoubleAttribute ("prop_dbl_x"), x);
    EXPECT_DOUBLE_EQ (xml->getDoubleAttribute ("prop_dbl_y"), y);
}

/** True when some cable of the panel runs through the area. */
bool cableRunsThrough (const GraphEditorPanel& panel, juce::Rectangle<int> area)
{
    // Walks every cable's path and tests points against the area, which is in panel coordinates.
    // Bounding boxes would not do, because a slanting cable's box covers much space that the line
    // itself never touches.
    for (auto* cable : panel.getCables())
    {
        const auto& path = cable->getLinePath();
        const auto length = path.getLength();

        // The samples are one pixel apart, so only a graze across a corner shorter than that can
        // fall between two of them. Path points are relative to the cable component, hence its
        // position is added before the comparison. A path of length 0 is still tested once.
        for (float along = 0.0f; along <= length; along += 1.0f)
            if (area.toFloat().contains (path.getPointAlongPath (along) + cable->getPosition().toFloat()))
                return true;
    }

    return false;
}

// Covers two obstacles to the usual spot 72 pixels below the front block: first another block,
// then a cable. In both cases the new block has to go elsewhere.
TEST_F (WiringView, UnplacedBlocksLandOnFreeSpaceNotOnOtherBlocksOrCables)
{
    const auto gainBlock = [] { return std::make_unique<GainControlAudioProcessor> (GainControlAudioProcessor::stereo, Globals::getInstance().getActionBroadcaster()); };
    // Looks the block up by id and checks it against every other block and every cable, the
    // panel's edges and its stored place. The stored fraction must round to the drawn centre,
    // otherwise the block would jump when it is next built.
    const auto expectClear = [this] (juce::uint32 nodeId)
    {
        const auto area = block (nodeId).getBounds();

        for (auto* other : panel().getBlocks())
            if (other->nodeId != nodeId)
                EXPECT_FALSE (other->getBounds().intersects (area)) << "covers block " << (int) other->nodeId;

        EXPECT_FALSE (cableRunsThrough (panel(), area)) << "lies across a cable";
        EXPECT_TRUE (panel().getLocalBounds().contains (area));

        double x = 0, y = 0;
        GraphEditorPanel::getNodePosition (rack(), nodeId, x, y);
        EXPECT_EQ (juce::Point<int> (juce::roundToInt (x * 600), juce::roundToInt (y * 400)), area.getCentre())
            << "the free place is the stored one";
    };

    // The first block was clicked last: the spot below it is where the second one lies.
    const auto first = addBlock (gainBlock());
    const auto second = addBlock (gainBlock());
    // Puts the first block (y 132) in front, as a click would. The next block then aims at 132 +
    // 72 = 204, exactly where the second one lies, and has to look for another place.
    block (first).toFront (false);
    const auto third = addBlock (gainBlock());
    expectClear (third);
    EXPECT_EQ (block (second).getBounds().getCentre(), juce::Point<int> (150, 204)) << "placed blocks stay put";

    // A cable from the MIDI In block down to a block near the bottom runs through the spot
    // below the MIDI In block.
    rack().removeNode (first);
    // Clears the column below MIDI In, so that the cable is the only thing left in the way. The
    // components of these nodes go at the refresh inside the next addBlock.
    rack().removeNode (second);
    rack().removeNode (third);
    // 0.25 and 0.8 give the centre (150, 320), in the same column as MIDI In at (150, 60), so the
    // cable between them has to pass y 132.
    const auto low = addBlock (std::make_unique<WideTestPlugin> (2, 2, true), { 0.25, 0.8 });
    ASSERT_TRUE (graph().addConnection (rack().getMidiInNodeId(), 4096, low, 4096));
    panel().updateComponents();
    ASSERT_EQ (panel().getCables().size(), 1);
    // The block just added would otherwise be the front one, and the next block would be placed
    // from there instead of from MIDI In.
    block (rack().getMidiInNodeId()).toFront (false);
    // Proves the obstacle first: (150, 132) is MIDI In's centre plus 72. If no cable crossed that
    // spot, the check below would pass without having tested anything.
    ASSERT_TRUE (cableRunsThrough (panel(), juce::Rectangle<int> (150, 60).withCentre ({ 150, 132 })));

    expectClear (addBlock (gainBlock()));
}

// All three settings lead to the same result for a hosted plug-in with 64 inputs: 32 audio pins
// and the MIDI pin, 33 in all. So 0 and 1 count as 32 and not as "none" or "one".
TEST_F (WiringView, HostedBlocksShowAtMostTheConfiguredNumberOfPins)
{
    for (const auto setting : { 32, 0, 1 })
    {
        // Set before the block is added, because addBlock's refresh is what builds the pins.
        settings().setValue ("maxChannelsDisplay", setting);
        const auto wide = addBlock (std::make_unique<WideTestPlugin> (64, 2, true));
        auto& b = block (wide);
        int inputPins = 0;

        for (auto* p : b.getPins())
            inputPins += p->isInput ? 1 : 0;

        EXPECT_EQ (inputPins, 33) << setting;
        EXPECT_EQ (b.getWidth(), 740) << setting;
        // Removed and refreshed in each round, so the next setting is tried on a newly built
        // block.
        rack().removeNode (wide);
        panel().updateComponents();
    }

    // A setting below a built-in block's channels leaves the built-in block whole.
    settings().setValue ("maxChannelsDisplay", 4);
    const auto mixer = addBlock (std::make_unique<AudioMixerProcessor> (AudioMixerProcessor::eightChannels, Globals::getInstance().getActionBroadcaster()));
    // The block has been built by now, so the setting can go before the checks, and nothing later
    // in the test is limited by it.
    settings().removeValue ("maxChannelsDisplay");
    // The expected count is taken from the processor itself, with one more pin if it accepts MIDI,
    // so the test does not depend on the mixer's exact channel count.
    EXPECT_EQ (block (mixer).getNumInputs(), graph().getNodeForId (mixer)->getProcessor()->getTotalNumInputChannels()
                                                 + (graph().getNodeForId (mixer)->getProcessor()->acceptsMidi() ? 1 : 0));
    // Makes sure that the mixer really has more inputs than the setting of 4; with fewer, the
    // check above would say nothing about the limit.
    EXPECT_GT (block (mixer).getNumInputs(), 4);

    // A very long name widens its block by at most 500 + 40 pixels.
    const auto named = addBlock (std::make_unique<WideTestPlugin> (2, 2));
    // Sixty times 15 characters make a name of 900, far wider than 500 pixels in any readable
    // font, so the upper limit decides the width.
    rack().setNodeName (named, juce::String::repeatedString ("Very long name ", 60));
    panel().updateComponents();
    EXPECT_EQ (block (named).getWidth(), 540);
}

TEST_F (WiringView, PinsAreSpreadAlongTheEdgesAndNamedForTheirChannel)
{
    const auto wide = addBlock (std::make_unique<WideTestPlugin> (2, 2, true), { 0.5, 0.5 });
    auto& b = block (wide);
    // Two audio inputs and the MIDI input share the top edge in thirds of (width / 4).
    EXPECT_EQ (pin (wide, 0, true).getBounds(), juce::Rectangle<int> (juce::roundToInt (b.getWidth() / 4.0) - 6, 0, 13, 13));
    EXPECT_EQ (pin (wide, 0x1000, true).getX(), juce::roundToInt (b.getWidth() * 3 / 4.0) - 6);
    // Outputs sit on the bottom edge: the pin's 13 pixels end exactly at the block's height.
    EXPECT_EQ (pin (wide, 1, false).getY(), b.getHeight() - 13);

    EXPECT_EQ (pin (wide, 0x1000, true).getInfoText().getText(), "MIDI Input");
    EXPECT_TRUE (pin (wide, 0, true).getInfoText().getText().startsWith ("Audio In: "));
    EXPECT_TRUE (pin (wide, 0, false).getInfoText().getText().startsWith ("Audio Out: "));
}

//==============================================================================
TEST_F (WiringView, DraggingFromPinToPinConnectsAsTheTableSays)
{
    const auto four = addBlock (std::make_unique<WideTestPlugin> (4, 4), { 0.3, 0.3 });
    const auto wide = addBlock (std::make_unique<WideTestPlugin> (4, 4), { 0.7, 0.7 });
    const auto stereo = addBlock (std::make_unique<WideTestPlugin> (2, 2), { 0.3, 0.7 });

    // One drag from an output of `four`, with the complete set of connections that it must leave
    // between the two blocks.
    struct Case { int from; juce::uint32 to; int toChannel; std::set<std::pair<int, int>> expected; };
    // With Shift a drag also connects the neighbouring pair. From an even output the neighbour is
    // one higher on both sides: 0 -> 2 brings 1 -> 3. From an odd output it is one lower: 1 -> 2
    // brings 0 -> 1. In the last row the second pair would need input 2, but a stereo block has
    // only 0 and 1, so the drawn cable stands alone.
    const Case cases[] = {
        { 0, wide, 2, { { 0, 2 }, { 1, 3 } } },
        { 1, wide, 2, { { 1, 2 }, { 0, 1 } } },
        { 0, stereo, 1, { { 0, 1 } } },     // 1 -> 2 does not exist and is refused silently
    };

    for (const auto& c : cases)
    {
        dragPinToPin (pin (four, c.from, false), pin (c.to, c.toChannel, true), juce::ModifierKeys::shiftModifier);
        EXPECT_EQ (connectionsBetween (four, c.to), c.expected) << c.from << " -> " << c.toChannel;
        EXPECT_EQ (panel().getDraggingConnector(), nullptr);

        // Taken out again because the first two rows join the same two blocks; leftovers from one
        // would show up in the other's set.
        for (auto& [s, d] : c.expected)
            graph().removeConnection (four, s, c.to, d);
    }

    // Without Shift one cable; the refresh makes its component.
    dragPinToPin (pin (four, 3, false), pin (wide, 0, true));
    EXPECT_EQ (connectionsBetween (four, wide), (std::set<std::pair<int, int>> { { 3, 0 } }));
    // The test does not refresh the panel itself. The drop has to bring the cables into line with
    // the graph, including the connections that the loop took straight out of it.
    EXPECT_EQ (panel().getCables().size(), graph().getNumConnections());
}

TEST_F (WiringView, RefusedTargetsAreNeverHighlighted)
{
    // Only `a` takes MIDI, so `b` has nothing but audio inputs to offer to a cable from MIDI In.
    const auto a = addBlock (std::make_unique<WideTestPlugin> (2, 2, true), { 0.3, 0.4 });
    const auto b = addBlock (std::make_unique<WideTestPlugin> (2, 2), { 0.7, 0.6 });
    const auto midiIn = rack().getMidiInNodeId();

    struct Case { const char* what; Pin* from; Pin* over; };
    // The pins are held by pointer, which works because both blocks exist before the table is
    // filled and no block is added or removed while it is in use.
    const Case cases[] = {
        { "same block", &pin (a, 0, false), &pin (a, 0, true) },
        { "input to input", &pin (a, 0, true), &pin (b, 0, true) },
        { "MIDI to audio", &pin (midiIn, 0x1000, false), &pin (b, 1, true) },
    };

    for (const auto& c : cases)
    {
        hoverWithCable (*c.from, *c.over);
        EXPECT_EQ (GraphEditorPanel::currentTargetPin, nullptr) << c.what;
        EXPECT_FALSE (c.over->isHighlighted()) << c.what;
        // Ends the drag that hoverWithCable left open. No target was set, so letting go adds no
        // connection, which the count after the loop confirms.
        c.from->mouseUp (mouseEvent (*c.from, {}));
    }

    EXPECT_EQ (graph().getNumConnections(), 0);

    // An accepted pin is highlighted and stays the target while the cable passes refused ones.
    hoverWithCable (pin (a, 0, false), pin (b, 0, true));
    EXPECT_EQ (GraphEditorPanel::currentTargetPin, &pin (b, 0, true));
    // Moves on over input 1 of the cable's own block, a refused pin. (6, 6) is about the middle of
    // a 13 pixel pin.
    pin (a, 0, false).mouseDrag (mouseEvent (pin (a, 0, false), pin (a, 0, false).getLocalPoint (&pin (a, 1, true), juce::Point<float> (6, 6)),
                                             {}, 1, true));
    EXPECT_EQ (GraphEditorPanel::currentTargetPin, &pin (b, 0, true));
    // The release is at the source pin's corner, nowhere near `b`, and still connects to it: the
    // remembered target decides where the cable goes, not the point of release.
    pin (a, 0, false).mouseUp (mouseEvent (pin (a, 0, false), {}));
    EXPECT_EQ (connectionsBetween (a, b), (std::set<std::pair<int, int>> { { 0, 0 } }));
    EXPECT_FALSE (pin (b, 0, true).isHighlighted());

    // Along a connection that exists already: no highlight, and no second connection.
    hoverWithCable (pin (a, 0, false), pin (b, 0, true));
    EXPECT_EQ (GraphEditorPanel::currentTargetPin, nullptr);
    pin (a, 0, false).mouseUp (mouseEvent (pin (a, 0, false), {}));
    // Counts connections instead of calling connectionsBetween, whose set would show a doubled
    // connection as one.
    EXPECT_EQ (graph().getNumConnections(), 1);
}

// The second drag closes the circle a -> b -> a. It has to be accepted as any other, so the result
// is read in the direction from `b` to `a`.
TEST_F (WiringView, FeedbackLoopsAreAccepted)
{
    const auto a = addBlock (std::make_unique<WideTestPlugin> (2, 2), { 0.3, 0.3 });
    const auto b = addBlock (std::make_unique<WideTestPlugin> (2, 2), { 0.7, 0.7 });
    dragPinToPin (pin (a, 0, false), pin (b, 0, true));
    dragPinToPin (pin (b, 0, false), pin (a, 0, true));
    EXPECT_EQ (connectionsBetween (b, a), (std::set<std::pair<int, int>> { { 0, 0 } }));
}

TEST_F (WiringView, CablesAreGrabbedAwayFromTheirEndsAndDroppedToRemove)
{
    // The centres are at (120, 80) and (480, 320), far enough apart for the middle of the cable to
    // be clear of both blocks.
    const auto a = addBlock (std::make_unique<WideTestPlugin> (2, 2), { 0.2, 0.2 });
    const auto b = addBlock (std::make_unique<WideTestPlugin> (2, 2), { 0.8, 0.8 });
    graph().addConnection (a, 0, b, 0);
    panel().updateComponents();
    ASSERT_EQ (panel().getCables().size(), 1);
    auto* cable = panel().getCables().getFirst();

    // Within 7 pixels of an end the press reaches the pin below.
    const auto end = centreInPanel (pin (b, 0, true), panel());
    EXPECT_EQ (panel().getComponentAt (end.toInt()), &pin (b, 0, true));

    // Grab it in the middle, near its destination half, and let go over nothing.
    float x1, y1, x2, y2;
    // The ends are in panel coordinates, like the argument of getComponentAt. The cable's own
    // handlers expect local ones, so its position is subtracted for each event.
    cable->getPoints (x1, y1, x2, y2);
    const auto grab = juce::Point<float> (x1 + (x2 - x1) * 0.5f, y1 + (y2 - y1) * 0.5f);
    // Shows that a real press at this point would reach the cable, before its handlers are called
    // directly.
    ASSERT_EQ (panel().getComponentAt (grab.toInt()), cable);
    const auto local = grab - cable->getPosition().toFloat();
    cable->mouseDown (mouseEvent (*cable, local));
    // At the left edge, half way down, there is no pin to drop on, so the release has no target.
    const auto away = juce::Point<float> (5.0f, (float) panel().getHeight() / 2) - cable->getPosition().toFloat();
    cable->mouseDrag (mouseEvent (*cable, away, {}, 1, true, nullptr, local));
    EXPECT_EQ (graph().getNumConnections(), 0) << "grabbing a cable takes its connection out at once";
    EXPECT_EQ (panel().getDraggingConnector(), cable);
    // After this call `cable` points at a deleted component, so the remaining checks ask only the
    // graph and the panel.
    cable->mouseUp (mouseEvent (*cable, away, {}, 1, true, nullptr, local));   // deletes the cable

    EXPECT_EQ (graph().getNumConnections(), 0);
    EXPECT_EQ (panel().getDraggingConnector(), nullptr);
    EXPECT_TRUE (panel().getCables().isEmpty());
}

//==============================================================================
TEST_F (WiringView, DraggingABlockStoresItsCentreAndMovesOnlyItsCables)
{
    const auto a = addBlock (std::make_unique<WideTestPlugin> (2, 2), { 0.25, 0.5 });
    const auto b = addBlock (std::make_unique<WideTestPlugin> (2, 2), { 0.75, 0.5 });
    graph().addConnection (a, 0, b, 0);
    graph().addConnection (rack().getAudioInputNodeId(), 0, b, 1);
    panel().updateComponents();

    auto& moved = block (a);
    const auto start = moved.getLocalBounds().getCentre().toFloat();
    moved.mouseDown (mouseEvent (moved, start));
    // The block starts with its centre at (150, 200). Moving by (30, 40) takes it to (180, 240),
    // stored as 180 / 600 = 0.3 and 240 / 400 = 0.6. There is no mouseUp before the checks: place,
    // bounds and cable all have to follow during the drag itself.
    moved.mouseDrag (mouseEvent (moved, start + juce::Point<float> (30, 40), {}, 1, true, nullptr, start));

    double x = 0, y = 0;
    GraphEditorPanel::getNodePosition (rack(), a, x, y);
    EXPECT_NEAR (x, 180.0 / 600, 1e-9);
    EXPECT_NEAR (y, 240.0 / 400, 1e-9);
    EXPECT_EQ (moved.getBounds().getCentre(), juce::Point<int> (180, 240));

    float x1, y1, x2, y2;
    const auto cables = panel().getCables();
    // Picks the one cable that starts at `a`; the other runs from the audio input to `b`.
    auto* attached = *std::find_if (cables.begin(), cables.end(), [a] (Cable* c) { return c->getSourceNodeId() == a; });
    attached->getPoints (x1, y1, x2, y2);
    // The points are compared exactly, which works because centreInPanel keeps the half pixel of
    // the pin's middle.
    EXPECT_EQ (juce::Point<float> (x1, y1), centreInPanel (pin (a, 0, false), panel())) << "the cable follows its block";

    // Beyond the edge the coordinate stops at 1.
    moved.mouseDrag (mouseEvent (moved, start + juce::Point<float> (2000, 0), {}, 1, true, nullptr, start));
    GraphEditorPanel::getNodePosition (rack(), a, x, y);
    // The limit applies to the centre, not to the edge: at x 1.0 the centre is at pixel 600 and
    // the right half of the block lies outside the panel.
    EXPECT_EQ (x, 1.0);
    EXPECT_EQ (moved.getBounds().getCentreX(), 600);
}

// A Shift-drop works as a switch: with no connection between the two blocks it connects them, with
// some it removes all of them in both directions. Alt only decides whether the dropped block stays
// or jumps back. The three drops below depend on each other in this order.
TEST_F (WiringView, ShiftDropConnectsTheNearestInputsAndAgainClearsBothWays)
{
    const auto a = addBlock (std::make_unique<WideTestPlugin> (4, 2), { 0.5, 0.3 });
    const auto b = addBlock (std::make_unique<WideTestPlugin> (4, 4), { 0.5, 0.6 });

    auto& dropped = block (a);
    const auto start = dropped.getLocalBounds().getCentre().toFloat();
    // The drag takes a's centre from y 120 to 220, while b's is at 240, so the two blocks overlap
    // well.
    const auto onto = start + juce::Point<float> (0, 100);   // its bottom half over b's top
    const auto shift = juce::ModifierKeys (juce::ModifierKeys::shiftModifier);

    // One full Shift gesture straight down from `a` onto `b`. Without Alt the block returns to its
    // old place, so the same start and end points serve for every call.
    const auto drop = [&] (juce::ModifierKeys mods)
    {
        auto& from = block (a);
        from.mouseDown (mouseEvent (from, start, mods));
        from.mouseDrag (mouseEvent (from, onto, mods, 1, true, nullptr, start));
        from.mouseUp (mouseEvent (from, onto, mods, 1, true, nullptr, start));
    };

    drop (shift);
    // Both blocks are centred alike, so b's nearest input to a's first output is its second.
    EXPECT_EQ (connectionsBetween (a, b), (std::set<std::pair<int, int>> { { 0, 1 }, { 1, 2 } }));
    double x = 0, y = 0;
    GraphEditorPanel::getNodePosition (rack(), a, x, y);
    EXPECT_NEAR (y, 0.3, 1e-9) << "without Alt the block jumps back";

    // Added straight to the graph, so the next drop meets connections in both directions and has
    // to clear the two from `a` as well as this one.
    graph().addConnection (b, 3, a, 3);   // and one the other way round
    drop (shift);
    EXPECT_TRUE (connectionsBetween (a, b).empty());
    EXPECT_TRUE (connectionsBetween (b, a).empty()) << "both directions are cleared";

    // Dropped a little to the right this time, so that the x it keeps is its own.
    const auto aside = onto + juce::Point<float> (20, 0);
    const auto alt = shift.withFlags (juce::ModifierKeys::altModifier);
    // Written out instead of calling `drop`, which always lets go at `onto`. The previous drop
    // left no connections, so this one connects again.
    block (a).mouseDown (mouseEvent (block (a), start, alt));
    block (a).mouseDrag (mouseEvent (block (a), aside, alt, 1, true, nullptr, start));
    block (a).mouseUp (mouseEvent (block (a), aside, alt, 1, true, nullptr, start));
    EXPECT_EQ (connectionsBetween (a, b).size(), 2u);
    // The old top edge is 400 * 0.3 - 30 = 90, and 100 pixels lower it is 190. Ten less makes 180,
    // so the stored y has to be 180 / 400 = 0.45. It is worked out from the top edge, whereas x
    // comes from the centre: 320 / 600.
    const auto droppedTop = 400 * 0.3 - 30 + 100;
    GraphEditorPanel::getNodePosition (rack(), a, x, y);
    EXPECT_NEAR (y, (droppedTop - 10) / 400.0, 1e-9) << "with Alt it stays, 10 pixels above where it was dropped";
    EXPECT_NEAR (x, (300 + 20) / 600.0, 1e-9) << "and keeps the x where it was dropped";
}

//==============================================================================
struct MenuItemState { bool exists = false, enabled = false, ticked = false; };

// Searches the menu and its submenus and returns the first item with exactly this text. An item
// that is not there comes back with all three flags false, just like a disabled one, so a test
// that needs to tell them apart looks at `exists`.
MenuItemState findItem (const juce::PopupMenu& menu, const juce::String& text)
{
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
        if (auto& item = it.getItem(); item.text == text)
            return { true, item.isEnabled, item.isTicked };

    return {};
}

// Compares four kinds of block: the rackspace's audio ends, the mixer, another built-in and a
// hosted plug-in. createMenu builds the menu without showing it, and performMenuItem acts as if
// the entry had been chosen.
TEST_F (WiringView, BlockMenusEnableWhatFitsTheBlock)
{
    const auto mixer = addBlock (std::make_unique<AudioMixerProcessor> (AudioMixerProcessor::eightChannels, Globals::getInstance().getActionBroadcaster()));
    const auto gain = addBlock (std::make_unique<GainControlAudioProcessor> (GainControlAudioProcessor::stereo, Globals::getInstance().getActionBroadcaster()));
    const auto hosted = addBlock (std::make_unique<WideTestPlugin> (2, 2));

    for (const auto io : { rack().getAudioInputNodeId(), rack().getAudioOutputNodeId() })
    {
        const auto menu = block (io).createMenu();

        for (const auto* text : { "Bypass", "Remove", "Caption...", "Duplicate", "Bus layout" })
            EXPECT_FALSE (findItem (menu, text).enabled) << text;

        for (const auto* text : { "Disconnect", "Set handle...", "Edit plugin", "Close plugin" })
            EXPECT_TRUE (findItem (menu, text).enabled) << text;

        EXPECT_FALSE (findItem (menu, "OSC Enabled").enabled) << "no handle yet";
    }

    EXPECT_TRUE (findItem (block (mixer).createMenu(), "Bus layout").enabled);
    EXPECT_FALSE (findItem (block (gain).createMenu(), "Bus layout").enabled) << "only the mixer among the built-ins";
    EXPECT_TRUE (findItem (block (hosted).createMenu(), "Bus layout").enabled);

    // The state is set on the rackspace, not through the menu, so the tick shows that the menu
    // reads the node. Choosing the ticked entry then switches the bypass off.
    rack().setNodeBypassed (gain, true);
    EXPECT_TRUE (findItem (block (gain).createMenu(), "Bypass").ticked);
    block (gain).performMenuItem (Block::bypassItem);
    EXPECT_FALSE (panel().isNodeBypassed (gain));
}

TEST_F (WiringView, MidiInDeviceMenuListsOmniOnlyWhenNotOnIt)
{
    auto* receiver = dynamic_cast<MIDIMessageReceiver*> (graph().getNodeForId (rack().getMidiInNodeId())->getProcessor());
    ASSERT_NE (receiver, nullptr);
    rack().setMidiNodeDevice (rack().getMidiInNodeId(), "OMNI");
    // Each createMenu call builds the list anew from the device set at that moment, so the same
    // block can be asked before and after the change.
    EXPECT_FALSE (findItem (block (rack().getMidiInNodeId()).createMenu(), "OMNI").exists);

    // No device of this name is added here: being set to some name other than OMNI is enough to
    // bring the entry back.
    rack().setMidiNodeDevice (rack().getMidiInNodeId(), "Some Keyboard");
    EXPECT_TRUE (findItem (block (rack().getMidiInNodeId()).createMenu(), "OMNI").exists);
}

TEST_F (WiringView, MidiInDevicesAreListedUnderTheirRigAliasAndStoredByTheirOwnName)
{
    // A random number keeps the name apart from the devices that other tests add to the same
    // program-wide list.
    const auto device = "Keys " + juce::String (juce::Random::getSystemRandom().nextInt (1 << 30));
    Globals::getInstance().getMidiDevices().addVirtualInput (device);
    Globals::getInstance().includeMidiDevice (device, true);
    // The place in this list gives the device's menu number further down, so it is read after the
    // device has been included.
    const auto index = Globals::getInstance().getMidiInputNames().indexOf (device);
    ASSERT_GE (index, 0);

    auto& rigs = Globals::getInstance().getRigManager();
    // `before` keeps the setup to go back to, and `edited` takes the changes, so the shared
    // manager changes only through applyRigSetup.
    RigManager before, edited;
    before.copyFrom (rigs);
    edited.copyFrom (rigs);
    // Runs on every way out, also when an ASSERT leaves the test early. Declared after `before`,
    // it is destroyed first and still finds the copy intact.
    const juce::ScopeGuard restore { [&] { Globals::getInstance().applyRigSetup (before); } };
    // Takes the number after the last space of the device name: "Keys 123" gives "Stage Piano
    // 123", as unlikely to be taken already as the device name is.
    const auto aliasName = "Stage Piano " + device.fromLastOccurrenceOf (" ", false, false);
    const auto alias = edited.addDeviceAlias (aliasName, false);
    ASSERT_NE (alias, 0u);
    // The alias is only a name until an item of the current rig says which device it stands for.
    edited.getCurrentRig()->findDeviceItem (alias)->midiDevice = device;
    Globals::getInstance().applyRigSetup (edited);

    const auto midiIn = rack().getMidiInNodeId();
    const auto menu = block (midiIn).createMenu();
    EXPECT_TRUE (findItem (menu, aliasName).enabled);
    EXPECT_FALSE (findItem (menu, device).exists) << "the alias stands for the device";

    // "Change all blocks?" answered "No": this block alone takes the device, by its own name.
    test::ModalAnswers answers;
    // Has to be set up before the menu item is performed, because the question is asked and
    // answered inside that call.
    answers.then ([] (juce::Component& modal) { test::ModalAnswers::clickButton (modal, "No"); });
    // Device items are numbered from midiInDeviceBase + 1 in the order of getMidiInputNames, so
    // index 0 is base + 1. The number follows the device, although the menu shows its alias.
    block (midiIn).performMenuItem (Block::midiInDeviceBase + 1 + index);
    EXPECT_TRUE (answers.allAnswered());
    auto* receiver = dynamic_cast<MIDIMessageReceiver*> (graph().getNodeForId (midiIn)->getProcessor());
    ASSERT_NE (receiver, nullptr);
    // The receiver must hold the device's own name: an alias stored here would lose its meaning
    // once another rig is in use.
    EXPECT_EQ (receiver->getDeviceName(), device);
}

TEST_F (WiringView, ADialogAnsweredAfterItsBlockLeftTheGraphChangesNothing)
{
    // While a dialog of the block menu is open, the block's node is removed (by a script, OSC
    // or another view) and the refresh deletes the block; the answer then reaches nothing.
    const auto device = "Pads " + juce::String (juce::Random::getSystemRandom().nextInt (1 << 30));
    Globals::getInstance().getMidiDevices().addVirtualInput (device);
    Globals::getInstance().includeMidiDevice (device, true);
    const auto deviceItem = Block::midiInDeviceBase + 1 + Globals::getInstance().getMidiInputNames().indexOf (device);

    struct Case { const char* what; int item; };
    const Case cases[] = {
        { "caption", Block::captionItem },
        { "handle", Block::handleItem },
        { "device", deviceItem },
    };

    for (const auto& c : cases)
    {
        // Each round needs a block of its own, since the previous one was removed while its dialog
        // was open.
        const auto id = addBlock (std::make_unique<MIDIMessageReceiver> ("OMNI", Globals::getInstance()));
        ASSERT_NE (panel().getComponentForNode (id), nullptr) << c.what;

        test::ModalAnswers answers;
        // Runs inside performMenuItem below, with the dialog still open. The refresh deletes the
        // very block whose menu item is being carried out, so that code may not touch its own
        // component once the dialog has closed.
        answers.then ([&] (juce::Component& modal)
        {
            rack().removeNode (id);
            panel().updateComponents();

            // The caption and handle dialogs have a text field and an OK button. The device
            // question has neither and is answered with "No", so the button is chosen by what the
            // dialog offers.
            if (auto* field = test::ModalAnswers::find<juce::TextEditor> (modal))
                field->insertTextAtCaret ("Renamed");

            test::ModalAnswers::clickButton (modal, test::ModalAnswers::findButton (modal, "OK") != nullptr ? "OK" : "No");
        });

        block (id).performMenuItem (c.item);
        EXPECT_TRUE (answers.allAnswered()) << c.what;
        EXPECT_EQ (panel().getComponentForNode (id), nullptr) << c.what;
        // Looks at the graph as well as the panel: storing the answer must not create the node
        // again under its old id.
        EXPECT_EQ (graph().getNodeForId (id), nullptr) << c.what << ": the answer brings nothing back";
    }
}

TEST_F (WiringView, BusLayoutHoldsTheBlockStillWhileOpenAndAppliesOnlyOnApply)
{
    const auto wide = addBlock (std::make_unique<WideTestPlugin> (2, 2), { 0.5, 0.5 });
    auto* processor = graph().getNodeForId (wide)->getProcessor();
    const auto mono = juce::AudioChannelSet::mono();

    struct Case { const char* button; bool bypassedBefore; bool applied; };

    // Cancel comes first and must leave the layout as it was, so Apply then starts from the same
    // one. The rounds also differ in whether the block was suspended beforehand, which covers both
    // states to return to.
    for (const auto& c : { Case { "Cancel", false, false }, Case { "Apply", true, true } })
    {
        processor->suspendProcessing (c.bypassedBefore);
        bool suspendedWhileOpen = false;
        test::ModalAnswers answers;
        answers.then ([&] (juce::Component& modal)
        {
            // Read while the dialog is open, the only time when the block is held still regardless
            // of its bypass state.
            suspendedWhileOpen = processor->isSuspended();

            // The first layout offered for the first output bus is mono.
            if (auto* editor = test::ModalAnswers::find<BusArrangementComponent> (modal))
            {
                auto& outputs = editor->getList (false);
                // Stands in for the popup menu and returns item 1, the first entry, so no menu has
                // to open during the test.
                outputs.chooseFromMenu = [] (const juce::PopupMenu&) { return 1; };
                outputs.clickRow (0, outputs.getWidth() - 20);
            }

            test::ModalAnswers::clickButton (modal, c.button);
        });

        block (wide).performMenuItem (Block::busLayoutItem);
        EXPECT_TRUE (answers.allAnswered()) << c.button;
        EXPECT_TRUE (suspendedWhileOpen) << c.button;
        // The suspension is put back to its earlier state and not simply lifted; otherwise a
        // bypassed block would start to sound after a visit to this dialog.
        EXPECT_EQ (processor->isSuspended(), c.bypassedBefore) << c.button << ": a bypassed block stays bypassed";
        EXPECT_EQ (processor->getBus (false, 0)->getCurrentLayout() == mono, c.applied) << c.button;
    }
}

TEST_F (WiringView, ReplacingAPluginKeepsTheBlockAndAnUnknownEntryChangesNothing)
{
    juce::LV2PluginFormat lv2;
    juce::OwnedArray<juce::PluginDescription> found;
    // Nothing shared has been changed yet when the test is skipped for lack of this plug-in.
    lv2.findAllTypesForFile (found, "http://drobilla.net/plugins/mda/Delay");

    if (found.isEmpty())
        GTEST_SKIP() << "mda-lv2 is not installed";

    auto& known = Globals::getInstance().getPluginServices().getKnownPluginList();
    const auto before = known.getTypes();
    // With the list emptied and one type added, the plug-in is certain to be the first entry,
    // whatever the program knew before.
    known.clear();
    ASSERT_TRUE (known.addType (PluginDescription (*found[0])));

    const auto wide = addBlock (std::make_unique<WideTestPlugin> (2, 2), { 0.5, 0.5 });
    // Overrides the place given to addBlock. A replacement that lost the stored place would not
    // come out at 0.3 * 600 = 180 and 0.6 * 400 = 240.
    GraphEditorPanel::setNodePosition (rack(), wide, 0.3, 0.6);

    // An entry past the known plug-ins names nothing.
    block (wide).performMenuItem (843383796 + 1);
    EXPECT_EQ (graph().getNodeForId (wide)->getProcessor()->getName(), "Wide");

    block (wide).performMenuItem (843383796);
    // The node is looked up again by id, because a pointer from before the replacement may no
    // longer be the current node.
    auto* node = graph().getNodeForId (wide);
    ASSERT_NE (node, nullptr) << "the block keeps its node id";
    EXPECT_EQ (node->getProcessor()->getName(), "MDA Delay");
    panel().updateComponents();
    ASSERT_NE (panel().getComponentForNode (wide), nullptr);
    EXPECT_EQ (block (wide).getBounds().getCentre(), juce::Point<int> (180, 240)) << "and its place";

    known.clear();

    // The list belongs to the whole program, so the earlier types go back in for the tests that
    // follow.
    for (const auto& type : before)
        known.addType (type);
}

TEST_F (WiringView, TheRecompileThatRemovePostsLooksItsRackspaceUpWhenItRuns)
{
    // Owned by the test and not by the manager, so it can be deleted at a chosen moment, between
    // the removal and the posted compile.
    auto other = std::make_unique<RackSpace> ("Elsewhere", Globals::getInstance(), OSCServer::getInstance());
    const auto gain = other->addNode (std::make_unique<GainControlAudioProcessor> (GainControlAudioProcessor::stereo, Globals::getInstance().getActionBroadcaster()))->nodeId;
    // A handle together with script access makes the node matter to the rackspace's script, so
    // removing it calls for a new compile.
    other->setNodeHandleName (gain, "level");
    other->setNodeScriptEnabled (gain, true);
    panel().setRackSpace (other.get());

    panel().getComponentForNode (gain)->performMenuItem (Block::removeItem);
    EXPECT_EQ (other->getGraph().getNodeForId (gain), nullptr);

    // The rackspace goes before the posted compile runs: the compile finds nothing to do.
    other.reset();
    // Delivers the posted compile now that its rackspace is gone. A message that had kept a plain
    // pointer would reach deleted memory here.
    test::runPendingMessages();
    EXPECT_EQ (panel().getRackSpace(), nullptr);
}

TEST_F (WiringView, AskingForTheGlobalRackspaceChangesNothingWithoutOne)
{
    // The test only means something without a global rackspace, so this is checked first.
    ASSERT_EQ (manager.getGlobalRackSpace(), nullptr);
    const auto before = panel().getBlocks();
    panel().actionListenerCallback (MSG_SHOW_GLOBAL_RACK_SPACE);
    EXPECT_EQ (panel().getRackSpace(), &rack());
    // Compares the component pointers themselves, not just their number, so blocks built anew in
    // place of the old ones would be noticed.
    EXPECT_EQ (panel().getBlocks(), before) << "nothing was built anew";
}

TEST_F (WiringView, HandlesTakeAtMostThirtyLettersDigitsAndUnderscores)
{
    const auto gain = addBlock (std::make_unique<GainControlAudioProcessor> (GainControlAudioProcessor::stereo, Globals::getInstance().getActionBroadcaster()));
    test::ModalAnswers answers;
    answers.then ([] (juce::Component& modal)
    {
        auto* field = test::ModalAnswers::find<juce::TextEditor> (modal);
        ASSERT_NE (field, nullptr);
        // insertTextAtCaret passes the text through the field's input filter, as typing does. The
        // hyphen, the slash and the space drop out and do not count towards the limit:
        // "LeadSynthLayerone_2_" is 20 characters, so ten more letters, a to j, fit into the
        // thirty.
        field->insertTextAtCaret ("Lead-Synth/Layer one_2_abcdefghijklmnopqrstuvwxyz");
        test::ModalAnswers::clickButton (modal, "OK");
    });

    block (gain).performMenuItem (Block::handleItem);
    EXPECT_TRUE (answers.allAnswered());
    EXPECT_EQ (rack().getNodeHandleName (gain), "LeadSynthLayerone_2_abcdefghij");
    EXPECT_TRUE (findItem (block (gain).createMenu(), "OSC Enabled").enabled) << "a block with a handle";
}

TEST_F (WiringView, DuplicatesGoOneBlockAndAFifthBelow)
{
    // The lower panel makes the step easy to tell in fractions: a block 60 pixels high and a fifth
    // more is 72, and 72 / 300 = 0.24.
    view.setSize (600, 300);
    const auto gain = addBlock (std::make_unique<GainControlAudioProcessor> (GainControlAudioProcessor::stereo, Globals::getInstance().getActionBroadcaster()), { 0.5, 0.9 });
    auto& b = block (gain);
    b.mouseDown (mouseEvent (b, { 40, 30 }));
    b.mouseUp (mouseEvent (b, { 40, 30 }));
    const auto before = graph().getNumNodes();
    b.performMenuItem (Block::duplicateItem);
    ASSERT_EQ (graph().getNumNodes(), before + 1);

    // Relies on the graph adding new nodes at the end, so the copy is the last one.
    auto* copy = graph().getNode (graph().getNumNodes() - 1);
    // 0.9 + 0.24 = 1.14. A duplicate's place is not held to 1 as a dragged block's is, so it may
    // lie below the visible panel.
    EXPECT_NEAR ((double) copy->properties["y"], 1.14, 1e-9);
    EXPECT_NEAR ((double) copy->properties["x"], 0.5, 1e-9);
}

TEST_F (WiringView, DisconnectAndRemoveActOnTheGraph)
{
    const auto gain = addBlock (std::make_unique<WideTestPlugin> (2, 2, true));
    // Three of the four connections touch the block: audio in, audio out and MIDI in. The fourth
    // runs past it from the audio input to the output and is the one that has to survive.
    graph().addConnection (rack().getAudioInputNodeId(), 0, gain, 0);
    graph().addConnection (gain, 0, rack().getAudioOutputNodeId(), 0);
    graph().addConnection (rack().getMidiInNodeId(), 0x1000, gain, 0x1000);
    graph().addConnection (rack().getAudioInputNodeId(), 1, rack().getAudioOutputNodeId(), 1);

    block (gain).performMenuItem (Block::disconnectItem);
    EXPECT_EQ (graph().getNumConnections(), 1) << "only the connections of other blocks stay";

    block (gain).performMenuItem (Block::removeItem);
    EXPECT_EQ (graph().getNodeForId (gain), nullptr);
    // Here the menu item itself has to refresh the panel, since the test makes no call to
    // updateComponents.
    EXPECT_EQ (panel().getComponentForNode (gain), nullptr);
}

TEST_F (WiringView, RemovingTheShownRackspaceEmptiesThePanel)
{
    auto other = std::make_unique<RackSpace> ("Elsewhere", Globals::getInstance(), OSCServer::getInstance());
    panel().setRackSpace (other.get());
    // Even a rackspace that nobody has added to shows blocks, namely its own, so the panel has
    // something to lose when it is deleted.
    EXPECT_FALSE (panel().getBlocks().isEmpty());

    // The test does not tell the panel. It has to notice the deletion by itself, let go of the
    // pointer and drop the blocks that belonged to the nodes.
    other.reset();
    EXPECT_EQ (panel().getRackSpace(), nullptr);
    EXPECT_TRUE (panel().getBlocks().isEmpty());
    panel().updateComponents();   // and nothing reaches the deleted rackspace afterwards
}

} // namespace
} // namespace vux
