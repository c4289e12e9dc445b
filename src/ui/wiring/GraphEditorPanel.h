#pragma once

#include "ui/common/ProgramServices.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace juce
{
class AudioProcessor;
class BubbleMessageComponent;
}

namespace vux
{

class RackSpace;
class VuxRackLookAndFeel;

/** The wiring view of a rackspace: one block per graph node, one pin per audio channel and
    MIDI port of each block, one cable per connection.

    The panel shows the current rackspace (or, between two global-rackspace requests, the
    global one) and keeps in step with its graph through the rackspace's change messages and
    the program's notifications; a refresh re-uses every block and cable that still matches.
    Block positions are the node properties "x" and "y" (the block's centre as a proportion of
    the panel, 0..1, both 0 while unplaced), so they are saved with the show.

    The rackspace is held weakly and the panel empties itself when it is deleted, so nothing
    here outlives what it shows. Message thread only.
*/
class GraphEditorPanel : public juce::Component,
                         public juce::ChangeListener,
                         public juce::ActionListener
{
public:
    /** The panel of the show the services hold. */
    explicit GraphEditorPanel (const ProgramServices& services);

    const ProgramServices& getServices() const noexcept { return services; }
    ~GraphEditorPanel() override;

    class BaseGraphPanelComponent;
    class PinComponent;
    class ConnectorComponent;
    class PluginComponent;

    /** Shows another rackspace (or none): every block and cable is built anew. */
    void setRackSpace (RackSpace* rackSpaceToShow);
    RackSpace* getRackSpace() const noexcept { return rackSpace; }

    /** The refresh: brings blocks, pins and cables in step with the shown graph. */
    void updateComponents();

    /** True when the block's processor is suspended; never for the rackspace's own audio
        input and output blocks. */
    bool isNodeBypassed (juce::uint32 nodeId) const;

    /** A node's stored position, each coordinate clamped to 0..1; 0 when absent. */
    static void getNodePosition (const RackSpace& rackSpace, juce::uint32 nodeId, double& x, double& y);

    /** Stores a node's position, each coordinate clamped to 0..1; nothing for a missing node. */
    static void setNodePosition (RackSpace& rackSpace, juce::uint32 nodeId, double x, double y);

    //==============================================================================
    // Connection dragging.
    void beginConnectorDrag (juce::uint32 sourceNodeId, int sourceChannel,
                             juce::uint32 destNodeId, int destChannel, const juce::MouseEvent& e);
    void dragConnector (const juce::MouseEvent& e);
    void endDraggingConnector (const juce::MouseEvent& e);

    /** The pin under a point of the panel, from the topmost block down; null for none. */
    PinComponent* findPinAt (float x, float y) const;

    /** Connects the source block's first two outputs to the destination's nearest inputs, or,
        when the two are connected already, removes every audio connection between them. */
    void toggleBlockConnection (PluginComponent& source, PluginComponent& destination);

    //==============================================================================
    PluginComponent* getComponentForNode (juce::uint32 nodeId) const;
    juce::Array<PluginComponent*> getBlocks() const;
    juce::Array<ConnectorComponent*> getCables() const;
    ConnectorComponent* getDraggingConnector() const noexcept { return draggingConnector.get(); }
    juce::Label& getInstructionsLabel() noexcept               { return *lblInstructions; }

    /** The hint an empty wiring view shows, naming the key of "Insert plugin...". */
    static juce::String makeInstructionsText();
    juce::BubbleMessageComponent& getInfoBubble() noexcept     { return *bubble; }

    /** Shows a block's or pin's info text in the bubble, pointing at it. */
    void showInfoBubble (BaseGraphPanelComponent& target, juce::BubbleComponent::BubblePlacement placement);
    void hideInfoBubble();

    /** The highlighted pin that a dragged cable would connect to, or null. */
    static PinComponent* currentTargetPin;

    /** Marks the shown rackspace changed, which refreshes the panel when the message arrives. */
    void rackSpaceChanged();

    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void actionListenerCallback (const juce::String& message) override;

private:
    class DeletionWatch;

    void updateCable (ConnectorComponent& cable) const;
    void insertPluginAt (juce::Point<int> position);

    /** Moves a block that has just been given a place of its own choosing to the nearest
        spot where it covers no other block and no cable, and stores that place. */
    void moveOntoFreeSpace (PluginComponent& block);
    PluginComponent* findNearestBlock (juce::Point<int> mouse, const PluginComponent* excluded) const;
    PinComponent* findMagneticPin (juce::Point<int> mouse, const PluginComponent* fixedBlock) const;

    const ProgramServices services;
    RackSpace* rackSpace = nullptr;    // cleared by the deletion watch before the rackspace goes
    bool showingGlobalRackSpace = false;
    std::unique_ptr<DeletionWatch> deletionWatch;
    std::unique_ptr<ConnectorComponent> draggingConnector;
    std::unique_ptr<juce::BubbleMessageComponent> bubble;
    std::unique_ptr<juce::Label> lblInstructions;
    juce::OwnedArray<PluginComponent> blocks;
    juce::OwnedArray<ConnectorComponent> cables;
    juce::Image backgroundImage;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GraphEditorPanel)
};

//==============================================================================
/** The common base of blocks, pins and cables: the panel and an info text for the bubble. */
class GraphEditorPanel::BaseGraphPanelComponent : public juce::Component
{
public:
    explicit BaseGraphPanelComponent (GraphEditorPanel& owner) : panel (owner) {}

    GraphEditorPanel& getPanel() const noexcept { return panel; }
    virtual juce::AttributedString getInfoText() const { return infoText; }

protected:
    GraphEditorPanel& panel;
    juce::AttributedString infoText;

    /** The application's look-and-feel when it draws this component, else null. */
    VuxRackLookAndFeel* getTheme() const;

    /** Sets the info text in the look-and-feel's tooltip colour. */
    void setInfoText (const juce::String& text);
};

//==============================================================================
/** A square pin on a block's edge: inputs along the top, outputs along the bottom. */
class GraphEditorPanel::PinComponent : public BaseGraphPanelComponent
{
public:
    PinComponent (GraphEditorPanel& owner, juce::uint32 nodeId, int channel, bool isInput, bool isVirtual);
    ~PinComponent() override;

    const juce::uint32 nodeId;
    const int channel;          // the graph's channel index; the MIDI port is 0x1000
    const bool isInput;
    const bool isVirtual;

    bool isHighlighted() const noexcept { return highlighted; }
    void setHighlighted (bool shouldBeHighlighted);

    void mouseMove (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

private:
    bool highlighted = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PinComponent)
};

//==============================================================================
/** A cable between two pins; while dragged one of its ends is loose (node 0). */
class GraphEditorPanel::ConnectorComponent : public BaseGraphPanelComponent,
                                             public juce::SettableTooltipClient
{
public:
    explicit ConnectorComponent (GraphEditorPanel& owner);

    juce::uint32 getSourceNodeId() const noexcept { return sourceNodeId; }
    juce::uint32 getDestNodeId() const noexcept   { return destNodeId; }
    int getSourceChannel() const noexcept         { return sourceChannel; }
    int getDestChannel() const noexcept           { return destChannel; }
    bool isMidi() const noexcept;
    bool carries (juce::uint32 source, int sourceChannelIndex, juce::uint32 dest, int destChannelIndex) const noexcept;

    void setInput (juce::uint32 nodeId, int channel);
    void setOutput (juce::uint32 nodeId, int channel);

    /** The two end points in panel coordinates: the centres of the pins, or the last known
        points for a loose end or a missing pin. */
    void getPoints (float& x1, float& y1, float& x2, float& y2) const;

    /** Fits the bounds around the end points and lays the line out again. */
    void resizeToFit();

    /** Re-fits the cable when its pins moved. */
    void refitIfMoved();

    /** Moves the loose end to a point of the panel. */
    void moveLooseEnd (juce::Point<float> panelPoint);

    const juce::Path& getLinePath() const noexcept { return linePath; }
    bool isHighlighted() const noexcept            { return highlighted; }

    void mouseMove (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    bool hitTest (int x, int y) override;
    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void setHighlighted (bool shouldBeHighlighted);
    void removeFromGraph();

    juce::uint32 sourceNodeId = 0, destNodeId = 0;
    int sourceChannel = 0, destChannel = 0;
    bool highlighted = false;
    juce::Point<float> lastInputPoint, lastOutputPoint;
    juce::Path linePath, hitPath;
    bool dragging = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ConnectorComponent)
};

//==============================================================================
/** One block: the node's name, its pins, and its menu. 150 x 60 when created. */
class GraphEditorPanel::PluginComponent : public BaseGraphPanelComponent
{
public:
    PluginComponent (GraphEditorPanel& owner, juce::uint32 nodeIdToShow);
    ~PluginComponent() override;

    const juce::uint32 nodeId;
    const bool isAudioInputNode;
    const bool isAudioOutputNode;
    bool isPlaceholder;
    const int category;

    /** One of the look-and-feel's category icons, or invalid for category 0. */
    juce::Image categoryIcon;

    /** Brings the block in step with its node: pins, size, position and name. False when
        the node is gone, and the block has then been deleted. */
    bool update();

    int getNumInputs() const noexcept          { return numInputs; }
    int getNumOutputs() const noexcept         { return numOutputs; }
    int getNumBuiltInputPins() const noexcept  { return builtInputPins; }
    int getNumBuiltOutputPins() const noexcept { return builtOutputPins; }
    juce::Array<PinComponent*> getPins() const;
    PinComponent* findPin (int channel, bool input) const;

    /** The first other block whose bounds overlap this one's; side 2 when its centre lies
        above this block's top edge, else 1. */
    bool findOverlappingBlock (PluginComponent*& other, int& side) const;

    juce::AttributedString getInfoText() const override;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    bool hitTest (int x, int y) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    /** Menu result ids. */
    enum MenuItem
    {
        removeItem = 1001, disconnectItem = 1002, editItem = 1003, closeItem = 1004,
        captionItem = 1008, handleItem = 1009, oscItem = 1010, scriptItem = 1011,
        bypassItem = 1012, duplicateItem = 1013, busLayoutItem = 1014,
        midiInDeviceBase = 10000, midiOutDeviceBase = 20000
    };

    /** The block menu, as it would be shown now. */
    juce::PopupMenu createMenu() const;

    /** Performs a result of the block menu. */
    void performMenuItem (int result);

private:
    void placeAtDefault (RackSpace& rackSpace, double& x, double& y) const;
    void rebuildPins (const juce::AudioProcessor* processor, int audioInputs, int audioOutputs);
    void refitAttachedCables();
    void showMenu();
    void changeMidiDevice (int result);
    void editBusLayout();
    void replacePlugin (int result);
    void openEditorWindow (int kind);
    int limitedChannelCount (const juce::AudioProcessor& processor, int count) const;

    juce::OwnedArray<PinComponent> pins;
    int builtInputPins = 0, builtOutputPins = 0;
    juce::Point<int> startPosition;
    int numInputs = 0, numOutputs = 0;
    double startX = 0.0, startY = 0.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginComponent)
};

} // namespace vux
