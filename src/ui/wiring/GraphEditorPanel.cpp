/*
 * Reconciles the panel's block and cable components with the graph of one rackspace and turns
 * clicks on the empty panel into new plug-ins. A change message, a load notification or a resize
 * leads to updateComponents, which refreshes or drops what is there, then adds blocks for new
 * nodes and finally cables for new connections. Showing a different rackspace goes through
 * setRackSpace, which throws the components away, moves the change listener and runs the same
 * refresh. Positions live in the graph nodes as proportions of the panel, so blocks can be deleted
 * and rebuilt without losing their place.
 */
#include "ui/wiring/GraphEditorPanel.h"

#include "app/Globals.h"
#include "app/MainWindowServices.h"
#include "app/NotificationNames.h"
#include "app/PlatformText.h"
#include "document/RackSpaceManager.h"
#include "document/RackSpace.h"
#include "document/RackSpaceGraph.h"
#include "ui/wiring/BlockPlacement.h"
#include "ui/plugin/PluginWindow.h"
#include "ui/plugin/PluginMenu.h"
#include "ui/plugin/PluginWindow.h"
#include "widgets/VuxRackLookAndFeel.h"

#include <juce_gui_extra/juce_gui_extra.h>

namespace vux
{

// Static, so it is shared by every panel. It doesn't own the pin, and setRackSpace nulls it
// because the blocks that own the pins have just been deleted.
GraphEditorPanel::PinComponent* GraphEditorPanel::currentTargetPin = nullptr;

namespace
{
constexpr int userBlockFirstId = 4;     // ids 1 to 3: the audio input, audio output and MIDI In blocks
constexpr int suggestionStep = 72;      // 1.2 block heights
constexpr int suggestionFloor = 120;    // no suggestion whose centre lies lower than this above the bottom

// Reads a missing property as 0 and clamps a stored one, so callers can't tell an absent
// coordinate from one stored as 0 or below.
double propertyOf (const AudioProcessorGraph::Node& node, const char* name)
{
    const auto* value = node.properties.getVarPointer (name);
    return value != nullptr ? juce::jlimit (0.0, 1.0, (double) *value) : 0.0;
}
} // namespace

//==============================================================================
/** Empties the panel when the rackspace it shows is about to be deleted. */
class GraphEditorPanel::DeletionWatch final : private RackSpace::DeletionListener
{
public:
    explicit DeletionWatch (GraphEditorPanel& owner) : panel (owner) { RackSpace::addDeletionListener (this); }
    ~DeletionWatch() override { RackSpace::removeDeletionListener (this); }

private:
    void rackSpaceAboutToBeDeleted (const juce::String& rackSpaceUid) override
    {
        // The listener is registered for deletions in general, so the uid picks out the one that
        // concerns this panel.
        if (panel.rackSpace != nullptr && panel.rackSpace->uid == rackSpaceUid)
        {
            // The notice arrives before the deletion, so setRackSpace can still unregister the
            // change listener from the old rackspace. Clearing the flag first keeps the panel from
            // counting as showing the global rackspace while it is empty.
            panel.showingGlobalRackSpace = false;
            panel.setRackSpace (nullptr);
        }
    }

    GraphEditorPanel& panel;
};

//==============================================================================
juce::String GraphEditorPanel::makeInstructionsText()
{
    // The key of the "Insert plugin..." command, named as the menus name it.
    const juce::KeyPress insertPluginKey ('P', juce::ModifierKeys::commandModifier, 0);
    return "Right click or press " + PlatformText::describeKeyPress (insertPluginKey) + " to insert a new plugin.";
}

GraphEditorPanel::GraphEditorPanel (const ProgramServices& programServices)
    : services (programServices),
      deletionWatch (std::make_unique<DeletionWatch> (*this)),
      bubble (std::make_unique<juce::BubbleMessageComponent> (150)),
      lblInstructions (std::make_unique<juce::Label> ("lblInstructions", makeInstructionsText()))
{
    bubble->setAlwaysOnTop (true);
    lblInstructions->setJustificationType (juce::Justification::centred);
    lblInstructions->setAlpha (0.5f);
    // The label spans the panel's width, so it lets clicks through; otherwise a right click on the
    // hint would not reach the panel's mouseDown.
    lblInstructions->setInterceptsMouseClicks (false, false);

    if (auto* theme = Globals::getLookAndFeel())
        backgroundImage = theme->getPanelBackgroundImage();

    services.globals.getActionBroadcaster().addActionListener (this);
}

GraphEditorPanel::~GraphEditorPanel()
{
    services.globals.getActionBroadcaster().removeActionListener (this);

    // The rackspace normally outlives the panel, so it must not keep a pointer to this listener.
    if (rackSpace != nullptr)
        rackSpace->removeChangeListener (this);

    bubble.reset();
    lblInstructions.reset();
    draggingConnector.reset();
    cables.clear();
    blocks.clear();
}

//==============================================================================
void GraphEditorPanel::setRackSpace (RackSpace* rackSpaceToShow)
{
    // The bubble and label are taken out and added back first, which puts them at the start of the
    // child order with later blocks and cables after them. Both come back as children without
    // being made visible; updateComponents decides about the label.
    removeChildComponent (bubble.get());
    removeChildComponent (lblInstructions.get());
    draggingConnector.reset();
    cables.clear();
    blocks.clear();
    currentTargetPin = nullptr;
    addChildComponent (*bubble);
    addChildComponent (*lblInstructions);

    // Must happen before the pointer is overwritten, or the old rackspace would go on sending its
    // changes here.
    if (rackSpace != nullptr)
        rackSpace->removeChangeListener (this);

    rackSpace = rackSpaceToShow;

    if (rackSpace != nullptr)
        rackSpace->addChangeListener (this);

    updateComponents();
}

// Works in a fixed order: existing blocks, existing cables, new blocks, new cables. Cable ends are
// the centres of pins, so blocks must be in place before cables are fitted to them.
void GraphEditorPanel::updateComponents()
{
    // At least 1, since the suggestion divides by it and the panel may not have been laid out yet.
    const auto height = juce::jmax (1, getHeight());
    bool noUserBlocks = true;
    std::optional<juce::Point<double>> suggestion;

    // Proposes a place straight below the given node, or none when that would be too low. In a
    // panel 600 high the step is 72 / 600 = 0.12 and the limit 480 / 600 = 0.8: a node at y 0.3
    // suggests 0.42, while one at 0.7 would give 0.82 and clears the suggestion.
    const auto suggestFrom = [&] (juce::uint32 nodeId)
    {
        double x = 0.0, y = 0.0;
        getNodePosition (*rackSpace, nodeId, x, y);
        const auto below = y + suggestionStep / (double) height;

        if (below > (height - suggestionFloor) / (double) height)
            suggestion.reset();
        else
            suggestion = juce::Point<double> (x, below);
    };

    // A snapshot of the child order, since blocks delete themselves during their update.
    for (auto* block : getBlocks())
    {
        // After false the block has been deleted, so the pointer must not be touched again.
        if (! block->update())
            continue;

        if (block->nodeId >= (juce::uint32) userBlockFirstId)
            noUserBlocks = false;

        // One id lower than the test above: the MIDI In block, id 3, can start the column of
        // suggestions although it doesn't count as a user block. The last block to pass decides
        // the suggestion.
        if (block->nodeId >= (juce::uint32) userBlockFirstId - 1)
            suggestFrom (block->nodeId);
    }

    const auto cablesNow = getCables();

    // Walks a separate array, so removeObject, which also deletes the cable, doesn't disturb the
    // loop.
    for (int i = cablesNow.size(); --i >= 0;)
    {
        auto* cable = cablesNow.getUnchecked (i);

        if (rackSpace != nullptr
            && rackSpace->getGraph().getConnectionBetween (cable->getSourceNodeId(), cable->getSourceChannel(),
                                                           cable->getDestNodeId(), cable->getDestChannel()) != nullptr)
            cable->refitIfMoved();
        else
            cables.removeObject (cable);
    }

    if (rackSpace != nullptr)
    {
        auto& graph = rackSpace->getGraph();

        for (int i = 0; i < graph.getNumNodes(); ++i)
        {
            const auto nodeId = graph.getNode (i)->nodeId;

            // Blocks that survived the first loop are up to date already; only nodes without a
            // block go on.
            if (getComponentForNode (nodeId) != nullptr)
                continue;

            auto* block = blocks.add (std::make_unique<PluginComponent> (*this, nodeId));
            addAndMakeVisible (block);

            if (nodeId >= (juce::uint32) userBlockFirstId)
                noUserBlocks = false;

            double x = 0.0, y = 0.0;
            getNodePosition (*rackSpace, nodeId, x, y);
            // Taken before a suggestion is stored, because setNodePosition would make the node
            // look placed. Both coordinates must be 0: a block at x 0.4, y 0 counts as placed.
            const auto unplaced = x == 0.0 && y == 0.0;

            // Stored before block->update(), which takes the block's position from the node.
            if (nodeId >= (juce::uint32) userBlockFirstId - 1 && suggestion.has_value() && unplaced)
                setNodePosition (*rackSpace, nodeId, suggestion->x, suggestion->y);

            block->update();

            // Needs the bounds that update() has just set. The MIDI In block may take a suggestion
            // but is not moved aside, and a block with a stored place stays there even if it
            // overlaps another.
            if (nodeId >= (juce::uint32) userBlockFirstId && unplaced)
                moveOntoFreeSpace (*block);

            // The next block without a place goes below where this one ended up.
            if (nodeId >= (juce::uint32) userBlockFirstId - 1)
                suggestFrom (nodeId);
        }

        // Taken after stale cables were removed, so each connection either matches a surviving
        // cable or gets a new one.
        const auto existing = getCables();

        for (int i = graph.getNumConnections(); --i >= 0;)
        {
            const auto& c = *graph.getConnection (i);
            const auto matches = [&c] (ConnectorComponent* cable)
            {
                return cable->carries (c.sourceNodeId, c.sourceChannelIndex, c.destNodeId, c.destChannelIndex);
            };

            if (std::any_of (existing.begin(), existing.end(), matches))
                continue;

            auto* cable = cables.add (std::make_unique<ConnectorComponent> (*this));
            addAndMakeVisible (cable);
            cable->setInput (c.sourceNodeId, c.sourceChannelIndex);
            cable->setOutput (c.destNodeId, c.destChannelIndex);
        }
    }

    lblInstructions->setVisible (noUserBlocks);

    if (noUserBlocks)
        lblInstructions->setBounds (0, getHeight() / 2 - 50, getWidth(), 100);

    repaint();
}

void GraphEditorPanel::moveOntoFreeSpace (PluginComponent& block)
{
    // A block larger than the panel can't be fitted in.
    if (rackSpace == nullptr || getWidth() < block.getWidth() || getHeight() < block.getHeight())
        return;

    BlockPlacement placement (getLocalBounds());

    for (auto* other : getBlocks())
        if (other != &block)
            placement.addObstacle (other->getBounds());

    for (auto* cable : getCables())
    {
        // The path is relative to the cable component, while obstacles are in panel coordinates. A
        // path point (5, 10) in a cable at (200, 100) becomes (205, 110).
        auto outline = cable->getLinePath();
        outline.applyTransform (juce::AffineTransform::translation (cable->getPosition().toFloat()));
        placement.addObstacle (outline);
    }

    const auto centre = block.getBounds().getCentre();
    const auto freeCentre = placement.findFreeCentre (centre, block.getWidth(), block.getHeight());

    // A panel with no room left keeps the block where it was put.
    if (! freeCentre.has_value() || *freeCentre == centre)
        return;

    // Stored as a proportion and applied to the component as well, since the block's update has
    // already run. In a panel of 1000 x 600, a centre at (250, 150) is stored as 0.25, 0.25.
    setNodePosition (*rackSpace, block.nodeId, freeCentre->x / (double) getWidth(), freeCentre->y / (double) getHeight());
    block.setCentrePosition (*freeCentre);
}

//==============================================================================
bool GraphEditorPanel::isNodeBypassed (juce::uint32 nodeId) const
{
    if (rackSpace == nullptr || nodeId == rackSpace->getAudioInputNodeId() || nodeId == rackSpace->getAudioOutputNodeId())
        return false;

    // A node that has gone, or one without a processor, counts as not bypassed.
    auto* node = rackSpace->getGraph().getNodeForId (nodeId);
    auto* processor = node != nullptr ? node->getProcessor() : nullptr;
    return processor != nullptr && processor->isSuspended();
}

void GraphEditorPanel::getNodePosition (const RackSpace& rackSpace, juce::uint32 nodeId, double& x, double& y)
{
    x = y = 0.0;

    if (auto* node = rackSpace.getGraph().getNodeForId (nodeId))
    {
        x = propertyOf (*node, "x");
        y = propertyOf (*node, "y");
    }
}

void GraphEditorPanel::setNodePosition (RackSpace& rackSpace, juce::uint32 nodeId, double x, double y)
{
    if (auto* node = rackSpace.getGraph().getNodeForId (nodeId))
    {
        node->properties.set ("x", juce::jlimit (0.0, 1.0, x));
        node->properties.set ("y", juce::jlimit (0.0, 1.0, y));
    }
}

void GraphEditorPanel::rackSpaceChanged()
{
    if (rackSpace != nullptr)
        rackSpace->changed();
}

//==============================================================================
GraphEditorPanel::PluginComponent* GraphEditorPanel::getComponentForNode (juce::uint32 nodeId) const
{
    for (auto* block : blocks)
        if (block->nodeId == nodeId)
            return block;

    return nullptr;
}

// Returns a copy in child order, back to front, so callers may delete blocks while walking it.
// getComponentForNode searches the owning array instead.
juce::Array<GraphEditorPanel::PluginComponent*> GraphEditorPanel::getBlocks() const
{
    juce::Array<PluginComponent*> result;

    for (auto* child : getChildren())
        if (auto* block = dynamic_cast<PluginComponent*> (child))
            result.add (block);

    return result;
}

juce::Array<GraphEditorPanel::ConnectorComponent*> GraphEditorPanel::getCables() const
{
    juce::Array<ConnectorComponent*> result;

    // The cable being dragged is also a child, but it has a loose end and is no graph connection.
    // It must not be checked against the graph or treated as an obstacle.
    for (auto* child : getChildren())
        if (auto* cable = dynamic_cast<ConnectorComponent*> (child); cable != nullptr && cable != draggingConnector.get())
            result.add (cable);

    return result;
}

void GraphEditorPanel::showInfoBubble (BaseGraphPanelComponent& target, juce::BubbleComponent::BubblePlacement placement)
{
    if (bubble->getParentComponent() != this)
        return;

    bubble->setAllowedPlacement (placement);
    // The 0 means no timeout, true lets a mouse click dismiss the bubble, and false stops it from
    // deleting itself, which it must not do because the panel owns it.
    bubble->showAt (&target, target.getInfoText(), 0, true, false);
    bubble->toFront (false);
}

void GraphEditorPanel::hideInfoBubble()
{
    bubble->setVisible (false);
}

//==============================================================================
void GraphEditorPanel::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu())
        insertPluginAt (getLocalPoint (nullptr, juce::Desktop::getMousePosition()));
}

void GraphEditorPanel::insertPluginAt (juce::Point<int> position)
{
    if (findParentComponentOfClass<MainWindowServices>() == nullptr)
        return;

    juce::PopupMenu menu;
    PluginMenu::createPluginMenu (services.globals, menu);
    // showMenu blocks while the message loop runs, so the panel may be deleted before it returns.
    // Check this before touching any member.
    const SafePointer<GraphEditorPanel> alive (this);
    const auto result = menu.showMenu (juce::PopupMenu::Options().withMousePosition());

    // A result of 0 means the menu was dismissed without a choice.
    if (result <= 0 || alive == nullptr)
        return;

    if (rackSpace == nullptr)
        setRackSpace (services.show.getCurrentRackSpace (true));

    if (rackSpace == nullptr)
        return;

    // Adding the plug-in and opening its window may run the message loop: the node is looked
    // up again each time, in the rackspace it went into (the panel may show another by then).
    const auto insertedInto = rackSpace->uid;
    const auto nodeId = PluginMenu::addPluginFromMenu (services.globals, rackSpace, result);
    const auto findNode = [&]() -> AudioProcessorGraph::Node*
    {
        // The order matters: alive is tested before rackSpace, a member of the panel, is read.
        // Comparing the uid avoids finding an unrelated node with the same id in another
        // rackspace.
        return nodeId != 0 && alive != nullptr && rackSpace != nullptr && rackSpace->uid == insertedInto
                   ? rackSpace->getGraph().getNodeForId (nodeId) : nullptr;
    };

    auto* node = findNode();

    if (node == nullptr)
        return;

    PluginWindow::autoOpenWindowFor (node);

    // The earlier pointer may be stale once the window has opened, so it is replaced before use.
    if ((node = findNode()) != nullptr)
    {
        // Puts the block's centre where the click was: x 400 in a panel 1000 wide is stored as
        // 0.4. The jmax avoids dividing by zero.
        node->properties.set ("x", position.x / (double) juce::jmax (1, getWidth()));
        node->properties.set ("y", position.y / (double) juce::jmax (1, getHeight()));
    }
}

void GraphEditorPanel::paint (juce::Graphics& g)
{
    if (backgroundImage.isValid())
    {
        g.setTiledImageFill (backgroundImage, 0, 0, 1.0f);
        g.fillAll();
    }

    auto* global = services.show.getGlobalRackSpace();
    // The flag alone isn't enough: the global rackspace must still exist and be the one shown.
    const auto showsGlobal = showingGlobalRackSpace && global != nullptr && rackSpace == global;

    // Painting also catches a change of the current rackspace that no notification announced. The
    // global view is exempt, or it would be replaced at its first repaint.
    if (auto* current = services.show.getCurrentRackSpace (false); current != rackSpace && ! showsGlobal)
    {
        showingGlobalRackSpace = false;
        setRackSpace (current);
    }

    if (! showsGlobal)
        return;

    const auto mainColour = findColour (juce::ResizableWindow::backgroundColourId).contrasting (0.4f);
    // A wash of about 10 percent (0x19 is 25 of 255). Child components paint after their parent,
    // so blocks and cables are not tinted.
    g.fillAll (mainColour.withAlpha ((juce::uint8) 0x19));
    const auto textColour = juce::Colour::fromFloatRGBA (mainColour.getFloatRed() * 0.5555556f, mainColour.getFloatGreen() * 0.5555556f,
                                                         mainColour.getFloatBlue() * 0.5555556f, 1.0f);
    g.setColour (textColour);
    g.drawText ("Global", 20, getHeight() - 23, 50, 24, juce::Justification::centredLeft, true);
    // Starts 15 pixels left of the panel, so only the right half shows, as a rounded tab at the
    // edge beside the text.
    g.fillRoundedRectangle (-15.0f, (float) (getHeight() - 23), 30.0f, 24.0f, 15.0f);
}

void GraphEditorPanel::resized()
{
    // Positions are proportions, so a new size means new pixel positions for the blocks and a
    // refit of their cables.
    updateComponents();

    if (lblInstructions->isVisible())
        lblInstructions->setBounds (0, getHeight() / 2 - 50, getWidth(), 100);
}

void GraphEditorPanel::changeListenerCallback (juce::ChangeBroadcaster*)
{
    updateComponents();
}

void GraphEditorPanel::actionListenerCallback (const juce::String& message)
{
    if (message == MSG_RACK_SPACE_CHANGED)
    {
        showingGlobalRackSpace = false;
        setRackSpace (services.show.getCurrentRackSpace (false));
    }
    else if (message == MSG_SHOW_GLOBAL_RACK_SPACE)
    {
        // A show has no global rackspace of its own, so this usually changes nothing.
        if (auto* global = services.show.getGlobalRackSpace())
        {
            // Works as a toggle: a request while the global rackspace is shown clears the flag and
            // returns to the current one.
            showingGlobalRackSpace = rackSpace != global;
            setRackSpace (showingGlobalRackSpace ? global : services.show.getCurrentRackSpace (false));
        }
    }
    else if (message == MSG_PLUGIN_BYPASS_CHANGED || message == MSG_UPDATE_CONNECTIONS_VIEW)
    {
        // These messages need no new components, so drawing again is enough.
        repaint();
    }
    else if (message == MSG_RACKSPACE_LOAD_STATE_CHANGED)
    {
        updateComponents();
    }
}

} // namespace vux
