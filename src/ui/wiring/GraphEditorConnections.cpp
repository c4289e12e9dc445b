// Pins, cables and the dragging of connections in the wiring view.
#include "ui/wiring/GraphEditorPanel.h"

#include "app/Globals.h"
#include "document/RackSpace.h"
#include "document/RackSpaceGraph.h"
#include "internal/audio/IOAudioProcessor.h"
#include "widgets/VuxRackLookAndFeel.h"

#include <juce_gui_extra/juce_gui_extra.h>

namespace vux
{

namespace
{
constexpr int midiChannel = AudioProcessorGraph::midiChannelIndex;
constexpr float cableEndMargin = 7.0f;     // a press this close to a cable's end reaches the pin below
// Start value for the search for the nearest block: a block has to be closer than this to be
// found.
constexpr int farAway = 16777215;

// The prefix avoids saying the direction twice. An input called "Input 1" becomes "Audio: Input
// 1", while one called "Left" becomes "Audio In: Left".
juce::String audioPinText (const juce::String& name, bool isInput)
{
    const auto word = isInput ? "input" : "output";

    if (name.containsIgnoreCase (word))
        return "Audio: " + name;

    return (isInput ? "Audio In: " : "Audio Out: ") + name;
}

// MIDI is settled before any lookup, so its text does not depend on the node. For audio, a missing
// rackspace, node or processor gives an empty text, and the channels of an IOAudioProcessor keep
// their own names without a prefix.
juce::String pinText (const RackSpace* rackSpace, juce::uint32 nodeId, int channel, bool isInput)
{
    if (channel == midiChannel)
        return isInput ? "MIDI Input" : "MIDI Output";

    auto* node = rackSpace != nullptr ? rackSpace->getGraph().getNodeForId (nodeId) : nullptr;
    auto* processor = node != nullptr ? node->getProcessor() : nullptr;

    if (processor == nullptr)
        return {};

    if (auto* io = dynamic_cast<IOAudioProcessor*> (processor))
        return io->getChannelName (channel);

    return audioPinText (isInput ? processor->getInputChannelName (channel) : processor->getOutputChannelName (channel), isInput);
}

// The result is in the coordinates of the component's parent. For a block that is the panel; for a
// pin it is the block, so findMagneticPin has to add the block's position.
juce::Point<int> centreOf (const juce::Component& c)
{
    return { c.getX() + c.getWidth() / 2, c.getY() + c.getHeight() / 2 };
}

// The fraction is cut off, so 7.9 counts as 7. Distances that differ by less than a pixel can
// therefore tie.
int distanceBetween (juce::Point<int> a, juce::Point<int> b)
{
    return (int) a.getDistanceFrom (b);
}
} // namespace

//==============================================================================
VuxRackLookAndFeel* GraphEditorPanel::BaseGraphPanelComponent::getTheme() const
{
    // The result is null under any other look and feel. The callers here then use a default size
    // or thickness, or draw nothing.
    return dynamic_cast<VuxRackLookAndFeel*> (&getLookAndFeel());
}

void GraphEditorPanel::BaseGraphPanelComponent::setInfoText (const juce::String& text)
{
    // The text is emptied first because append adds to what is there. dragConnector reads it back
    // from the pin to use it as the cable's tooltip.
    infoText = {};
    infoText.setJustification (juce::Justification::left);
    infoText.setWordWrap (juce::AttributedString::byWord);
    infoText.setLineSpacing (0.0f);
    infoText.setReadingDirection (juce::AttributedString::natural);
    infoText.append (text, juce::Font (14.0f), findColour (juce::TooltipWindow::textColourId));
}

//==============================================================================
GraphEditorPanel::PinComponent::PinComponent (GraphEditorPanel& owner, juce::uint32 nodeIdToUse, int channelIndex,
                                              bool isInputPin, bool isVirtualChannel)
    : BaseGraphPanelComponent (owner), nodeId (nodeIdToUse), channel (channelIndex),
      isInput (isInputPin), isVirtual (isVirtualChannel)
{
    auto text = pinText (owner.getRackSpace(), nodeId, channel, isInput);

    if (isVirtual)
        text << " (Virtual)";

    setInfoText (text);
    const auto* theme = getTheme();
    const auto size = theme != nullptr ? theme->pinSize : 13;
    setSize (size, size);
}

// A pin can be deleted while a cable is being dragged over it. Clearing the shared pointer keeps
// dragConnector and endDraggingConnector from using a deleted pin.
GraphEditorPanel::PinComponent::~PinComponent()
{
    if (currentTargetPin == this)
        currentTargetPin = nullptr;
}

void GraphEditorPanel::PinComponent::setHighlighted (bool shouldBeHighlighted)
{
    highlighted = shouldBeHighlighted;
    repaint();
}

void GraphEditorPanel::PinComponent::mouseMove (const juce::MouseEvent&)
{
    setHighlighted (true);
}

void GraphEditorPanel::PinComponent::mouseEnter (const juce::MouseEvent&)
{
    // The bubble appears above an input pin and below an output pin. While a cable is dragged,
    // dragConnector puts it on the opposite side.
    panel.showInfoBubble (*this, isInput ? juce::BubbleComponent::above : juce::BubbleComponent::below);
    setHighlighted (true);
}

void GraphEditorPanel::PinComponent::mouseExit (const juce::MouseEvent&)
{
    setHighlighted (false);
    panel.hideInfoBubble();
}

// Node id 0 marks the loose end of a cable. A press on an input pin fixes the destination and
// leaves the source open, and a press on an output pin does the reverse. The loose end borrows
// this pin's channel until it finds a target, which lets isMidi answer correctly during the drag.
void GraphEditorPanel::PinComponent::mouseDown (const juce::MouseEvent& e)
{
    if (isInput)
        panel.beginConnectorDrag (0, channel, nodeId, channel, e);
    else
        panel.beginConnectorDrag (nodeId, channel, 0, channel, e);
}

// Mouse events keep going to the component that was pressed, even when the pointer is far away
// from it. The pin therefore hands the rest of the drag to the panel.
void GraphEditorPanel::PinComponent::mouseDrag (const juce::MouseEvent& e)
{
    panel.dragConnector (e);
}

void GraphEditorPanel::PinComponent::mouseUp (const juce::MouseEvent& e)
{
    panel.endDraggingConnector (e);
}

void GraphEditorPanel::PinComponent::paint (juce::Graphics& g)
{
    if (auto* theme = getTheme())
        theme->drawPin (g, { getWidth(), getHeight(), isInput, channel == AudioProcessorGraph::midiChannelIndex, isVirtual }, highlighted);
}

//==============================================================================
GraphEditorPanel::ConnectorComponent::ConnectorComponent (GraphEditorPanel& owner)
    : BaseGraphPanelComponent (owner)
{
}

// One end is enough, since either of them may still be loose.
bool GraphEditorPanel::ConnectorComponent::isMidi() const noexcept
{
    return sourceChannel == midiChannel || destChannel == midiChannel;
}

// All four values have to match, because two nodes can be joined by several cables on different
// channels.
bool GraphEditorPanel::ConnectorComponent::carries (juce::uint32 source, int sourceChannelIndex,
                                                    juce::uint32 dest, int destChannelIndex) const noexcept
{
    return sourceNodeId == source && sourceChannel == sourceChannelIndex
        && destNodeId == dest && destChannel == destChannelIndex;
}

// The cable's input is its source end, which sits on an output pin of the source node. setOutput
// is the counterpart and refers to an input pin of the destination node.
void GraphEditorPanel::ConnectorComponent::setInput (juce::uint32 nodeId, int channel)
{
    if (nodeId != sourceNodeId || channel != sourceChannel)
    {
        sourceNodeId = nodeId;
        sourceChannel = channel;
        refitIfMoved();
    }
}

void GraphEditorPanel::ConnectorComponent::setOutput (juce::uint32 nodeId, int channel)
{
    if (nodeId != destNodeId || channel != destChannel)
    {
        destNodeId = nodeId;
        destChannel = channel;
        refitIfMoved();
    }
}

// Both ends are given in panel coordinates. They start from the last known points and are replaced
// by the pin's centre where an end is attached, so a loose end, or one whose block or pin cannot
// be found, stays where it was.
void GraphEditorPanel::ConnectorComponent::getPoints (float& x1, float& y1, float& x2, float& y2) const
{
    x1 = lastInputPoint.x;
    y1 = lastInputPoint.y;
    x2 = lastOutputPoint.x;
    y2 = lastOutputPoint.y;

    const auto pinCentre = [this] (juce::uint32 nodeId, int channel, bool input, float& x, float& y)
    {
        if (nodeId == 0)
            return;

        if (auto* block = panel.getComponentForNode (nodeId))
        {
            if (auto* pin = block->findPin (channel, input))
            {
                // A pin's position is relative to its block, so the block's position is added. A
                // pin 13 wide at x 20 in a block at x 100 has its centre at 126.5.
                x = (float) (pin->getX() + block->getX()) + pin->getWidth() * 0.5f;
                y = (float) (pin->getY() + block->getY()) + pin->getHeight() * 0.5f;
            }
        }
    };

    // The source end looks for an output pin and the destination end for an input pin. The same
    // channel number can exist on both sides of a block, so the flag matters.
    pinCentre (sourceNodeId, sourceChannel, false, x1, y1);
    pinCentre (destNodeId, destChannel, true, x2, y2);
}

// The points stored by resized are compared with the current ones, which makes the call cheap when
// neither pin has moved.
void GraphEditorPanel::ConnectorComponent::refitIfMoved()
{
    float x1, y1, x2, y2;
    getPoints (x1, y1, x2, y2);

    if (juce::Point<float> (x1, y1) != lastInputPoint || juce::Point<float> (x2, y2) != lastOutputPoint)
        resizeToFit();
}

// The end without a node is the one that moves. Storing the point is enough, because getPoints
// keeps the stored value for an end whose node id is 0.
void GraphEditorPanel::ConnectorComponent::moveLooseEnd (juce::Point<float> panelPoint)
{
    if (sourceNodeId != 0)
        lastOutputPoint = panelPoint;
    else
        lastInputPoint = panelPoint;

    resizeToFit();
}

void GraphEditorPanel::ConnectorComponent::resizeToFit()
{
    float x1, y1, x2, y2;
    getPoints (x1, y1, x2, y2);

    // A margin of 4 on each side leaves room for the thickness of the line, also when the cable
    // runs straight down. Ends at x 100 and 160 give a left edge of 96 and a width of 68.
    const juce::Rectangle<int> wanted ((int) (juce::jmin (x1, x2) - 4.0f), (int) (juce::jmin (y1, y2) - 4.0f),
                                       (int) (std::abs (x1 - x2) + 8.0f), (int) (std::abs (y1 - y2) + 8.0f));

    // The path can change while the bounds stay.
    if (wanted == getBounds())
        resized();
    else
        setBounds (wanted);

    repaint();
}

// The end points are stored in panel coordinates for later comparisons and hit tests, while the
// paths are built relative to the cable's own corner.
void GraphEditorPanel::ConnectorComponent::resized()
{
    float x1, y1, x2, y2;
    getPoints (x1, y1, x2, y2);
    lastInputPoint = { x1, y1 };
    lastOutputPoint = { x2, y2 };

    const auto px1 = x1 - (float) getX(), py1 = y1 - (float) getY();
    const auto px2 = x2 - (float) getX(), py2 = y2 - (float) getY();
    const auto dy = py2 - py1;

    juce::Path centreLine;
    centreLine.startNewSubPath (px1, py1);
    // The control points lie straight below or above the ends at one and two thirds of the height,
    // so the cable leaves each pin vertically. From (4, 4) to (64, 94) they are at about (4, 34)
    // and (64, 64).
    centreLine.cubicTo (px1, py1 + dy * 0.3333f, px2, py1 + dy * 0.6666f, px2, py2);

    const auto* theme = getTheme();
    const auto thickness = theme != nullptr ? theme->connectionThickness : 2.0f;
    linePath.clear();
    hitPath.clear();
    // The area that reacts to the mouse is 5 wider than the drawn line: a cable 2 thick can be
    // grabbed within 3.5 of its centre.
    juce::PathStrokeType (thickness + 5.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt)
        .createStrokedPath (hitPath, centreLine);
    juce::PathStrokeType (thickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt)
        .createStrokedPath (linePath, centreLine);
    linePath.setUsingNonZeroWinding (true);
}

// Returning false lets the mouse reach whatever lies underneath. Near its ends the cable gives way
// to the pins: a press 5 away from an end passes through, one 12 away takes the cable.
bool GraphEditorPanel::ConnectorComponent::hitTest (int x, int y)
{
    if (! hitPath.contains ((float) x, (float) y))
        return false;

    // The stored end points are in panel coordinates, so the local position is converted before
    // measuring.
    const juce::Point<float> point ((float) (x + getX()), (float) (y + getY()));
    return point.getDistanceFrom (lastInputPoint) > cableEndMargin && point.getDistanceFrom (lastOutputPoint) > cableEndMargin;
}

void GraphEditorPanel::ConnectorComponent::paint (juce::Graphics& g)
{
    if (auto* theme = getTheme())
        theme->drawConnector (g, getLinePath(), isMidi(), highlighted);
}

void GraphEditorPanel::ConnectorComponent::setHighlighted (bool shouldBeHighlighted)
{
    highlighted = shouldBeHighlighted;
    repaint();
}

void GraphEditorPanel::ConnectorComponent::mouseMove (const juce::MouseEvent&)  { setHighlighted (true); }
void GraphEditorPanel::ConnectorComponent::mouseEnter (const juce::MouseEvent&) { setHighlighted (true); }
void GraphEditorPanel::ConnectorComponent::mouseExit (const juce::MouseEvent&)  { setHighlighted (false); }

// Only the connection in the graph goes; the component keeps its node ids and channels. mouseDrag
// relies on that when it turns the cable into a loose one right afterwards.
void GraphEditorPanel::ConnectorComponent::removeFromGraph()
{
    if (auto* rackSpace = panel.getRackSpace())
    {
        rackSpace->getGraph().removeConnection (sourceNodeId, sourceChannel, destNodeId, destChannel);
        rackSpace->changed();
    }
}

void GraphEditorPanel::ConnectorComponent::mouseDown (const juce::MouseEvent& e)
{
    // Each press starts undecided, and only a real movement in mouseDrag makes it a drag.
    dragging = false;

    if (! e.mods.isPopupMenu())
        return;

    juce::PopupMenu menu;
    menu.addItem (1000, "Remove this connection");

    // The menu runs the message loop, and a refresh meanwhile deletes a cable whose
    // connection went.
    const SafePointer<ConnectorComponent> alive (this);

    if (menu.showMenu (juce::PopupMenu::Options().withMousePosition()) == 1000 && alive != nullptr)
    {
        removeFromGraph();
        refitIfMoved();
    }
}

void GraphEditorPanel::ConnectorComponent::mouseDrag (const juce::MouseEvent& e)
{
    // The cable was detached by an earlier event of this drag, so the panel only has to follow the
    // mouse.
    if (dragging)
    {
        panel.dragConnector (e);
        return;
    }

    // A plain click must not tear the cable off, so nothing happens until the mouse has really
    // moved. The popup button belongs to the menu.
    if (! e.mouseWasDraggedSinceMouseDown() || e.mods.isPopupMenu())
        return;

    dragging = true;
    // The connection leaves the graph as soon as the drag begins. Letting go over empty space
    // therefore removes it for good, since endDraggingConnector adds nothing without a target.
    removeFromGraph();

    // The event position is relative to the cable, and its own position is added to compare it
    // with the stored points.
    const auto mouse = e.position + getPosition().toFloat();
    const auto d1 = mouse.getDistanceFrom (lastInputPoint);
    const auto d2 = mouse.getDistanceFrom (lastOutputPoint);

    // The end nearer to the mouse comes loose. At 10 from the source and 80 from the destination,
    // the source becomes 0 and the destination stays attached.
    if (d2 > d1)
        panel.beginConnectorDrag (0, sourceChannel, destNodeId, destChannel, e);
    else
        panel.beginConnectorDrag (sourceNodeId, sourceChannel, 0, destChannel, e);
}

// Without a drag there is nothing to end; the panel is only told when mouseDrag has handed the
// cable over.
void GraphEditorPanel::ConnectorComponent::mouseUp (const juce::MouseEvent& e)
{
    if (dragging)
        panel.endDraggingConnector (e);   // deletes this cable
}

//==============================================================================
void GraphEditorPanel::beginConnectorDrag (juce::uint32 sourceNodeId, int sourceChannel,
                                           juce::uint32 destNodeId, int destChannel, const juce::MouseEvent& e)
{
    // An existing cable is grabbed when the event came from one in the list; otherwise the drag
    // started at a pin and needs a new cable.
    auto* grabbed = dynamic_cast<ConnectorComponent*> (e.originalComponent);

    if (grabbed != nullptr && grabbed != draggingConnector.get() && cables.contains (grabbed))
    {
        // The cable is taken out of the list without being deleted, and draggingConnector becomes
        // its owner. It has to be the same component, because it is the one receiving the mouse
        // events of this drag.
        cables.removeObject (grabbed, false);
        draggingConnector.reset (grabbed);
    }
    else if (draggingConnector == nullptr)
    {
        draggingConnector = std::make_unique<ConnectorComponent> (*this);
    }

    draggingConnector->setInput (sourceNodeId, sourceChannel);
    draggingConnector->setOutput (destNodeId, destChannel);
    addAndMakeVisible (*draggingConnector);
    draggingConnector->toFront (false);
    // The same event places the loose end under the mouse at once and looks for a first target.
    dragConnector (e);
}

// Blocks are compared by their centres, and the first one wins a tie. The excluded block is the
// one holding the fixed end; the result is null when there is no other.
GraphEditorPanel::PluginComponent* GraphEditorPanel::findNearestBlock (juce::Point<int> mouse, const PluginComponent* excluded) const
{
    PluginComponent* nearest = nullptr;
    auto best = farAway;

    for (auto* block : getBlocks())
    {
        if (block == excluded)
            continue;

        if (const auto distance = distanceBetween (centreOf (*block), mouse); distance < best)
        {
            best = distance;
            nearest = block;
        }
    }

    return nearest;
}

// The cable is drawn to pins of the nearest other block. Without a fixed block there is no
// distance to measure against and so no attraction.
GraphEditorPanel::PinComponent* GraphEditorPanel::findMagneticPin (juce::Point<int> mouse, const PluginComponent* fixedBlock) const
{
    auto* block = findNearestBlock (mouse, fixedBlock);

    if (block == nullptr || block->getNumChildComponents() == 0 || fixedBlock == nullptr)
        return nullptr;

    // The reach grows with the distance between the blocks: with centres 400 apart, a pin has to
    // be less than 100 from the mouse. Pins of both directions are considered, and dragConnector
    // decides whether one fits.
    const auto threshold = distanceBetween (centreOf (*fixedBlock), centreOf (*block)) / 4;
    PinComponent* nearest = nullptr;
    auto best = threshold;

    for (auto* pin : block->getPins())
    {
        const auto distance = distanceBetween (centreOf (*pin) + block->getPosition(), mouse);

        if (distance < best)
        {
            best = distance;
            nearest = pin;
        }
    }

    return nearest;
}

// This finds the pin directly under a point given in panel coordinates. It goes through the blocks
// from the last to the first, so a later block wins where two overlap.
GraphEditorPanel::PinComponent* GraphEditorPanel::findPinAt (float x, float y) const
{
    const auto blocksNow = getBlocks();

    for (int i = blocksNow.size(); --i >= 0;)
    {
        auto* block = blocksNow.getUnchecked (i);
        const auto local = juce::Point<float> (x, y) - block->getPosition().toFloat();

        // getComponentAt may also return the block itself or another child, and the cast rejects
        // everything but pins.
        if (auto* pin = dynamic_cast<PinComponent*> (block->getComponentAt (local)))
            return pin;
    }

    return nullptr;
}

// Each mouse movement chooses a target pin and moves the loose end. The target is kept in
// currentTargetPin, from which endDraggingConnector makes the connection.
void GraphEditorPanel::dragConnector (const juce::MouseEvent& e)
{
    if (draggingConnector == nullptr)
        return;

    auto& cable = *draggingConnector;
    cable.setTooltip ({});
    // The event can come from a pin or from a cable, so its position is converted to the panel
    // first.
    const auto mouse = e.getEventRelativeTo (this).position;

    // Exactly the attached end names a node, since the loose one has id 0. That node's block is
    // left out of the magnetic search.
    auto* fixedBlock = getComponentForNode (cable.getSourceNodeId() != 0 ? cable.getSourceNodeId() : cable.getDestNodeId());
    auto* pin = findMagneticPin (mouse.toInt(), fixedBlock);

    // When no pin attracts the cable, one directly under the mouse still counts, and this search
    // includes the block of the fixed end.
    if (pin == nullptr)
        pin = findPinAt (mouse.x, mouse.y);

    if (pin != nullptr)
    {
        auto source = cable.getSourceNodeId(), dest = cable.getDestNodeId();
        auto sourceChannel = cable.getSourceChannel(), destChannel = cable.getDestChannel();

        // Only the loose end is filled in, and only by a pin of the right direction: an output pin
        // for a missing source, an input pin for a missing destination.
        if (source == 0 && ! pin->isInput)
        {
            source = pin->nodeId;
            sourceChannel = pin->channel;
        }
        else if (dest == 0 && pin->isInput)
        {
            dest = pin->nodeId;
            destChannel = pin->channel;
        }

        if (rackSpace != nullptr && rackSpace->getGraph().canConnect (source, sourceChannel, dest, destChannel))
        {
            cable.setTooltip (pin->getInfoText().getText());

            // The previous target loses its highlight before the pointer moves on, as nothing
            // refers to it afterwards.
            if (currentTargetPin != nullptr && currentTargetPin != pin)
                currentTargetPin->setHighlighted (false);

            currentTargetPin = pin;
            showInfoBubble (*pin, pin->isInput ? juce::BubbleComponent::below : juce::BubbleComponent::above);
            pin->setHighlighted (true);
        }
    }
    else if (currentTargetPin != nullptr)
    {
        currentTargetPin->setHighlighted (false);
        hideInfoBubble();
        currentTargetPin = nullptr;
    }

    // The end follows the mouse even when a pin attracts it. The highlight and the bubble show
    // which pin would be connected.
    cable.moveLooseEnd (mouse);
}

void GraphEditorPanel::endDraggingConnector (const juce::MouseEvent& e)
{
    if (draggingConnector == nullptr)
        return;

    draggingConnector->setTooltip ({});
    // Everything needed is copied before the reset, which deletes the cable. When the call came
    // from the cable's own mouseUp, that is the very object whose method is still running.
    auto source = draggingConnector->getSourceNodeId(), dest = draggingConnector->getDestNodeId();
    auto sourceChannel = draggingConnector->getSourceChannel(), destChannel = draggingConnector->getDestChannel();
    draggingConnector.reset();

    auto* target = currentTargetPin;

    // Without a target the cable just disappears. A connection that was torn off for this drag has
    // already left the graph.
    if (target == nullptr)
        return;

    target->setHighlighted (false);
    currentTargetPin = nullptr;

    const auto sourceWasSet = source != 0;

    // The two flags must agree: a cable with a fixed source needs an input pin, and one with a
    // fixed destination needs an output pin.
    if (sourceWasSet == target->isInput && rackSpace != nullptr)
    {
        if (sourceWasSet)
        {
            dest = target->nodeId;
            destChannel = target->channel;
        }
        else
        {
            source = target->nodeId;
            sourceChannel = target->channel;
        }

        auto& graph = rackSpace->getGraph();
        graph.addConnection (source, sourceChannel, dest, destChannel);
        rackSpace->changed();

        if (e.mods.isShiftDown())
        {
            // With shift held, the neighbouring channel is connected too, so a stereo pair takes
            // one drag. An even source channel takes the one above and an odd one the one below: 0
            // to 0 adds 1 to 1, and 1 to 1 adds 0 to 0.
            const auto d = sourceChannel % 2 == 0 ? 1 : -1;
            graph.addConnection (source, sourceChannel + d, dest, destChannel + d);
            rackSpace->changed();
        }
    }

    hideInfoBubble();
    // The dragged cable is gone by now, so the panel is refreshed to match the graph.
    updateComponents();
}

} // namespace vux
