/*
 * Shows the selected widget's name and property page, and runs the two learn modes that tie a
 * widget to a MIDI control or a plugin parameter. setSelection only stores the pointers;
 * updateControls has to follow before the page shows them. The MIDI learn lives in a listener
 * shared through the program services, so its button is set from that listener's state. The
 * parameter learn is held here, as a listener object and a weak pointer to the learning widget.
 * The selection holds plain pointers, so it must be replaced before one of its widgets is deleted.
 */
#include "ui/panel/WidgetInspectorPanel.h"

#include "app/Globals.h"
#include "midi/MIDIControlListener.h"
#include "document/PluginParamListener.h"
#include "document/RackSpaceManager.h"
#include "document/RackSpace.h"
#include "document/RackSpaceGraph.h"
#include "ui/plugin/PluginWindow.h"
#include "ui/panel/RackView.h"
#include "widgets/VuxRackWidget.h"

namespace vux
{

namespace
{
// Only looks for an editor and creates none, so null means that no window for this node is open.
// The cast passes over dialogs and other top-level windows.
PluginWindow* findOpenEditor (const AudioProcessorGraph::Node* node)
{
    for (int i = juce::TopLevelWindow::getNumTopLevelWindows(); --i >= 0;)
        if (auto* window = dynamic_cast<PluginWindow*> (juce::TopLevelWindow::getTopLevelWindow (i)))
            if (window->getNode() == node)
                return window;

    return nullptr;
}
} // namespace

WidgetInspectorPanel::WidgetInspectorPanel (const ProgramServices& programServices)
    : services (programServices)
{
    for (auto* label : { &lblProperties, &lblWidget })
    {
        label->setFont (juce::Font (15.0f, juce::Font::plain));
        label->setJustificationType (juce::Justification::centredLeft);
        addAndMakeVisible (label);
    }

    lblProperties.setJustificationType (juce::Justification::centred);
    lblProperties.setColour (juce::Label::backgroundColourId, juce::Colour (0x39ffffff));

    btnLearnParam.setTooltip ("Move a parameter of the plugin to bind this widget to it");
    btnLearnParam.onClick = [this]
    {
        // A toggle button flips before its click handler runs, so an "on" state here means that
        // the learn should start.
        if (btnLearnParam.getToggleState())
            updateParameterListener();
        else
            stopParameterLearn();
    };

    btnLearnMIDI.setTooltip ("Move a MIDI control to assign it to this widget");
    btnLearnMIDI.onClick = [this] { toggleMIDILearn(); };

    addAndMakeVisible (btnLearnParam);
    addAndMakeVisible (btnLearnMIDI);
    addAndMakeVisible (general);
    setSize (600, 400);
}

WidgetInspectorPanel::~WidgetInspectorPanel()
{
    // The header only forward-declares PluginParamListener, so the destructor has to be defined
    // where the full type is known.
    parameterListener.reset();
}

void WidgetInspectorPanel::setRackView (RackView* view)
{
    rackView = view;
}

void WidgetInspectorPanel::setSelection (const juce::Array<VuxRackWidget*>& widgets)
{
    selection = widgets;
}

void WidgetInspectorPanel::updateControls()
{
    juce::String text;

    if (selection.size() == 1)
        text << selection.getFirst()->getWidgetTypeName() << ": " << selection.getFirst()->getCaption();
    else if (selection.size() > 1)
        text << selection.size() << " widgets";

    lblWidget.setText (text, juce::dontSendNotification);

    // Blocks may have come or gone since the list was made.
    if (selection.size() == 1)
        updatePluginList();

    // Several selected widgets are treated like none, and null disables the tab. This comes after
    // updatePluginList because showWidget looks up the widget's block among the ids stored there.
    general.showWidget (selection.size() == 1 ? selection.getFirst() : nullptr);
    btnLearnMIDI.setToggleState (services.globals.getMidiControlListener().isLearning(), juce::dontSendNotification);
}

void WidgetInspectorPanel::updatePluginList()
{
    // Names and ids are added in pairs, so one index means the same block in both lists; the tab
    // relies on that to turn a chosen row back into a node id. Without a current rackspace both
    // lists are empty and so is the tab's.
    pluginNames.clear();
    juce::Array<juce::uint32> nodeIds;

    if (auto* rackSpace = services.show.getCurrentRackSpace (false))
        for (int i = 0; i < rackSpace->getGraph().getNumNodes(); ++i)
            if (auto* node = rackSpace->getGraph().getNode (i))
            {
                nodeIds.add (node->nodeId);
                pluginNames.add (rackSpace->getNodeDisplayName (node->nodeId));
            }

    general.setPlugins (nodeIds, pluginNames);
}

void WidgetInspectorPanel::toggleMIDILearn()
{
    auto& listener = services.globals.getMidiControlListener();

    // The listener decides, not the button, whose click has already flipped it. With no learn
    // running and nothing selected neither branch applies, and the last line switches the button
    // off again.
    if (listener.isLearning())
        listener.finishLearning();
    else if (! selection.isEmpty())
        listener.startLearning (selection.getLast());

    btnLearnMIDI.setToggleState (listener.isLearning(), juce::dontSendNotification);
}

void WidgetInspectorPanel::updateParameterListener()
{
    // Assigning the new listener directly would build it while the old one still existed; the
    // reset keeps the two from overlapping.
    parameterListener.reset();

    if (selection.size() != 1 || selection.getFirst()->getRackSpace() == nullptr)
    {
        // The click may have left the button on, so a refused start has to clear it along with the
        // rest of the learn state.
        stopParameterLearn();
        return;
    }

    auto* widget = selection.getFirst();
    auto& rackSpace = *widget->getRackSpace();
    const auto nodeId = (juce::uint32) widget->getNodeId();
    parameterListener = std::make_unique<PluginParamListener> (nodeId, rackSpace);
    btnLearnParam.setToggleState (true, juce::dontSendNotification);

    // A widget whose node or processor is not found still gets its listener and becomes the
    // learning widget; just the editor step is skipped.
    if (auto* node = rackSpace.getGraph().getNodeForId (nodeId); node != nullptr && node->getProcessor() != nullptr)
    {
        if (auto* open = findOpenEditor (node))
        {
            open->toFront (false);
        }
        else if (auto* window = PluginWindow::getWindowFor (node, PluginWindow::normal))
        {
            window->toFront (false);
            // Marks only an editor that had to be opened for the learn. One that was already on
            // screen is raised above without touching the mark.
            openedEditor = true;
        }
    }

    learningWidget = widget;
}

void WidgetInspectorPanel::stopParameterLearn()
{
    parameterListener.reset();
    learningWidget = nullptr;
    openedEditor = false;
    btnLearnParam.setToggleState (false, juce::dontSendNotification);
}

void WidgetInspectorPanel::resized()
{
    // Header, then the widget's name with the two learn switches on one row, then the
    // property controls.
    lblProperties.setBounds (0, 0, getWidth(), 24);
    // The 2 * 168 reserves two 160 pixel buttons with 8 pixels after each. At width 600 the label
    // gets 232 pixels and ends at 248, where the MIDI button starts; the parameter button follows
    // at 416.
    lblWidget.setBounds (16, 32, juce::jmax (0, getWidth() - 32 - 2 * 168), 24);
    btnLearnMIDI.setBounds (getWidth() - 16 - 2 * 168, 32, 160, 24);
    btnLearnParam.setBounds (getWidth() - 16 - 168, 32, 160, 24);
    general.setBounds (16, 66, juce::jmax (0, getWidth() - 32), juce::jmax (0, getHeight() - 70));
}

} // namespace vux
