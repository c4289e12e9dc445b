#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vux
{

class RackSpace;

/** The wiring view of a rackspace: its blocks, their pins and the cables between them.

    Stand-in until the wiring editor is built: the view knows its rackspace and tells whether
    a block is bypassed, and its three kinds of parts carry what the look-and-feel reads to
    draw them. Layout, dragging and editing come with the wiring editor.
*/
class GraphEditorPanel : public juce::Component
{
public:
    explicit GraphEditorPanel (RackSpace& rackSpaceToShow);
    ~GraphEditorPanel() override;

    RackSpace& getRackSpace() const noexcept { return rackSpace; }

    /** True when the block's processor is suspended; never for the rackspace's own audio
        input and output blocks. */
    bool isNodeBypassed (juce::uint32 nodeId) const;

    class PinComponent;
    class ConnectorComponent;
    class PluginComponent;

private:
    RackSpace& rackSpace;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GraphEditorPanel)
};

/** A square pin on a block's edge: inputs on the top edge, outputs on the bottom. */
class GraphEditorPanel::PinComponent : public juce::Component
{
public:
    PinComponent (juce::uint32 nodeId, int channelIndex, bool isInputPin, bool isVirtualChannel = false);

    const juce::uint32 nodeId;
    const int channel;          // the graph's channel index; the MIDI channel is 0x1000
    const bool isInput;
    const bool isVirtual;
    bool mouseOver = false;

    void paint (juce::Graphics& g) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;

private:
    void setMouseOver (bool isOver);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PinComponent)
};

/** A cable between two pins, drawn from the line path the view builds for it. */
class GraphEditorPanel::ConnectorComponent : public juce::Component
{
public:
    ConnectorComponent (int sourceChannelIndex, int destinationChannelIndex);

    const int sourceChannel;
    const int destinationChannel;
    bool mouseOver = false;

    /** Sets the cable's centre line (in this component's coordinates) and strokes it into the
        line path and the wider hit path with the look-and-feel's thickness. */
    void setLine (const juce::Path& centreLine);

    const juce::Path& getLinePath() const noexcept { return linePath; }
    bool hitTest (int x, int y) override;
    void paint (juce::Graphics& g) override;

private:
    juce::Path linePath, hitPath;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ConnectorComponent)
};

/** A block of the wiring view, 150 x 60 when created. */
class GraphEditorPanel::PluginComponent : public juce::Component
{
public:
    PluginComponent (GraphEditorPanel& owner, juce::uint32 nodeIdToShow);

    GraphEditorPanel& getPanel() const noexcept { return panel; }

    const juce::uint32 nodeId;
    const bool isAudioInputNode;
    const bool isAudioOutputNode;
    const bool isPlaceholder;
    const int category;

    /** One of the look-and-feel's category icons for categories 1 to 6, else invalid. */
    juce::Image categoryIcon;

    void paint (juce::Graphics& g) override;

private:
    GraphEditorPanel& panel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginComponent)
};

} // namespace vux
