// The blocks of the wiring view: pins, size, placement, moving and Shift-dropping.
#include "ui/wiring/GraphEditorPanel.h"

#include "app/AppSettings.h"
#include "app/Globals.h"
#include "document/RackSpace.h"
#include "document/RackSpaceGraph.h"
#include "internal/audio/ChameleonAudioProcessor.h"
#include "internal/audio/GainControlAudioProcessor.h"
#include "internal/audio/InternalPlugin.h"
#include "ui/plugin/PluginWindow.h"
#include "widgets/VuxRackLookAndFeel.h"

namespace vux
{

namespace
{
constexpr int midiChannel = AudioProcessorGraph::midiChannelIndex;
constexpr int blockHeight = 60;
constexpr int defaultMaxChannels = 32;

// The settings file may be absent, in which case the fallback applies.
int userSetting (const AppSettings& settings, const char* key, int fallback)
{
    auto* file = settings.userSettings;
    return file != nullptr ? file->getIntValue (key, fallback) : fallback;
}

/** Active channels of the audio device; the rest of the program's channels are virtual. */
int physicalChannelCount (Globals& globals, bool input)
{
    auto* device = globals.getAudioDeviceManager().getCurrentAudioDevice();

    // With no open device the count is 0, which makes all of the program's channels virtual.
    if (device == nullptr)
        return 0;

    const auto available = (input ? device->getInputChannelNames() : device->getOutputChannelNames()).size();
    // A bit set with one bit per device channel. With eight named channels and bits 0 and 1 set,
    // the count is 2.
    const auto active = input ? device->getActiveInputChannels() : device->getActiveOutputChannels();
    int count = 0;

    for (int channel = 0; channel < available; ++channel)
        count += active[channel] ? 1 : 0;

    return count;
}

bool isVirtualChannel (Globals& globals, int channel, bool input)
{
    const auto total = input ? globals.getNumInputChannels() : globals.getNumOutputChannels();
    const auto physical = physicalChannelCount (globals, input);
    // The physical channels come first in the program's numbering. With 8 program channels and 2
    // physical ones, 0 and 1 are physical and 2 to 7 virtual; with 2 and 8, none is virtual.
    return total > physical && channel >= physical;
}

int textWidth (const juce::Font& font, const juce::String& text)
{
    return (int) std::ceil (font.getStringWidthFloat (text));
}

// Collects what the theme needs to draw a block. It runs on each paint and reads the rack space
// afresh, so a changed bypass or script state needs no more than a repaint. The icon is the
// exception: it comes from the block.
VuxRackLookAndFeel::BlockLook describeGraphBlockLook (const GraphEditorPanel::PluginComponent& block, RackSpace& rackSpace)
{
    using Look = VuxRackLookAndFeel::BlockLook;
    const auto nodeId = block.nodeId;
    Look look;
    look.width = block.getWidth();
    look.height = block.getHeight();
    look.kind = block.isAudioInputNode ? Look::Kind::audioInput
                                       : (block.isAudioOutputNode ? Look::Kind::audioOutput : Look::Kind::node);
    look.nodeCategory = rackSpace.getNodeCategory (nodeId);
    look.placeholder = rackSpace.isPlaceholderNode (nodeId);
    look.bypassed = block.getPanel().isNodeBypassed (nodeId);
    look.oscEnabled = rackSpace.isNodeOSCEnabled (nodeId);
    look.scriptEnabled = rackSpace.isNodeScriptEnabled (nodeId);
    look.displayName = rackSpace.getNodeDisplayName (nodeId);
    look.handle = rackSpace.getNodeHandleName (nodeId);
    look.categoryIcon = block.categoryIcon;

    // The gain block's mute switch is its fifth parameter.
    if (auto* node = rackSpace.getGraph().getNodeForId (nodeId))
        if (auto* gain = dynamic_cast<GainControlAudioProcessor*> (node->getProcessor()))
        {
            // The size check guards the index. Parameter values run from 0 to 1, and anything
            // above 0.5 counts as muted.
            const auto& parameters = gain->getParameters();
            look.muted = parameters.size() > 4 && parameters[4]->getValue() > 0.5f;
        }

    return look;
}

} // namespace

//==============================================================================
GraphEditorPanel::PluginComponent::PluginComponent (GraphEditorPanel& owner, juce::uint32 nodeIdToShow)
    : BaseGraphPanelComponent (owner),
      nodeId (nodeIdToShow),
      isAudioInputNode (owner.getRackSpace() != nullptr && nodeIdToShow == owner.getRackSpace()->getAudioInputNodeId()),
      isAudioOutputNode (owner.getRackSpace() != nullptr && nodeIdToShow == owner.getRackSpace()->getAudioOutputNodeId()),
      isPlaceholder (owner.getRackSpace() != nullptr && owner.getRackSpace()->isPlaceholderNode (nodeIdToShow)),
      category (owner.getRackSpace() != nullptr ? owner.getRackSpace()->getNodeCategory (nodeIdToShow) : 0)
{
    // A provisional size; update works out the width from the pins and texts.
    setSize (150, blockHeight);
    setWantsKeyboardFocus (true);

    // Category 0 gets no icon. update does not look the category up again, although it does
    // refresh isPlaceholder.
    if (auto* theme = Globals::getLookAndFeel(); theme != nullptr && category != 0)
        categoryIcon = theme->getBlockCategoryIcon (category);
}

GraphEditorPanel::PluginComponent::~PluginComponent()
{
    pins.clear();
}

// Internal processors show all their channels, while hosted plug-ins and ChameleonAudioProcessor
// are capped by the user setting. A setting below 2 counts as unset: 64 channels show as 16 with a
// setting of 16, but as 32 with a setting of 1.
int GraphEditorPanel::PluginComponent::limitedChannelCount (const juce::AudioProcessor& processor, int count) const
{
    const auto isHosted = dynamic_cast<const InternalPlugin*> (&processor) == nullptr;
    const auto isPlaceholder = dynamic_cast<const ChameleonAudioProcessor*> (&processor) != nullptr;

    if (! isHosted && ! isPlaceholder)
        return count;

    auto limit = userSetting (panel.getServices().settings, "maxChannelsDisplay", defaultMaxChannels);
    return juce::jmin (count, limit < 2 ? defaultMaxChannels : limit);
}

// Brings the block in line with its node: pin counts, size, name, position and, if needed, new
// pins. On false the block has deleted itself, so the caller must not touch it again, and a loop
// over the panel's blocks must allow for the missing entry.
bool GraphEditorPanel::PluginComponent::update()
{
    auto* rackSpace = panel.getRackSpace();
    auto* node = rackSpace != nullptr ? rackSpace->getGraph().getNodeForId (nodeId) : nullptr;

    if (node == nullptr)
    {
        panel.blocks.removeObject (this);   // deletes this block
        return false;
    }

    auto* processor = node->getProcessor();
    const auto audioInputs = processor != nullptr ? limitedChannelCount (*processor, processor->getTotalNumInputChannels()) : 0;
    const auto audioOutputs = processor != nullptr ? limitedChannelCount (*processor, processor->getTotalNumOutputChannels()) : 0;
    // MIDI takes one extra pin on each side where the processor supports it, on top of the capped
    // audio channels.
    const auto inputs = audioInputs + (processor != nullptr && processor->acceptsMidi() ? 1 : 0);
    const auto outputs = audioOutputs + (processor != nullptr && processor->producesMidi() ? 1 : 0);
    // Stored before setSize, because resized spaces the pins by these totals.
    numInputs = inputs;
    numOutputs = outputs;
    isPlaceholder = rackSpace->isPlaceholderNode (nodeId);

    const auto name = rackSpace->getNodeDisplayName (nodeId);
    const auto handle = rackSpace->getNodeHandleName (nodeId);
    const auto* theme = getTheme();
    const auto titleFont = theme != nullptr ? theme->blockTitleFont : juce::Font (13.0f, juce::Font::bold);
    const auto handleFont = theme != nullptr ? theme->blockSubtitleFont : juce::Font (11.0f);
    // The largest need wins. Nine pins ask for 20 * 9 + 80 = 260 and a title 200 wide asks for
    // 240, so the block becomes 260 wide. Texts count for at most 500, giving 540, while pins have
    // no such cap.
    const auto width = juce::jmax (150, 20 * juce::jmax (inputs, outputs) + 80,
                                   juce::jmin (textWidth (titleFont, name), 500) + 40,
                                   juce::jmin (textWidth (handleFont, handle) + 16, 500) + 40);
    setSize (width, blockHeight);

    // The component name doubles as a change detector for the repaint. The "B" makes a bypass
    // switch alter the key even though name and handle stay the same.
    const auto key = name + handle + (panel.isNodeBypassed (nodeId) ? "B" : "");

    if (key != getName())
    {
        setName (key);
        repaint();
    }

    double x = 0.0, y = 0.0;
    getNodePosition (*rackSpace, nodeId, x, y);

    // A position of exactly (0, 0) stands for a block that has not been placed yet.
    if (x == 0.0 && y == 0.0)
        placeAtDefault (*rackSpace, x, y);

    if (auto* parent = getParentComponent())
        setCentrePosition (juce::roundToInt (x * parent->getWidth()), juce::roundToInt (y * parent->getHeight()));

    // Building pins deletes the old components, so it is done only when a total has changed, not
    // on each update.
    if (inputs != builtInputPins || outputs != builtOutputPins)
    {
        builtInputPins = inputs;
        builtOutputPins = outputs;
        rebuildPins (processor, audioInputs, audioOutputs);
    }

    return true;
}

// Chooses a first position as fractions and stores it in the node. In a parent 600 high, a block
// of 60 for audio input gets y = 30 / 600 = 0.05 and touches the top; audio output gets 0.95 and
// touches the bottom; MIDI input gets 0.1.
void GraphEditorPanel::PluginComponent::placeAtDefault (RackSpace& rackSpace, double& x, double& y) const
{
    const auto parentHeight = (double) juce::jmax (1, getParentHeight());

    if (isAudioInputNode)
    {
        x = 0.5;
        y = (getHeight() / 2) / parentHeight;
    }
    else if (isAudioOutputNode)
    {
        x = 0.5;
        y = (parentHeight - getHeight() / 2) / parentHeight;
    }
    else if (nodeId == rackSpace.getMidiInNodeId())
    {
        x = 0.25;
        y = getHeight() / parentHeight;
    }
    else
    {
        auto& random = juce::Random::getSystemRandom();
        // Gives x from 0.10 to 0.89, and y below from 0.20 to 0.79, which keeps the centre away
        // from the edges.
        x = (random.nextInt (80) + 10) / 100.0;
        y = (random.nextInt (60) + 20) / 100.0;
    }

    // Needed in a very low parent: at a height of 40 the MIDI input's y would be 60 / 40 = 1.5.
    x = juce::jlimit (0.0, 1.0, x);
    y = juce::jlimit (0.0, 1.0, y);
    // Stored so that the next update finds a position and does not draw a new random one.
    setNodePosition (rackSpace, nodeId, x, y);
}

// Replaces all pins, so pointers from getPins or findPin are invalid afterwards. A null processor
// leaves the block without pins.
void GraphEditorPanel::PluginComponent::rebuildPins (const juce::AudioProcessor* processor, int audioInputs, int audioOutputs)
{
    pins.clear();

    if (processor == nullptr)
        return;

    const auto addPin = [this] (int channel, bool input, bool isVirtual)
    {
        // The array owns the pin, and the block becomes its parent component.
        addAndMakeVisible (pins.add (std::make_unique<PinComponent> (panel, nodeId, channel, input, isVirtual)));
    };

    // The directions cross over: what the audio output node takes in goes to the device's outputs,
    // so its input pins are checked against the output channels. The audio input node's output
    // pins are checked against the inputs in the same way.
    for (int channel = 0; channel < audioInputs; ++channel)
        addPin (channel, true, isAudioOutputNode && isVirtualChannel (panel.getServices().globals, channel, false));

    if (processor->acceptsMidi())
        addPin (midiChannel, true, false);

    for (int channel = 0; channel < audioOutputs; ++channel)
        addPin (channel, false, isAudioInputNode && isVirtualChannel (panel.getServices().globals, channel, true));

    if (processor->producesMidi())
        addPin (midiChannel, false, false);

    // The block's size may not have changed, and then setSize would not call resized; without this
    // call the new pins would have no bounds.
    resized();
}

juce::Array<GraphEditorPanel::PinComponent*> GraphEditorPanel::PluginComponent::getPins() const
{
    juce::Array<PinComponent*> result;

    for (auto* pin : pins)
        result.add (pin);

    return result;
}

// The MIDI pin is found under midiChannelIndex. A channel beyond the display cap has no pin and
// gives null.
GraphEditorPanel::PinComponent* GraphEditorPanel::PluginComponent::findPin (int channel, bool input) const
{
    for (auto* pin : pins)
        if (pin->channel == channel && pin->isInput == input)
            return pin;

    return nullptr;
}

void GraphEditorPanel::PluginComponent::resized()
{
    const auto* theme = getTheme();
    const auto size = theme != nullptr ? theme->pinSize : 13;

    for (auto* pin : pins)
    {
        const auto total = pin->isInput ? numInputs : numOutputs;
        // The MIDI pin has no position of its own in the channel order, so it takes the last slot.
        const auto index = pin->channel == midiChannel ? total - 1 : pin->channel;
        // Spreads the pin centres evenly. With a width of 150, two inputs and a pin size of 13,
        // the centres are at 50 and 100, the left edges at 44 and 94.
        const auto left = juce::roundToInt (getWidth() * (index + 1) / (double) (total + 1)) - size / 2;
        pin->setBounds (left, pin->isInput ? 0 : getHeight() - size, size, size);
    }
}

// Pins are hit anywhere, but the strips between them are not, so clicks there reach what lies
// behind the block. At 150 by 60 with pins of 13, the body covers x from 3 to 143 and y from 13 to
// 46.
bool GraphEditorPanel::PluginComponent::hitTest (int x, int y)
{
    for (auto* pin : pins)
        if (pin->getBounds().contains (x, y))
            return true;

    const auto* theme = getTheme();
    const auto size = theme != nullptr ? theme->pinSize : 13;
    return ! (x < 3 || x >= getWidth() - 6 || y < size || y >= getHeight() - size);
}

void GraphEditorPanel::PluginComponent::paint (juce::Graphics& g)
{
    auto* theme = getTheme();
    auto* rackSpace = panel.getRackSpace();

    if (theme != nullptr && rackSpace != nullptr)
        theme->drawPluginBlock (g, describeGraphBlockLook (*this, *rackSpace));
}


juce::AttributedString GraphEditorPanel::PluginComponent::getInfoText() const
{
    auto* rackSpace = panel.getRackSpace();

    if (rackSpace == nullptr)
        return {};

    auto text = rackSpace->getNodeTooltip (nodeId);
    text.setColour (findColour (juce::TooltipWindow::textColourId));
    return text;
}

//==============================================================================
void GraphEditorPanel::PluginComponent::mouseEnter (const juce::MouseEvent&)
{
    auto* settings = panel.getServices().settings.userSettings;

    if (settings != nullptr && ! settings->getBoolValue ("showPluginInfoOnMouseOver", true))
        return;

    // A block right of the panel's middle gets its bubble on the left, towards the centre, where
    // there is more room.
    const auto rightOfCentre = panel.getWidth() / 2 < getX() + getWidth() / 2;
    panel.showInfoBubble (*this, rightOfCentre ? juce::BubbleComponent::left : juce::BubbleComponent::right);
}

void GraphEditorPanel::PluginComponent::mouseExit (const juce::MouseEvent&)
{
    panel.hideInfoBubble();
}

void GraphEditorPanel::PluginComponent::mouseDown (const juce::MouseEvent& e)
{
    // Kept so that mouseUp can put the block back after a Shift-drop.
    startX = startY = 0.0;

    if (auto* rackSpace = panel.getRackSpace())
    {
        if (auto* node = rackSpace->getGraph().getNodeForId (nodeId))
        {
            startX = (double) node->properties.getWithDefault ("x", 0.0);
            startY = (double) node->properties.getWithDefault ("y", 0.0);
        }
    }

    // Taken on the screen because the block moves under the mouse during the drag.
    startPosition = getScreenPosition();
    toFront (true);

    if (e.mods.isPopupMenu())
        showMenu();
}

void GraphEditorPanel::PluginComponent::mouseDrag (const juce::MouseEvent& e)
{
    auto* rackSpace = panel.getRackSpace();

    if (e.mods.isPopupMenu() || rackSpace == nullptr)
        return;

    // Works from the start position plus the whole offset, not step by step, so rounding does not
    // add up and a block held at the edge follows again once the pointer returns.
    const auto topLeft = panel.getLocalPoint (nullptr, startPosition + e.getOffsetFromDragStart());
    // The limits apply to the centre, so up to half a block may stick out of the panel. A left
    // edge of 125 and a width of 150 in a panel 800 wide give 200 / 800 = 0.25.
    const auto x = juce::jlimit (0.0, 1.0, (topLeft.x + getWidth() / 2) / (double) juce::jmax (1, panel.getWidth()));
    const auto y = juce::jlimit (0.0, 1.0, (topLeft.y + getHeight() / 2) / (double) juce::jmax (1, panel.getHeight()));
    setNodePosition (*rackSpace, nodeId, x, y);
    setCentrePosition (juce::roundToInt (x * panel.getWidth()), juce::roundToInt (y * panel.getHeight()));
    refitAttachedCables();
}

void GraphEditorPanel::PluginComponent::refitAttachedCables()
{
    // A cable counts if either of its ends is at this block; the others have not moved.
    for (auto* cable : panel.cables)
        if (cable->getSourceNodeId() == nodeId || cable->getDestNodeId() == nodeId)
            cable->refitIfMoved();
}

void GraphEditorPanel::PluginComponent::mouseUp (const juce::MouseEvent& e)
{
    if (e.getNumberOfClicks() == 2 && ! e.mouseWasDraggedSinceMouseDown())
    {
        openEditorWindow (PluginWindow::normal);
        return;
    }

    auto* rackSpace = panel.getRackSpace();
    PluginComponent* other = nullptr;
    int side = 0;

    // In all other cases the block stays where mouseDrag has put it.
    if (! e.mods.isShiftDown() || rackSpace == nullptr || ! findOverlappingBlock (other, side))
        return;

    // The upper block is the source: side 1 means that this one lies above the other, so signals
    // run downwards.
    if (side == 1)
        panel.toggleBlockConnection (*this, *other);
    else
        panel.toggleBlockConnection (*other, *this);

    if (auto* node = rackSpace->getGraph().getNodeForId (nodeId))
    {
        const auto panelHeight = (double) juce::jmax (1, panel.getHeight());

        if (e.mods.isAltDown())
        {
            // Alt keeps the block near the drop and moves it off the other one. The value is the
            // new centre: with its top at 200 and a height of 60, side 1 moves the centre from 230
            // to 190, and side 2 moves it to 270.
            node->properties.set ("y", side == 1 ? (getY() - 10) / panelHeight : (getBottom() + 10) / panelHeight);
        }
        else
        {
            node->properties.set ("x", startX);
            node->properties.set ("y", startY);
        }
    }

    // The new position was written only to the node; a block moves when its update reads it.
    panel.updateComponents();
}

// Takes the first overlapping block in the panel's order, not the one with the largest overlap.
// The two output arguments are left alone when the result is false.
bool GraphEditorPanel::PluginComponent::findOverlappingBlock (PluginComponent*& other, int& side) const
{
    for (auto* block : panel.getBlocks())
    {
        if (block == this || block->getBounds().isEmpty() || getBounds().isEmpty()
            || ! block->getBounds().intersects (getBounds()))
            continue;

        other = block;
        // Compares the other block's middle with this one's top. For another block at y = 100 and
        // 60 high the middle is 130: a top at 140 gives 2, a top at 120 gives 1.
        side = block->getY() + block->getHeight() / 2 < getY() ? 2 : 1;
        return true;
    }

    return false;
}

//==============================================================================
void GraphEditorPanel::toggleBlockConnection (PluginComponent& source, PluginComponent& destination)
{
    if (rackSpace == nullptr)
        return;

    auto& graph = rackSpace->getGraph();
    const auto sourceOutputs = source.getNumOutputs(), sourceInputs = source.getNumBuiltInputPins();
    const auto destOutputs = destination.getNumOutputs(), destInputs = destination.getNumBuiltInputPins();

    // Matches cables in both directions, but only on channels within the pin counts; a cable on a
    // channel past them is neither noticed nor removed.
    const auto between = [&] (const AudioProcessorGraph::Connection& c)
    {
        return (c.sourceNodeId == source.nodeId && c.destNodeId == destination.nodeId
                && juce::isPositiveAndBelow (c.sourceChannelIndex, sourceOutputs)
                && juce::isPositiveAndBelow (c.destChannelIndex, destInputs))
            || (c.sourceNodeId == destination.nodeId && c.destNodeId == source.nodeId
                && juce::isPositiveAndBelow (c.sourceChannelIndex, destOutputs)
                && juce::isPositiveAndBelow (c.destChannelIndex, sourceInputs));
    };

    bool connected = false;

    for (int i = 0; i < graph.getNumConnections() && ! connected; ++i)
        connected = between (*graph.getConnection (i));

    if (connected)
    {
        // Runs backwards because removing an entry shifts the later ones down, which would make a
        // forward loop skip some.
        for (int i = graph.getNumConnections(); --i >= 0;)
        {
            if (between (*graph.getConnection (i)))
            {
                graph.removeConnection (i);
                rackSpace->changed();
            }
        }

        return;
    }

    if (destInputs < 1)
        return;

    const auto sourceOutputPins = source.getNumBuiltOutputPins();
    // Where the source's first output pin lies, roughly, from its left edge; offsetOf gives the
    // horizontal distance from there to the destination's input k.
    const auto gap = (source.getWidth() - 10) / (sourceOutputPins + 1);
    const auto span = destination.getWidth() - 10;
    const auto offsetOf = [&] (int k)
    {
        return std::abs ((k + 1) * span / (destInputs + 1) + destination.getX() - gap - source.getX());
    };

    int first = 0;

    // The distance falls and then rises with k, so the first step without gain ends the search.
    // Take a source at x = 200, 150 wide with two outputs, so its pin is at 246, and a destination
    // at x = 100, 240 wide with eight inputs: inputs 4, 5 and 6 are 19, 7 and 32 away, so first is
    // 5.
    while (first + 1 < destInputs && offsetOf (first + 1) < offsetOf (first))
        ++first;

    // Makes at most two cables; in that example outputs 0 and 1 go to inputs 5 and 6.
    for (int i = 0; i < juce::jmin (sourceOutputPins, destInputs, 2); ++i)
    {
        graph.addConnection (source.nodeId, i, destination.nodeId, first + i);
        rackSpace->changed();
    }
}

} // namespace vux
