/*
 * Provides the parts of a rackspace's wiring view and leaves their drawing to the look-and-feel.
 * Pins, cables and blocks look up the theme at each paint and pass themselves to it, so it reads
 * their fields to decide how they look. Under a look-and-feel of another type they draw nothing.
 * The panel itself keeps a reference to the rackspace, which must outlive it, and answers from the
 * rackspace's graph whether a block is bypassed.
 */
#include "ui/GraphEditorPanel.h"

#include "engine/RackSpace.h"
#include "engine/RackSpaceGraph.h"
#include "widgets/VuxRackLookAndFeel.h"

namespace vux
{

namespace
{
// Null when the component's look-and-feel is of another type, so each caller checks the result.
// The lookup climbs the parents and ends at the default one.
VuxRackLookAndFeel* themeOf (juce::Component& component)
{
    return dynamic_cast<VuxRackLookAndFeel*> (&component.getLookAndFeel());
}
} // namespace

GraphEditorPanel::GraphEditorPanel (RackSpace& rackSpaceToShow)
    : rackSpace (rackSpaceToShow)
{
}

GraphEditorPanel::~GraphEditorPanel() = default;

bool GraphEditorPanel::isNodeBypassed (juce::uint32 nodeId) const
{
    if (nodeId == rackSpace.getAudioInputNodeId() || nodeId == rackSpace.getAudioOutputNodeId())
        return false;

    auto* node = rackSpace.getGraph().getNodeForId (nodeId);
    // An id without a node, or a node without a processor, counts as not bypassed.
    auto* processor = node != nullptr ? node->getProcessor() : nullptr;
    return processor != nullptr && processor->isSuspended();
}

//==============================================================================
GraphEditorPanel::PinComponent::PinComponent (juce::uint32 nodeIdToUse, int channelIndex, bool isInputPin, bool isVirtualChannel)
    : nodeId (nodeIdToUse), channel (channelIndex), isInput (isInputPin), isVirtual (isVirtualChannel)
{
}

void GraphEditorPanel::PinComponent::paint (juce::Graphics& g)
{
    if (auto* theme = themeOf (*this))
        theme->drawPin (g, *this, mouseOver);
}

// Moves arrive here as well as enters, so each move over a pin asks for a repaint.
void GraphEditorPanel::PinComponent::setMouseOver (bool isOver)
{
    mouseOver = isOver;
    repaint();
}

void GraphEditorPanel::PinComponent::mouseEnter (const juce::MouseEvent&) { setMouseOver (true); }
void GraphEditorPanel::PinComponent::mouseMove (const juce::MouseEvent&)  { setMouseOver (true); }
void GraphEditorPanel::PinComponent::mouseExit (const juce::MouseEvent&)  { setMouseOver (false); }

//==============================================================================
GraphEditorPanel::ConnectorComponent::ConnectorComponent (int sourceChannelIndex, int destinationChannelIndex)
    : sourceChannel (sourceChannelIndex), destinationChannel (destinationChannelIndex)
{
}

void GraphEditorPanel::ConnectorComponent::setLine (const juce::Path& centreLine)
{
    // The thickness is read once per call, so a cable takes on a changed look-and-feel only when
    // its line is set again.
    const auto thickness = themeOf (*this) != nullptr ? themeOf (*this)->connectionThickness : 2.0f;
    linePath.clear();
    hitPath.clear();
    juce::PathStrokeType (thickness).createStrokedPath (linePath, centreLine);
    // Five units wider than the drawn line to make a thin cable easier to catch: at thickness 2
    // the hit area reaches 3.5 to each side of the centre, the drawing 1.
    juce::PathStrokeType (thickness + 5.0f).createStrokedPath (hitPath, centreLine);
    repaint();
}

bool GraphEditorPanel::ConnectorComponent::hitTest (int x, int y)
{
    // A cable's bounds can cover a large rectangle; points off the hit path fall through to the
    // components behind.
    return hitPath.contains ((float) x, (float) y);
}

void GraphEditorPanel::ConnectorComponent::paint (juce::Graphics& g)
{
    if (auto* theme = themeOf (*this))
        theme->drawConnector (g, *this, mouseOver);
}

//==============================================================================
GraphEditorPanel::PluginComponent::PluginComponent (GraphEditorPanel& owner, juce::uint32 nodeIdToShow)
    : nodeId (nodeIdToShow),
      isAudioInputNode (nodeIdToShow == owner.getRackSpace().getAudioInputNodeId()),
      isAudioOutputNode (nodeIdToShow == owner.getRackSpace().getAudioOutputNodeId()),
      isPlaceholder (owner.getRackSpace().isPlaceholderNode (nodeIdToShow)),
      category (owner.getRackSpace().getNodeCategory (nodeIdToShow)),
      panel (owner)
{
    setSize (150, 60);

    // The block has no parent yet, so this finds the default look-and-feel, not one set on the
    // panel. The icon is fetched only here.
    if (auto* theme = themeOf (*this); theme != nullptr && category >= 1 && category <= 6)
        categoryIcon = theme->getBlockCategoryIcon (category);
}

void GraphEditorPanel::PluginComponent::paint (juce::Graphics& g)
{
    if (auto* theme = themeOf (*this))
        theme->drawPluginBlock (g, *this);
}

} // namespace vux
